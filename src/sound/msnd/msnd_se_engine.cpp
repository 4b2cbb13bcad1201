// The sound-effect engine: work-area layout, bank slots, cue starts with limits, stealing and
// selection, request changes and stops, the master fader and mute, the update pass and queries.
#include "sound/msnd/msnd_se_engine.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "platform/win32/win32.h"
#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_types.h"

namespace msnd::impl::se {

namespace {

// Rounds a size up to the next multiple of 16: 1 becomes 16, 16 stays 16 and 17 becomes 32. The
// arrays carved from the work area thus start at multiples of 16 from its base; their real
// alignment still depends on the base the caller passes in.
constexpr std::size_t roundUp16(std::size_t n) { return (n + 15u) & ~std::size_t{15}; }

struct SWorkLayout {
    std::size_t instances;
    std::size_t voices;
    std::size_t groups;
    std::size_t slots;
    std::size_t total;
};

// Offsets of the four arrays in the caller's work area. getWorkSize() reports the total and
// setup() builds objects at these offsets, so both have to keep using this one function. There are
// as many instances as voices: an active instance holds at least one voice, so the instances
// cannot run out while a voice is free.
SWorkLayout workLayout(const SSeManagerParams& params) {
    SWorkLayout l{};
    l.instances = 0;
    l.voices = l.instances + roundUp16(sizeof(CSeCueInstance) * params.voiceCount);
    l.groups = l.voices + roundUp16(sizeof(CSeVoice) * params.voiceCount);
    l.slots = l.groups + roundUp16(sizeof(SSeGroup) * params.groupCount);
    l.total = l.slots + roundUp16(sizeof(SSeBankSlot) * params.groupCount * params.banksPerGroup);
    return l;
}

bool paramsValid(const SSeManagerParams& params) {
    return params.groupCount != 0 && params.groupCount <= kSeMaxGroups &&
           params.banksPerGroup != 0 && params.banksPerGroup <= kSeMaxBanksPerGroup &&
           params.voiceCount != 0 && params.voiceCount <= kSeMaxVoices;
}

// The size is tested first so that a header shorter than four bytes is not read past its end.
bool hasMagic(const SSeBankPair& pair) {
    return pair.headerSize >= 4 && std::memcmp(pair.header, "ZWB2", 4) == 0;
}

// A last choice of 255 means that the cue has not played a variation yet; chooseVariation()
// depends on that value for its first pick.
void emptySlot(SSeBankSlot& slot) {
    slot.pair = SSeBankPair{};
    std::fill(std::begin(slot.lastChoice), std::end(slot.lastChoice), std::uint8_t{255});
    slot.outputKind = 1;
}

std::uint8_t saturatingIncrement(std::uint8_t n) { return n == 255 ? n : std::uint8_t(n + 1); }
std::uint8_t saturatingDecrement(std::uint8_t n) { return n == 0 ? n : std::uint8_t(n - 1); }

// Identifies the instances a request controls. The handle index is part of the key, so the same
// cue started through another handle is left alone, while several starts through one handle are
// changed and stopped together.
bool sameKey(const CSeCueInstance& inst, const SSeRequest& request) {
    return inst.group == request.group && inst.bank == request.bank && inst.cue == request.cue &&
           inst.note == request.note && inst.handleIndex == request.index;
}

// The slot's bank, when the group and slot exist and the slot holds one.
const SSeBankSlot* findSlot(const SSeGroup* groups, std::uint32_t groupCount, std::uint32_t group,
                            std::uint32_t bank) {
    // Only the indices are checked, so a slot without a bank is returned as well and callers that
    // read bank data test pair.header themselves. Before setup() the group count is 0, so the
    // groups pointer is not touched.
    if (group >= groupCount || bank >= groups[group].slotCount) return nullptr;
    return &groups[group].slots[bank];
}

}  // namespace

CSeEngine::~CSeEngine() { shutdown(); }

// Size in bytes of the work area setup() needs for the same parameters, or 0 when they are out of
// range.
std::size_t CSeEngine::getWorkSize(const SSeManagerParams& params) {
    if (!paramsValid(params)) return 0;
    return workLayout(params).total;
}

std::int32_t CSeEngine::setup(CMsndDeviceCore* device, const SSeManagerParams& params, void* work) {
    // Arguments are checked before shutdown(), so a rejected call leaves a running engine as it
    // was. The shutdown destroys objects in the previous work area, which therefore must still
    // exist when setup() is called again.
    if (device == nullptr || work == nullptr || !paramsValid(params)) return MSND_E_INVALID_ARG;
    shutdown();

    const SWorkLayout layout = workLayout(params);
    auto* base = static_cast<std::uint8_t*>(work);
    m_device = device;
    m_voiceCount = params.voiceCount;
    m_groupCount = params.groupCount;
    m_mute = 0;
    m_random = CSeRandom{};
    m_fader = SFader{};
    m_freeInstances.clear();
    m_active.clear();
    m_freeVoices.clear();

    m_instances = reinterpret_cast<CSeCueInstance*>(base + layout.instances);
    m_voices = reinterpret_cast<CSeVoice*>(base + layout.voices);
    m_groups = reinterpret_cast<SSeGroup*>(base + layout.groups);
    auto* slots = reinterpret_cast<SSeBankSlot*>(base + layout.slots);

    for (std::uint32_t i = 0; i < m_voiceCount; ++i) {
        // The objects are built in place in the caller's memory. The engine does not free that
        // memory; shutdown() only runs the destructors, so the caller must keep it alive until
        // then.
        CSeCueInstance* inst = new (&m_instances[i]) CSeCueInstance();
        inst->index = i;
        m_freeInstances.pushBack(inst);
    }
    for (std::uint32_t i = 0; i < m_voiceCount; ++i) {
        m_freeVoices.pushBack(new (&m_voices[i]) CSeVoice());
    }
    for (std::uint32_t g = 0; g < m_groupCount; ++g) {
        SSeGroup* group = new (&m_groups[g]) SSeGroup();
        group->index = static_cast<std::uint8_t>(g);
        // All slots lie in one array and a group gets its own stretch of it: with 4 banks per
        // group, group 2 starts at slot 8.
        group->slots = slots + std::size_t{g} * params.banksPerGroup;
        group->slotCount = params.banksPerGroup;
        for (std::uint32_t s = 0; s < params.banksPerGroup; ++s) {
            emptySlot(*new (&group->slots[s]) SSeBankSlot());
        }
    }
    return MSND_OK;
}

void CSeEngine::shutdown() {
    // m_instances doubles as the sign that the engine is set up, which makes a second shutdown, or
    // one from the destructor, do nothing.
    if (m_instances == nullptr) return;
    // The voices are reset while all objects still exist, and the instances then drop their chains
    // so that none leads into a destroyed voice. The slots go before the group that points to
    // them, and the lists are emptied once nothing uses their links.
    for (std::uint32_t i = 0; i < m_voiceCount; ++i) m_voices[i].reset();
    for (CSeCueInstance* inst = m_active.head; inst != nullptr; inst = inst->next) {
        inst->pending |= INST_STOP;
        inst->voices = nullptr;
    }
    for (std::uint32_t g = 0; g < m_groupCount; ++g) {
        for (std::uint32_t s = 0; s < m_groups[g].slotCount; ++s)
            m_groups[g].slots[s].~SSeBankSlot();
        m_groups[g].~SSeGroup();
    }
    for (std::uint32_t i = 0; i < m_voiceCount; ++i) m_voices[i].~CSeVoice();
    for (std::uint32_t i = 0; i < m_voiceCount; ++i) m_instances[i].~CSeCueInstance();
    m_freeInstances.clear();
    m_active.clear();
    m_freeVoices.clear();
    m_instances = nullptr;
    m_voices = nullptr;
    m_groups = nullptr;
    // Zero counts make the index checks of the other methods refuse everything until the next
    // setup().
    m_voiceCount = 0;
    m_groupCount = 0;
}

std::uint64_t CSeEngine::now() const {
    if (m_device == nullptr) return 0;
    // Milliseconds on the pass clock, at 100 passes a second: 35 passes give 350. The count is
    // widened to 64 bits before the multiplication, so the product cannot overflow. Time stands
    // still between passes, and everything done within one pass sees the same value.
    return std::uint64_t{m_device->engineCallback().passCount()} * 1000u / 100u;
}

// ---- banks -----------------------------------------------------------------------------------

std::int32_t CSeEngine::registerBank(std::uint32_t group, std::uint32_t bank,
                                     const SSeBankPair* pair) {
    // Puts a bank into a slot. The slot keeps only the pointers, so the payloads must stay in
    // memory until the bank is unregistered or replaced, or the engine is shut down.
    if (group >= m_groupCount || bank >= m_groups[group].slotCount || pair == nullptr ||
        pair->header == nullptr || pair->data == nullptr) {
        return MSND_E_INVALID_ARG;
    }
    // Data without the magic empties the slot and still reports an error, unlike a bank that has
    // the magic but fails validation.
    if (!hasMagic(*pair)) {
        unregisterBank(group, bank);
        return MSND_E_BAD_MAGIC;
    }
    // Checked against its sizes before anything changes: a malformed bank leaves the slot as is.
    if (validateBank(*pair) != MSND_OK) return MSND_E_INVALID_ARG;
    SSeBankInfo info{};
    if (!getBankInfo(*pair, &info)) return MSND_E_INVALID_ARG;

    // Ends what plays from the old bank before its pointers are replaced, which can block for a
    // pass or more. This comes after all checks, so a failed validation does not silence anything.
    unregisterBank(group, bank);
    SSeBankSlot& slot = m_groups[group].slots[bank];
    slot.pair = *pair;
    // The bank's own type decides the output kind again, replacing a value set earlier with
    // setBankOutputKind().
    slot.outputKind = bankOutputKind(info.type);
    std::fill(std::begin(slot.lastChoice), std::end(slot.lastChoice), std::uint8_t{255});
    return MSND_OK;
}

void CSeEngine::releaseInstance(CSeCueInstance* inst) {
    // Returns an instance and its voices to the free lists at once, without a fade. It does not
    // touch the group's activeCount: a caller that releases a counted instance outside reap() has
    // to lower it too.
    inst->releaseVoices();
    CSeVoice* voice = inst->voices;
    while (voice != nullptr) {
        // The link is read before it is cleared, as the voice goes back to the free list without
        // any tie to this instance.
        CSeVoice* following = voice->nextInInstance;
        voice->nextInInstance = nullptr;
        m_freeVoices.pushBack(voice);
        voice = following;
    }
    inst->voices = nullptr;
    inst->pending = 0;
    // Both instance lists use the same next and prev fields, so the instance has to leave the
    // active list before it enters the free one. Loops that may release therefore fetch the
    // following instance beforehand.
    m_active.remove(inst);
    m_freeInstances.pushBack(inst);
}

void CSeEngine::reap(std::uint64_t time, std::uint32_t operationSet) {
    // Rebuilds the group counts from zero out of the instances that still have a live voice, and
    // releases the rest. The steps up and down in start() and freeVoicesFor() only have to hold
    // until the next call.
    for (std::uint32_t g = 0; g < m_groupCount; ++g) m_groups[g].activeCount = 0;
    CSeCueInstance* inst = m_active.head;
    while (inst != nullptr) {
        CSeCueInstance* following = inst->next;
        // In the regular pass this is the second update with the same time and operation set, so
        // an instance's update must cope with being repeated within a pass.
        inst->update(*m_device, time, operationSet);
        if (inst->hasLiveVoice()) {
            SSeGroup& g = m_groups[inst->group];
            g.activeCount = saturatingIncrement(g.activeCount);
        } else {
            releaseInstance(inst);
        }
        inst = following;
    }
}

void CSeEngine::waitForNextPass() {
    CMsndDeviceCore::CEngineCallback& callback = m_device->engineCallback();
    const std::uint32_t before = callback.passCount();
    // At most five waits of 20 ms. When the device renders nothing, the wait gives up after about
    // 100 ms instead of hanging the worker thread.
    for (std::uint32_t waited = 0; waited < 100; waited += 20) {
        if (callback.passCount() != before) return;
        if (win32::WaitForSingleObject(callback.passEvent(), 20) == win32::WAIT_OBJECT_0) return;
    }
}

std::int32_t CSeEngine::unregisterBank(std::uint32_t group, std::uint32_t bank) {
    if (group >= m_groupCount || bank >= m_groups[group].slotCount) return MSND_E_INVALID_ARG;
    // Stopping at once ends every voice in its round; the bound only guards against a voice
    // that stays live, which is then released outright so no instance plays from the bank.
    constexpr std::uint32_t kRounds = 8;
    // The usual course takes two rounds: the first stops the matching instances, reaps them and
    // waits for a pass, and the second finds none and leaves. A bank that nothing plays from costs
    // no wait.
    for (std::uint32_t round = 0; round < kRounds; ++round) {
        bool found = false;
        const std::uint64_t time = now();
        for (CSeCueInstance* inst = m_active.head; inst != nullptr; inst = inst->next) {
            if (inst->group != group || inst->bank != bank) continue;
            inst->pending |= INST_STOP;
            // Overrides the fade drawn at start, so that the stop takes effect in the update
            // below. Operation set 0 applies the calls immediately instead of waiting for a
            // commit.
            inst->fadeOut = 0;
            inst->update(*m_device, time, 0);
            found = true;
        }
        if (!found) break;
        reap(time, 0);
        waitForNextPass();
    }
    CSeCueInstance* inst = m_active.head;
    while (inst != nullptr) {
        CSeCueInstance* following = inst->next;
        if (inst->group == group && inst->bank == bank) {
            SSeGroup& g = m_groups[group];
            // The instance was counted by the last reap(), so its group's count goes down with it;
            // releaseInstance() leaves that to its caller.
            g.activeCount = saturatingDecrement(g.activeCount);
            releaseInstance(inst);
        }
        inst = following;
    }
    SSeBankSlot& slot = m_groups[group].slots[bank];
    // Cleared last, when no active instance belongs to this bank any more. Last choices and output
    // kind stay in the slot; registerBank() sets them anew.
    slot.pair.header = nullptr;
    slot.pair.data = nullptr;
    slot.pair.headerSize = 0;
    slot.pair.dataSize = 0;
    return MSND_OK;
}

// ---- starts ----------------------------------------------------------------------------------

std::uint8_t CSeEngine::chooseVariation(SSeBankSlot& slot, std::uint32_t cue, std::uint32_t mode,
                                        std::uint32_t choices) {
    // Only cues below 128 have a last choice; the others draw freely or take 0 in turn.
    const bool remembered = cue < kSeCueNames;
    const std::uint8_t last = remembered ? slot.lastChoice[cue] : 255;
    std::uint32_t v = 0;
    // Mode 0 draws freely, mode 1 avoids repeating the previous choice, mode 2 goes through the
    // choices in turn, and any other mode takes the first.
    switch (mode) {
        case 0:
            v = static_cast<std::uint32_t>(m_random.integer(0, choices - 1));
            break;
        case 1:
            if (last == 255) {
                v = static_cast<std::uint32_t>(m_random.integer(0, choices - 1));
            } else {
                // Moves on from the last choice by at least 1 and at most choices - 1, so the
                // result cannot be the same again. With 4 choices, last 3 and step 2, it is 5 % 4
                // = 1. With two choices the step is simply 1, and no number is drawn.
                std::uint32_t step = 1;
                if (choices > 2)
                    step += static_cast<std::uint32_t>(m_random.integer(0, choices - 2));
                v = (last + step) % choices;
            }
            break;
        case 2:
            // The cast wraps 255 to 0, so the first turn takes choice 0. With 3 choices the
            // sequence is 0, 1, 2, 0.
            v = static_cast<std::uint8_t>(last + 1) % choices;
            break;
        default:
            v = 0;
            break;
    }
    if (remembered) slot.lastChoice[cue] = static_cast<std::uint8_t>(v);
    return static_cast<std::uint8_t>(v);
}

void CSeEngine::markForStopping(const SSeRequest& request, const SSeBankCue& cue, bool family,
                                std::uint32_t limit, bool* givenUp) {
    // Counts matching instances from the newest back to the one that reaches the limit. That one
    // and all older matches are marked to stop, which leaves limit - 1 plus the new one. With
    // limit 3 and three playing, only the oldest is marked. Instances already fading out count
    // too, as long as they are in the active list.
    std::uint32_t count = 0;
    CSeCueInstance* inst = m_active.tail;
    for (; inst != nullptr; inst = inst->prev) {
        if (inst->group != request.group || inst->bank != request.bank) continue;
        if (family ? inst->family != cue.family : inst->cue != request.cue) continue;
        if (++count >= limit) break;
    }
    if (inst == nullptr) return;
    // A cue with SE_CUE_KEEP favours what is already playing: nothing is marked and the new start
    // is dropped instead.
    if ((cue.flags & SE_CUE_KEEP) != 0) {
        *givenUp = true;
        return;
    }
    for (; inst != nullptr; inst = inst->prev) {
        if (inst->group != request.group || inst->bank != request.bank) continue;
        if (family ? inst->family != cue.family : inst->cue != request.cue) continue;
        // Only marked here. The instance stops at its next update with its own fade-out, so its
        // voices are not available to the start that caused this.
        inst->pending |= INST_STOP;
    }
}

bool CSeEngine::freeVoicesFor(std::uint32_t needed, std::uint32_t priority, bool keep) {
    // Frees voices for a start by releasing instances from the oldest on, whatever their group,
    // until enough are free. Instances without a live voice go regardless of priority.
    CSeCueInstance* inst = m_active.head;
    while (inst != nullptr) {
        if (m_freeVoices.count >= needed) return true;
        CSeCueInstance* following = inst->next;
        // Equal priority gives way as well, unless the new cue has SE_CUE_KEEP, which then takes
        // only from lower ones. For a new priority of 50, an instance at 50 is released without
        // the flag (50 <= 50) and spared with it (51 <= 50 fails).
        if (!inst->hasLiveVoice() || std::uint32_t{inst->priority} + (keep ? 1u : 0u) <= priority) {
            SSeGroup& g = m_groups[inst->group];
            g.activeCount = saturatingDecrement(g.activeCount);
            releaseInstance(inst);
        }
        inst = following;
    }
    return m_freeVoices.count >= needed;
}

std::int32_t CSeEngine::start(const SSeRequest& request, bool is3D) {
    // 1. The cue must exist.
    const SSeBankSlot* found = findSlot(m_groups, m_groupCount, request.group, request.bank);
    // Indices alone do not prove that a bank is there, hence the test of the header pointer.
    if (found == nullptr || found->pair.header == nullptr) return MSND_E_INVALID_ARG;
    SSeGroup& group = m_groups[request.group];
    SSeBankSlot& slot = group.slots[request.bank];
    SSeBankInfo info{};
    SSeBankCue cue{};
    if (!getBankInfo(slot.pair, &info) || request.cue >= info.cueCount ||
        !getBankCue(slot.pair, request.cue, &cue)) {
        return MSND_E_INVALID_ARG;
    }
    const bool keep = (cue.flags & SE_CUE_KEEP) != 0;

    // 2, 3. Instance and family limits.
    bool givenUp = false;
    if (cue.instanceLimit != 0) markForStopping(request, cue, false, cue.instanceLimit, &givenUp);
    // Giving way to a limit is a normal outcome, so the caller gets MSND_OK although nothing
    // starts.
    if (givenUp) return MSND_OK;
    if (cue.family != 0 && cue.familyLimit != 0) {
        markForStopping(request, cue, true, cue.familyLimit, &givenUp);
    }
    if (givenUp) return MSND_OK;

    // 4. Priority.
    const std::uint16_t priority =
        static_cast<std::uint16_t>(cue.priority + info.priority + group.priority);

    // 5. Group limit: the lowest priority (oldest of equals) gives way.
    while (group.voiceLimit != 0 && group.activeCount >= group.voiceLimit) {
        CSeCueInstance* candidate = nullptr;
        for (CSeCueInstance* inst = m_active.head; inst != nullptr; inst = inst->next) {
            if (inst->group != request.group) continue;
            // The strict comparison keeps the first one found among equals, and the active list
            // runs from oldest to newest.
            if (candidate == nullptr || inst->priority < candidate->priority) candidate = inst;
        }
        if (candidate == nullptr) break;
        if (group.activeCount == group.voiceLimit &&
            std::uint32_t{candidate->priority} + (keep ? 1u : 0u) > priority) {
            return MSND_OK;
        }
        releaseInstance(candidate);
        group.activeCount = saturatingDecrement(group.activeCount);
    }

    // 6, 7. Entries and the choice among them.
    if (cue.entryCount == 0) return MSND_E_INVALID_ARG;
    SSeEntryMask mask;
    std::uint32_t needed = 0;
    // Without a choice count, each entry is a variation of its own and one voice is enough. With
    // one, a choice stands for a set of entries that play together, for example entries 0 and 2
    // under choice 0 and entry 1 under choice 1.
    const std::uint32_t choices = cue.choiceCount != 0 ? cue.choiceCount : cue.entryCount;
    if ((cue.flags & SE_CUE_VARIATION) != 0 && choices > 1) {
        const std::uint32_t mode = (cue.flags & SE_CUE_SELECT_MASK) >> SE_CUE_SELECT_SHIFT;
        const std::uint8_t v = chooseVariation(slot, request.cue, mode, choices);
        if (cue.choiceCount == 0) {
            mask.set(v);
            needed = 1;
        } else {
            for (std::uint32_t e = 0; e < cue.entryCount; ++e) {
                SSeBankEntry entry{};
                if (getBankEntry(slot.pair, request.cue, e, &entry) && entry.choice == v) {
                    mask.set(e);
                    ++needed;
                }
            }
            if (needed == 0) return MSND_E_PLATFORM;
        }
    } else {
        for (std::uint32_t e = 0; e < cue.entryCount; ++e) mask.set(e);
        needed = cue.entryCount;
    }

    // 8, 9. Voices and an instance.
    if (m_freeVoices.count < needed && !freeVoicesFor(needed, priority, keep)) {
        return MSND_E_PLATFORM;
    }
    CSeCueInstance* inst = m_freeInstances.popFront();
    if (inst == nullptr) return MSND_E_PLATFORM;
    // link points at the place where the next voice has to be stored, first the instance's head
    // and then the nextInInstance of the voice just added. This keeps the chain in the order the
    // voices are taken.
    CSeVoice** link = &inst->voices;
    for (std::uint32_t i = 0; i < needed; ++i) {
        CSeVoice* voice = m_freeVoices.popFront();
        voice->nextInInstance = nullptr;
        *link = voice;
        link = &voice->nextInInstance;
    }
    m_active.pushBack(inst);
    inst->group = request.group;
    inst->bank = request.bank;
    inst->cue = request.cue;
    inst->note = request.note;
    inst->handleIndex = request.index;
    inst->family = cue.family;
    inst->priority = priority;
    inst->pending = 0;

    // 10, 11. Output kind and the instance's own start.
    CSeCueInstance::SStart params{};
    params.bank = slot.pair;
    params.info = info;
    params.cue = cue;
    params.entries = mask;
    params.groupFactor = group.masterFactor * group.volume;
    params.request = &request;
    params.is3D = is3D;
    params.outputKind = request.outputKind != 0 ? request.outputKind : slot.outputKind;
    params.priority = priority;
    // On failure the group's count has not been raised yet, so releasing the instance is all the
    // undoing needed. It is already in the active list at this point, as releaseInstance()
    // requires.
    if (inst->start(m_random, params) != MSND_OK) {
        releaseInstance(inst);
        return MSND_E_PLATFORM;
    }
    // 12. The group's count.
    group.activeCount = saturatingIncrement(group.activeCount);

    // 13. The 3D emitter.
    if (is3D) {
        inst->emitter.position = request.position;
        inst->emitter.velocity = request.velocity;
        // The emitter's distances are replaced only when the request brings its own. scaledRadii
        // is cleared with them, as in applyChanges(); the two distances and this field change
        // together.
        if ((request.flags & SE_PLAY_DISTANCES) != 0) {
            inst->emitter.minDistance = request.minDistance;
            inst->emitter.maxDistance = request.maxDistance;
            inst->emitter.scaledRadii = 0;
        }
    }

    // 14. Starts at its next update.
    inst->pending |= INST_START;
    return MSND_OK;
}

void CSeEngine::applyChanges(const SSeRequest& request, std::uint16_t pending) {
    // Copies the changed parts of a request into the instances it controls. A value equal to the
    // current one sets no pending bit, which spares the next update the platform calls.
    for (CSeCueInstance* inst = m_active.head; inst != nullptr; inst = inst->next) {
        if (!sameKey(*inst, request)) continue;
        if ((pending & REQ_VOLUME) != 0 && inst->volume != request.volume) {
            inst->volume = request.volume;
            inst->pending |= INST_VOLUME;
        }
        if ((pending & REQ_PITCH) != 0 && inst->pitch != request.pitch) {
            inst->pitch = request.pitch;
            inst->pending |= INST_PITCH;
        }
        if ((pending & REQ_PAN) != 0 && inst->pan != request.pan) {
            inst->pan = request.pan;
            inst->pending |= INST_PAN;
        }
        if ((pending & REQ_LOW_PASS) != 0 && inst->cutoff != request.lowPass) {
            inst->cutoff = request.lowPass;
            inst->pending |= INST_CUTOFF;
        }
        if ((pending & REQ_SEND_LEVEL) != 0 && inst->sendLevel != request.sendLevel) {
            inst->sendLevel = request.sendLevel;
            inst->pending |= INST_SEND_LEVEL;
        }
        // Position and velocity need no pending bit, since an instance's update does its 3D
        // calculation from the emitter.
        if ((pending & REQ_POSITION) != 0) inst->emitter.position = request.position;
        if ((pending & REQ_VELOCITY) != 0) inst->emitter.velocity = request.velocity;
        // The distances are taken over only as a pair, when both bits are set.
        if ((pending & (REQ_MIN_DISTANCE | REQ_MAX_DISTANCE)) ==
            (REQ_MIN_DISTANCE | REQ_MAX_DISTANCE)) {
            inst->emitter.minDistance = request.minDistance;
            inst->emitter.maxDistance = request.maxDistance;
            inst->emitter.scaledRadii = 0;
        }
        if ((pending & REQ_PAUSE) != 0) {
            // Pause and resume cancel each other, so the last one asked for before an update
            // counts. When one request carries both, resume wins because it is handled second.
            inst->pending = static_cast<std::uint16_t>((inst->pending | INST_PAUSE) & ~INST_RESUME);
        }
        if ((pending & REQ_RESUME) != 0) {
            inst->pending = static_cast<std::uint16_t>((inst->pending | INST_RESUME) & ~INST_PAUSE);
        }
    }
}

void CSeEngine::stop(const SSeRequest& request, std::uint32_t mode, std::uint32_t fade) {
    for (CSeCueInstance* inst = m_active.head; inst != nullptr; inst = inst->next) {
        if (!sameKey(*inst, request)) continue;
        inst->pending |= INST_STOP;
        // Stopping at once has precedence over a given fade. With neither bit set, the fade-out
        // drawn when the cue started remains in force.
        if ((mode & SE_STOP_NOW) != 0) {
            inst->fadeOut = 0;
        } else if ((mode & SE_STOP_FADE) != 0) {
            inst->fadeOut = fade;
        }
    }
}

// ---- master, mute and groups -----------------------------------------------------------------

void CSeEngine::updateMasterFactors() {
    // Mute replaces the fader's level without changing the fader, which keeps moving meanwhile;
    // unmuting picks up whatever level it has reached by then. Only groups whose factor really
    // changes are marked dirty.
    const float factor = m_mute != 0 ? 0.0f : m_fader.current;
    for (std::uint32_t g = 0; g < m_groupCount; ++g) {
        if (m_groups[g].masterFactor != factor) {
            m_groups[g].masterFactor = factor;
            m_groups[g].dirty = 1;
        }
    }
}

std::int32_t CSeEngine::setMasterVolume(float volume, std::uint32_t fadeMs) {
    // Written as a negated range test so that NaN is refused too; two plain comparisons for out of
    // range would let it through.
    if (!(volume >= 0.0f && volume <= 1.0f) || fadeMs > 30000) return MSND_E_INVALID_ARG;
    // A new fade begins at the level reached, so there is no jump. A fade from 1 to 0 interrupted
    // at 0.6 and sent back to 1 rises from 0.6.
    m_fader.from = m_fader.current;
    m_fader.to = volume;
    if (fadeMs == 0 || volume == m_fader.current) {
        m_fader.current = volume;
        m_fader.duration = 0;
    } else {
        m_fader.duration = fadeMs;
    }
    // The start time is taken from the pass clock at the next update(), so the whole duration is
    // counted from the pass in which the fade begins.
    m_fader.restart = true;
    updateMasterFactors();
    return MSND_OK;
}

void CSeEngine::setMute(bool on) {
    const std::uint8_t flag = on ? 1 : 0;
    if (flag == m_mute) return;
    m_mute = flag;
    updateMasterFactors();
    // Mute does not wait for the next pass: the new factor goes to all active instances and is
    // applied to their voices here.
    for (CSeCueInstance* inst = m_active.head; inst != nullptr; inst = inst->next) {
        const SSeGroup& g = m_groups[inst->group];
        inst->groupFactor = g.masterFactor * g.volume;
        if (m_device != nullptr) inst->applyVolumeNow(*m_device);
    }
    // Every active instance has just received its group's current factor, including any volume
    // change still waiting, so no group is left to hand on.
    for (std::uint32_t g = 0; g < m_groupCount; ++g) m_groups[g].dirty = 0;
}

std::int32_t CSeEngine::setGroupParams(std::uint32_t group, const SSeGroupParams& params,
                                       std::uint32_t flags) {
    // All flagged values are checked before the first is written, so a refused call changes
    // nothing. Fields whose flag is not set are ignored, even when out of range.
    if (group >= m_groupCount) return MSND_E_INVALID_ARG;
    if ((flags & SE_GROUP_PRIORITY) != 0 && params.priority > 100) return MSND_E_INVALID_ARG;
    if ((flags & SE_GROUP_VOICE_LIMIT) != 0 && params.voiceLimit > m_voiceCount) {
        return MSND_E_INVALID_ARG;
    }
    if ((flags & SE_GROUP_VOLUME) != 0 && !(params.volume >= 0.0f && params.volume <= 1.0f)) {
        return MSND_E_INVALID_ARG;
    }
    SSeGroup& g = m_groups[group];
    // Counts for later starts only, since an instance keeps the priority computed when it started.
    // The voice limit likewise takes effect at the next start in the group.
    if ((flags & SE_GROUP_PRIORITY) != 0) g.priority = static_cast<std::uint8_t>(params.priority);
    if ((flags & SE_GROUP_VOICE_LIMIT) != 0) {
        g.voiceLimit = static_cast<std::uint8_t>(params.voiceLimit);
    }
    if ((flags & SE_GROUP_VOLUME) != 0 && g.volume != params.volume) {
        g.volume = params.volume;
        g.dirty = 1;
    }
    return MSND_OK;
}

std::int32_t CSeEngine::getGroupParams(std::uint32_t group, SSeGroupParams* params) const {
    if (group >= m_groupCount || params == nullptr) return MSND_E_INVALID_ARG;
    params->priority = m_groups[group].priority;
    params->voiceLimit = m_groups[group].voiceLimit;
    params->volume = m_groups[group].volume;
    return MSND_OK;
}

// ---- queries ---------------------------------------------------------------------------------

std::int32_t CSeEngine::getBank(std::uint32_t group, std::uint32_t bank, SSeBankPair* out) const {
    const SSeBankSlot* slot = findSlot(m_groups, m_groupCount, group, bank);
    // Succeeds for an existing slot without a bank too; the pair then has null pointers and zero
    // sizes.
    if (slot == nullptr || out == nullptr) return MSND_E_INVALID_ARG;
    *out = slot->pair;
    return MSND_OK;
}

std::int32_t CSeEngine::getBankOutputKind(std::uint32_t group, std::uint32_t bank,
                                          std::uint8_t* out) const {
    const SSeBankSlot* slot = findSlot(m_groups, m_groupCount, group, bank);
    if (slot == nullptr || out == nullptr) return MSND_E_INVALID_ARG;
    *out = slot->outputKind;
    return MSND_OK;
}

std::int32_t CSeEngine::setBankOutputKind(std::uint32_t group, std::uint32_t bank,
                                          std::uint8_t kind) {
    if (findSlot(m_groups, m_groupCount, group, bank) == nullptr) return MSND_E_INVALID_ARG;
    // Read when a cue starts, and only if the request names no output kind of its own. Instances
    // already playing keep theirs.
    m_groups[group].slots[bank].outputKind = kind;
    return MSND_OK;
}

std::int32_t CSeEngine::getCueLength(std::uint32_t group, std::uint32_t bank, std::uint32_t cue,
                                     std::int32_t* milliseconds) const {
    const SSeBankSlot* slot = findSlot(m_groups, m_groupCount, group, bank);
    SSeBankCue record{};
    if (slot == nullptr || milliseconds == nullptr || slot->pair.header == nullptr ||
        !getBankCue(slot->pair, cue, &record)) {
        return MSND_E_INVALID_ARG;
    }
    // Seconds to milliseconds, with the fraction dropped by the cast below.
    const float ms = getCueLengthSeconds(slot->pair, cue) * 1000.0f;
    *milliseconds = static_cast<std::int32_t>(ms);
    return MSND_OK;
}

bool CSeEngine::getCueName(std::uint32_t group, std::uint32_t bank, std::uint32_t cue,
                           const char** name, std::uint8_t* family) const {
    const SSeBankSlot* slot = findSlot(m_groups, m_groupCount, group, bank);
    SSeBankCue record{};
    if (slot == nullptr || slot->pair.header == nullptr || !getBankCue(slot->pair, cue, &record)) {
        return false;
    }
    // Either output pointer may be null when the caller does not need that value. When the cue is
    // not found, neither is written.
    if (name != nullptr) *name = cue < kSeCueNames ? getBankCueName(slot->pair, cue) : "";
    if (family != nullptr) *family = record.family;
    return true;
}

std::uint8_t CSeEngine::getCueLoopFlag(std::uint32_t group, std::uint32_t bank,
                                       std::uint32_t cue) const {
    const SSeBankSlot* slot = findSlot(m_groups, m_groupCount, group, bank);
    SSeBankCue record{};
    if (slot == nullptr || slot->pair.header == nullptr || !getBankCue(slot->pair, cue, &record)) {
        return 255;
    }
    // 1 stands for a cue that plays until it is stopped. A looping cue with a stop time ends by
    // itself and therefore gives 0.
    return ((record.flags & SE_CUE_LOOP) != 0 && record.stopTime == 0) ? 1 : 0;
}

// ---- the update pass -------------------------------------------------------------------------

std::int32_t CSeEngine::update() {
    if (m_device == nullptr) return MSND_OK;
    // 1, 2. The master fader on the pass clock.
    const std::uint64_t time = now();
    if (m_fader.restart) {
        m_fader.startTime = time;
        m_fader.restart = false;
    }
    // Linear from the level at the call to the target: from 1 to 0 over 200 ms, the level is 0.75
    // after 50 ms. Once the time is up the target is assigned directly, so rounding cannot leave
    // it slightly off, and the zero duration ends the fade.
    if (m_fader.duration != 0) {
        const float before = m_fader.current;
        const std::uint64_t elapsed = time - m_fader.startTime;
        if (elapsed < m_fader.duration) {
            m_fader.current = m_fader.from + (m_fader.to - m_fader.from) *
                                                 static_cast<float>(elapsed) /
                                                 static_cast<float>(m_fader.duration);
        } else {
            m_fader.current = m_fader.to;
            m_fader.duration = 0;
        }
        if (m_fader.current != before) updateMasterFactors();
    }

    // 3. Dirty groups hand their factor to their instances.
    for (std::uint32_t g = 0; g < m_groupCount; ++g) {
        SSeGroup& group = m_groups[g];
        if (group.dirty == 0) continue;
        const float factor = group.masterFactor * group.volume;
        for (CSeCueInstance* inst = m_active.head; inst != nullptr; inst = inst->next) {
            if (inst->group != g || inst->groupFactor == factor) continue;
            inst->groupFactor = factor;
            inst->pending |= INST_VOLUME;
        }
        group.dirty = 0;
    }

    // 4, 5. Every instance in one operation set.
    const std::uint32_t operationSet = m_device->newOperationSet();
    for (CSeCueInstance* inst = m_active.head; inst != nullptr; inst = inst->next) {
        inst->update(*m_device, time, operationSet);
    }
    // 6. Reap and recount.
    reap(time, operationSet);

    // 7. Commit the pass's changes together.
    if (xaudio2::IXAudio2* engine = m_device->getEngine()) {
        engine->CommitChanges(operationSet);
        // Gives back the reference that getEngine() handed out; without it the engine's count
        // would grow with every pass.
        engine->Release();
    }
    return MSND_OK;
}

void CSeEngine::markLiveHandles(std::uint8_t* scratch, std::uint32_t count) const {
    // Sets the byte of each handle that still has a live instance. Bytes are only set, not
    // cleared, so the caller passes a zeroed array; handle indices beyond count are skipped.
    if (scratch == nullptr) return;
    for (const CSeCueInstance* inst = m_active.head; inst != nullptr; inst = inst->next) {
        if (inst->handleIndex < count && inst->hasLiveVoice()) scratch[inst->handleIndex] = 1;
    }
}

}  // namespace msnd::impl::se
