// The sound-effect engine on an audio rig: work area, banks, limits, stealing, selection modes,
// the master fader and mute, requests, the update's operation set and the queries.
#include "sound/msnd/msnd_se_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_types.h"
#include "testing/audio_rig.h"
#include "testing/sound_bank_writer.h"

namespace msnd_se_engine_test {

using namespace msnd;
using namespace msnd::impl::se;

SDeviceCoreParams stereoDevice() { return SDeviceCoreParams{0, 0, 2, 0, 0}; }

// Voices come first here, while the aggregate takes groups, banks per group and then voices.
// engineParams(128, 64, 16) is therefore 128 voices in 64 groups of 16 banks. Swapping two
// arguments still compiles, since all three are plain 32-bit numbers.
SSeManagerParams engineParams(std::uint32_t voices, std::uint32_t groups = 2,
                              std::uint32_t banks = 2) {
    return SSeManagerParams{0, groups, banks, voices, 8, 8};
}

// An engine set up in a heap block of exactly its work size, on a stereo rig.
struct Harness {
    // Declared ahead of the engine, so it is built first and destroyed last. The engine works on
    // the device from rig.core(), which has to outlive it.
    z64test::AudioRig rig{stereoDevice()};
    SSeManagerParams params;
    void* work = nullptr;
    CSeEngine engine;

    explicit Harness(std::uint32_t voices = 16, std::uint32_t groups = 2, std::uint32_t banks = 2)
        : params(engineParams(voices, groups, banks)) {
        // The size must be a multiple of 16, both for the engine and for aligned_alloc, which
        // expects a multiple of the alignment. Parameters that setup refuses give 0 here, so a
        // case should check setupResult before it goes on.
        const std::size_t size = CSeEngine::getWorkSize(params);
        work = std::aligned_alloc(16, size);
        setupResult = engine.setup(rig.core(), params, work);
    }
    ~Harness() {
        // The engine's records and lists live in the block freed on the next line, and the
        // engine's own destructor runs only after this body. The explicit shutdown lets go of
        // voices and instances while their memory still exists.
        engine.shutdown();
        std::free(work);
    }
    // The update comes first and the rendered pass second, so an update sees the clock as the
    // previous pass left it. The first update after a start runs at the same engine time as the
    // start itself. Each round moves the clock on by 10 ms, so pass(3) is 30 ms.
    void pass(int n = 1) {
        for (int i = 0; i < n; ++i) {
            engine.update();
            rig.render(1);
        }
    }
    std::size_t sourceVoices() const {
        std::size_t n = 0;
        for (xaudio2::IXAudio2Voice* v : xaudio2::hooks::voices(rig.engine())) {
            // The engine's voice list also holds voices of other kinds, such as the mastering
            // voice, so the kind has to be checked. The count covers the whole rig; cases that
            // need a difference take a baseline before their first start.
            if (xaudio2::hooks::voiceState(v).kind == xaudio2::hooks::VoiceKind::Source) ++n;
        }
        return n;
    }
    // This default runs before the constructor body although the member is declared last, so the
    // value that setup returns there is not overwritten.
    std::int32_t setupResult = 0;
};

// Payloads kept alive for the pair the engine holds.
struct HeldBank {
    z64test::SoundBankPayloads payloads;
    explicit HeldBank(const z64test::SoundBank& bank)
        : payloads(z64test::soundBankPayloads(bank)) {}
    // The pair points straight into the payload vectors, so resizing them or destroying this
    // object leaves it dangling. A case that wants a damaged header copies the vector and edits
    // the copy.
    SSeBankPair pair() const {
        return SSeBankPair{payloads.header.data(), payloads.data.data(),
                           static_cast<std::uint32_t>(payloads.header.size()),
                           static_cast<std::uint32_t>(payloads.data.size())};
    }
};

// Length follows from frames and rate: 4800 frames at 48000 Hz are 100 ms. The choice number ties
// the entry to one variation choice of its cue, and entries with the same number sound together.
z64test::SoundBankEntry constantWave(std::uint32_t frames, bool loop = false,
                                     std::uint8_t choice = 0, std::uint32_t rate = 48000) {
    z64test::SoundBankEntry e;
    e.sampleRate = rate;
    e.samples.assign(frames, 8000);
    e.choice = choice;
    if (loop) e.flags = SE_ENTRY_LOOP;
    return e;
}

// A cue that loops for as long as it is let play.
z64test::SoundBankCue loopingCue(std::uint8_t priority = 0, std::uint16_t flags = 0) {
    z64test::SoundBankCue c;
    // The loop flag is set on the cue here and on its entry below. The cast is needed because |
    // promotes the 16-bit flags to int. Extra flags such as SE_CUE_KEEP are combined in without
    // displacing the loop.
    c.flags = static_cast<std::uint16_t>(SE_CUE_LOOP | flags);
    c.priority = priority;
    c.entries.push_back(constantWave(4800, true));
    return c;
}

// A variation cue whose choice v plays v + 1 entries, so the voices it takes tell the choice.
z64test::SoundBankCue variationCue(std::uint32_t mode, std::uint8_t choices) {
    z64test::SoundBankCue c;
    // The mode is shifted into the selection bits of the flags. As the cases below show, 0 draws
    // freely, 1 avoids the previous choice, 2 goes in turn, and 3 gave choice 0 on each start
    // made.
    c.flags =
        static_cast<std::uint16_t>(SE_CUE_LOOP | SE_CUE_VARIATION | (mode << SE_CUE_SELECT_SHIFT));
    c.choiceCount = choices;
    // Three choices give 1 + 2 + 3 = 6 entries, numbered 0, 1, 1, 2, 2, 2. An instance holding
    // three voices therefore made choice 2, which is how choicesMade reads the result back.
    for (std::uint8_t v = 0; v < choices; ++v) {
        for (std::uint8_t k = 0; k <= v; ++k) c.entries.push_back(constantWave(4800, true, v));
    }
    return c;
}

SSeRequest request(std::uint32_t handle, std::uint8_t cue, std::uint8_t group = 0,
                   std::uint8_t bank = 0) {
    // Zero initialisation clears the flags, pitch and positions, so volume and send level have to
    // be raised to 1 by hand. The handle goes into index and comes back as the instance's
    // handleIndex. The note matters too: changes and stops match on it, so requests meant for the
    // same sound must share it.
    SSeRequest r{};
    r.index = handle;
    r.group = group;
    r.bank = bank;
    r.cue = cue;
    r.note = 60;
    r.volume = 1.0f;
    r.sendLevel = 1.0f;
    return r;
}

std::uint32_t voicesOf(const CSeCueInstance* inst) {
    std::uint32_t n = 0;
    // The voices of one instance are chained through nextInInstance, apart from the next and prev
    // links that SSeList uses for the free voices.
    for (const CSeVoice* v = inst->voices; v != nullptr; v = v->nextInInstance) ++n;
    return n;
}

std::vector<const CSeCueInstance*> actives(const CSeEngine& engine) {
    std::vector<const CSeCueInstance*> out;
    // Oldest first, as the active list keeps them. The pointers are to pooled records, so after a
    // release the same address can belong to a later start; take a new snapshot once instances may
    // have gone.
    for (const CSeCueInstance* i = engine.activeList().head; i != nullptr; i = i->next) {
        out.push_back(i);
    }
    return out;
}

// This tells only that the instance is marked. A marked instance stays in the active list while it
// fades and leaves it in a later update.
bool stopping(const CSeCueInstance* inst) { return (inst->pending & INST_STOP) != 0; }

TEST(SeEngineRandom, SeedOneSequenceAndSetupResetsIt) {
    CSeRandom r;
    EXPECT_EQ(r.next(), 41u);
    EXPECT_EQ(r.next(), 18467u);
    EXPECT_EQ(r.next(), 6334u);
    EXPECT_EQ(r.next(), 26500u);

    Harness h;
    ASSERT_EQ(h.setupResult, MSND_OK);
    // One draw moves the generator past 41. The 41 after the second setup can then come only from
    // setup seeding it again; otherwise the next number would be 18467.
    h.engine.random().next();
    ASSERT_EQ(h.engine.setup(h.rig.core(), h.params, h.work), MSND_OK);
    EXPECT_EQ(h.engine.random().next(), 41u);
}

TEST(SeEngineSetup, WorkAreaLayoutAndRefusedParameters) {
    z64test::AudioRig rig(stereoDevice());
    ASSERT_EQ(rig.result(), MSND_OK);
    // The smallest legal engine, one with odd counts that puts the padding between record arrays
    // to use, and the largest one allowed.
    for (const SSeManagerParams& p :
         {engineParams(1, 1, 1), engineParams(3, 5, 7), engineParams(128, 64, 16)}) {
        const std::size_t size = CSeEngine::getWorkSize(p);
        ASSERT_GT(size, 0u);
        EXPECT_EQ(size % 16, 0u);
        // Exactly the work size: the sanitizer catches a record placed past it.
        void* work = std::aligned_alloc(16, size);
        {
            // The inner scope makes the engine's destructor run before the block is freed. That
            // matters because the second setup below is not followed by an explicit shutdown.
            CSeEngine engine;
            ASSERT_EQ(engine.setup(rig.core(), p, work), MSND_OK);
            EXPECT_EQ(engine.voiceCount(), p.voiceCount);
            EXPECT_EQ(engine.groupCount(), p.groupCount);
            EXPECT_EQ(engine.freeVoices(), p.voiceCount);
            EXPECT_EQ(engine.activeInstances(), 0u);
            EXPECT_EQ(engine.getMasterVolume(), 1.0f);
            for (std::uint32_t g = 0; g < p.groupCount; ++g) {
                const SSeGroup* group = engine.group(g);
                ASSERT_NE(group, nullptr);
                EXPECT_EQ(group->index, g);
                EXPECT_EQ(group->volume, 1.0f);
                EXPECT_EQ(group->masterFactor, 1.0f);
                EXPECT_EQ(group->slotCount, p.banksPerGroup);
                for (std::uint32_t s = 0; s < p.banksPerGroup; ++s) {
                    std::uint8_t kind = 0;
                    ASSERT_EQ(engine.getBankOutputKind(g, s, &kind), MSND_OK);
                    EXPECT_EQ(kind, 1);
                    // A null header is what marks a slot as empty, and 255 in lastChoice means
                    // that no choice has been made for that cue yet. Both have to be written by
                    // setup, since aligned_alloc returns uninitialised memory.
                    EXPECT_EQ(group->slots[s].pair.header, nullptr);
                    for (std::uint8_t c : group->slots[s].lastChoice) ASSERT_EQ(c, 255);
                }
            }
            EXPECT_EQ(engine.group(p.groupCount), nullptr);
            // A second setup in the same block after a shutdown.
            engine.shutdown();
            EXPECT_EQ(engine.setup(rig.core(), p, work), MSND_OK);
        }
        std::free(work);
    }

    // Sixteen bytes are enough only because each set below must be refused before anything is
    // written to the work area. Parameters that setup accepts need a block of getWorkSize bytes
    // instead.
    alignas(16) static std::uint8_t scratch[16];
    struct Bad {
        SSeManagerParams params;
        bool nullDevice;
        bool nullWork;
    };
    // The parameter rows sit one step outside each range: 0 and 65 for groups 1 to 64, 0 and 17
    // for banks 1 to 16, 0 and 129 for voices 1 to 128. The last two rows have legal parameters,
    // so only the null device or null work area can cause the refusal.
    const Bad bad[] = {
        {engineParams(4, 0, 1), false, false}, {engineParams(4, 65, 1), false, false},
        {engineParams(4, 1, 0), false, false}, {engineParams(4, 1, 17), false, false},
        {engineParams(0, 1, 1), false, false}, {engineParams(129, 1, 1), false, false},
        {engineParams(4, 1, 1), true, false},  {engineParams(4, 1, 1), false, true},
    };
    for (const Bad& b : bad) {
        CSeEngine engine;
        EXPECT_EQ(engine.setup(b.nullDevice ? nullptr : rig.core(), b.params,
                               b.nullWork ? nullptr : scratch),
                  MSND_E_INVALID_ARG);
        EXPECT_EQ(engine.voiceCount(), 0u);
    }
    EXPECT_EQ(CSeEngine::getWorkSize(engineParams(129, 1, 1)), 0u);
}

TEST(SeEngineBanks, OutputKindsRefusalsAndMalformedBanksLeaveTheSlot) {
    Harness h;
    ASSERT_EQ(h.setupResult, MSND_OK);
    // The bank's type decides the slot's output kind at registration, and the unknown type 9 falls
    // back to 1, like type 0. The slot is emptied after each row so that the next registration
    // starts from an unused slot.
    const struct {
        std::uint32_t type;
        std::uint8_t kind;
    } kinds[] = {{0, 1}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {9, 1}};
    for (const auto& k : kinds) {
        z64test::SoundBank bank = z64test::sampleSoundBank();
        bank.type = k.type;
        HeldBank held(bank);
        const SSeBankPair pair = held.pair();
        ASSERT_EQ(h.engine.registerBank(1, 1, &pair), MSND_OK);
        std::uint8_t kind = 0;
        ASSERT_EQ(h.engine.getBankOutputKind(1, 1, &kind), MSND_OK);
        EXPECT_EQ(kind, k.kind) << k.type;
        ASSERT_EQ(h.engine.unregisterBank(1, 1), MSND_OK);
    }

    HeldBank good(z64test::sampleSoundBank());
    const SSeBankPair pair = good.pair();
    SSeBankPair noData = pair;
    noData.data = nullptr;
    // The harness has two groups of two banks, so 2 is the first index out of range for either. A
    // null pair and a pair without data are refused in the same way, before the slot is touched.
    EXPECT_EQ(h.engine.registerBank(2, 0, &pair), MSND_E_INVALID_ARG);
    EXPECT_EQ(h.engine.registerBank(0, 2, &pair), MSND_E_INVALID_ARG);
    EXPECT_EQ(h.engine.registerBank(0, 0, nullptr), MSND_E_INVALID_ARG);
    EXPECT_EQ(h.engine.registerBank(0, 0, &noData), MSND_E_INVALID_ARG);
    EXPECT_EQ(h.engine.unregisterBank(0, 2), MSND_E_INVALID_ARG);

    // A malformed bank is refused before anything changes.
    ASSERT_EQ(h.engine.registerBank(0, 0, &pair), MSND_OK);
    // None of the types above gives kind 2, and a fresh slot holds 255 rather than 7. A refused
    // registration that had already reset the slot would therefore show up in either value.
    ASSERT_EQ(h.engine.setBankOutputKind(0, 0, 2), MSND_OK);
    // group() returns a const group, but its slots pointer leads to mutable records, so a value
    // can be planted here. The reference stays good across registrations because slots have fixed
    // places in the work area.
    SSeBankSlot& slot0 = h.engine.group(0)->slots[0];
    slot0.lastChoice[1] = 7;
    for (const z64test::SoundBankFault& f : z64test::soundBankFaults()) {
        const SSeBankPair faulty{f.header.data(), f.data.data(),
                                 static_cast<std::uint32_t>(f.header.size()),
                                 static_cast<std::uint32_t>(f.data.size())};
        EXPECT_EQ(h.engine.registerBank(0, 0, &faulty), MSND_E_INVALID_ARG) << f.name;
        SSeBankPair now{};
        ASSERT_EQ(h.engine.getBank(0, 0, &now), MSND_OK);
        EXPECT_EQ(now.header, pair.header) << f.name;
        EXPECT_EQ(now.data, pair.data) << f.name;
        EXPECT_EQ(now.headerSize, pair.headerSize) << f.name;
        std::uint8_t kind = 0;
        ASSERT_EQ(h.engine.getBankOutputKind(0, 0, &kind), MSND_OK);
        EXPECT_EQ(kind, 2) << f.name;
        EXPECT_EQ(slot0.lastChoice[1], 7) << f.name;
    }

    // Without the magic the old bank is removed and the slot stays empty.
    std::vector<std::uint8_t> noMagic = good.payloads.header;
    noMagic[0] = 'X';
    const SSeBankPair unmarked{noMagic.data(), pair.data, pair.headerSize, pair.dataSize};
    EXPECT_EQ(h.engine.registerBank(0, 0, &unmarked), MSND_E_BAD_MAGIC);
    SSeBankPair now{};
    // getBank answers MSND_OK for an empty slot and reports it through null pointers.
    // getCueLength, in contrast, refuses an empty slot as an invalid argument.
    ASSERT_EQ(h.engine.getBank(0, 0, &now), MSND_OK);
    EXPECT_EQ(now.header, nullptr);
    EXPECT_EQ(now.data, nullptr);
    // A header of only 3 bytes is also answered as bad magic, not as an invalid argument.
    const SSeBankPair tiny{noMagic.data(), pair.data, 3, pair.dataSize};
    EXPECT_EQ(h.engine.registerBank(0, 1, &tiny), MSND_E_BAD_MAGIC);
}

TEST(SeEngineQueries, CueLengthNamesFamiliesAndLoopFlags) {
    Harness h;
    ASSERT_EQ(h.setupResult, MSND_OK);
    z64test::SoundBank bank;
    z64test::SoundBankCue forever = loopingCue();
    forever.name = "forever";
    forever.family = 4;
    // The longest entry sets the cue's length, whatever the entry order: 24000 / 22050 s is 1088.4
    // ms, reported as 1088, against 100 ms for one round of the looping entry.
    forever.entries.push_back(constantWave(24000, false, 0, 22050));  // 1088.4 ms, the longest
    z64test::SoundBankCue timed = loopingCue();
    // With a stop time the loop ends by itself, so the loop flag query answers 0 for this cue
    // although it carries SE_CUE_LOOP.
    timed.stopTime = 500;
    z64test::SoundBankCue once;
    once.entries.push_back(constantWave(4800));
    z64test::SoundBankCue absent;
    // An absent cue still takes up its index. Cue 3 is thus inside the table but missing, and the
    // queries treat it like an index past the end.
    absent.present = false;
    bank.cues = {forever, timed, once, absent};
    // This fills the bank up to 130 cues, so 129 is the last index and 130 the first one out of
    // range. Cue 128 is the first without a stored name, yet its family must still be readable.
    for (std::uint32_t c = 4; c < 130; ++c) bank.cues.push_back(once);
    bank.cues[128].family = 9;
    HeldBank held(bank);
    const SSeBankPair pair = held.pair();
    ASSERT_EQ(h.engine.registerBank(0, 1, &pair), MSND_OK);

    std::int32_t ms = -1;
    ASSERT_EQ(h.engine.getCueLength(0, 1, 0, &ms), MSND_OK);
    EXPECT_EQ(ms, 1088);
    ASSERT_EQ(h.engine.getCueLength(0, 1, 2, &ms), MSND_OK);
    EXPECT_EQ(ms, 100);
    EXPECT_EQ(h.engine.getCueLength(0, 1, 3, &ms), MSND_E_INVALID_ARG);
    EXPECT_EQ(h.engine.getCueLength(0, 1, 130, &ms), MSND_E_INVALID_ARG);
    // The bank went into slot 1, which leaves slot 0 of the same group empty for this query. Group
    // 2 on the next line is past the harness's two groups.
    EXPECT_EQ(h.engine.getCueLength(0, 0, 0, &ms), MSND_E_INVALID_ARG);  // empty slot
    EXPECT_EQ(h.engine.getCueLength(2, 0, 0, &ms), MSND_E_INVALID_ARG);

    const char* name = nullptr;
    std::uint8_t family = 0;
    ASSERT_TRUE(h.engine.getCueName(0, 1, 0, &name, &family));
    EXPECT_STREQ(name, "forever");
    EXPECT_EQ(family, 4);
    ASSERT_TRUE(h.engine.getCueName(0, 1, 1, &name, &family));
    EXPECT_STREQ(name, "");
    ASSERT_TRUE(h.engine.getCueName(0, 1, 128, &name, &family));
    EXPECT_STREQ(name, "");
    EXPECT_EQ(family, 9);
    EXPECT_FALSE(h.engine.getCueName(0, 1, 3, &name, &family));
    EXPECT_FALSE(h.engine.getCueName(0, 1, 130, &name, &family));
    EXPECT_FALSE(h.engine.getCueName(0, 0, 0, &name, &family));

    const struct {
        std::uint32_t cue;
        std::uint8_t answer;
    } loops[] = {{0, 1}, {1, 0}, {2, 0}, {3, 255}, {130, 255}};
    for (const auto& l : loops) EXPECT_EQ(h.engine.getCueLoopFlag(0, 1, l.cue), l.answer) << l.cue;
    EXPECT_EQ(h.engine.getCueLoopFlag(0, 0, 0), 255);
    EXPECT_EQ(h.engine.getCueLoopFlag(5, 0, 0), 255);
}

// Starts the cue n times and answers the choice each start made, read from the voices it took;
// with `drawn`, also what the generator's integer over `choices` gave just before each start.
std::vector<int> choicesMade(Harness& h, std::uint8_t cue, int n, std::vector<int>* drawn = nullptr,
                             int choices = 0) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
        if (drawn != nullptr) {
            // The draw is made on a copy, so the engine's own generator stays where it was and the
            // start sees the same next number. For three choices the bounds are 0 and 2, both
            // included.
            CSeRandom before = h.engine.random();
            drawn->push_back(static_cast<int>(before.integer(0, choices - 1)));
        }
        const std::int32_t result =
            h.engine.start(request(static_cast<std::uint32_t>(i), cue), false);
        EXPECT_EQ(result, MSND_OK);
        // ASSERT macros return without a value and cannot be used in a function that returns one.
        // The failure is recorded by the EXPECT above, and the short vector then fails the
        // caller's size or equality check.
        if (result != MSND_OK || h.engine.activeList().tail == nullptr) return out;
        // The newest instance is at the tail. Its voice count less one is the choice, by the way
        // variationCue lays out its entries.
        out.push_back(static_cast<int>(voicesOf(h.engine.activeList().tail)) - 1);
        h.pass();
    }
    return out;
}

TEST(SeEngineSelection, ModesOverThreeChoices) {
    // The voices do not cover all starts of this case at once. The first four take 1 + 2 + 3 + 1 =
    // 7 and the twenty no-repeat ones at least 30, since neighbours differ. Later starts take
    // voices from the oldest instances, which works because all priorities are equal and no cue
    // has the keep flag.
    Harness h(24);
    ASSERT_EQ(h.setupResult, MSND_OK);
    z64test::SoundBank bank;
    // Cue 0 goes in turn, cues 1 and 2 avoid repeats over three and two choices, cue 3 uses mode 3
    // and cue 4 draws freely. The calls below refer to these positions.
    bank.cues = {variationCue(2, 3), variationCue(1, 3), variationCue(1, 2), variationCue(3, 3),
                 variationCue(0, 3)};
    HeldBank held(bank);
    const SSeBankPair pair = held.pair();
    ASSERT_EQ(h.engine.registerBank(0, 0, &pair), MSND_OK);
    const SSeBankSlot& slot = h.engine.group(0)->slots[0];

    // In turn from a fresh bank.
    EXPECT_EQ(choicesMade(h, 0, 4), (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(slot.lastChoice[0], 0);

    // No repeat: the first is drawn, then never the previous one.
    std::vector<int> expected;
    const std::vector<int> noRepeat = choicesMade(h, 1, 20, &expected, 3);
    ASSERT_EQ(noRepeat.size(), 20u);
    // Only the first draw can be compared with the generator, because there is no previous choice
    // to avoid yet. From the second start on, the mode may answer something other than the plain
    // draw.
    EXPECT_EQ(noRepeat[0], expected[0]);
    for (std::size_t i = 1; i < noRepeat.size(); ++i) EXPECT_NE(noRepeat[i], noRepeat[i - 1]) << i;
    const std::vector<int> two = choicesMade(h, 2, 6);
    ASSERT_EQ(two.size(), 6u);
    // With two choices, avoiding the previous one leaves a single candidate, so the answers must
    // alternate: after 0 comes 1, after 1 comes 0.
    for (std::size_t i = 1; i < two.size(); ++i) EXPECT_EQ(two[i], 1 - two[i - 1]) << i;

    EXPECT_EQ(choicesMade(h, 3, 4), (std::vector<int>{0, 0, 0, 0}));

    // Random: the generator's integer over the three choices.
    expected.clear();
    // The second argument is bound by reference and read only after choicesMade has filled it, so
    // clearing the vector first and comparing in the same statement works.
    EXPECT_EQ(choicesMade(h, 4, 8, &expected, 3), expected);
}

TEST(SeEngineSelection, ChoiceCountRules) {
    Harness h(8);
    ASSERT_EQ(h.setupResult, MSND_OK);
    z64test::SoundBank bank;
    // Choice count 3 but entries for choices 0 and 1 only.
    z64test::SoundBankCue gap = variationCue(2, 2);
    gap.choiceCount = 3;
    // Choice count 0: the choice names one entry (of three).
    z64test::SoundBankCue single = variationCue(2, 1);
    single.choiceCount = 0;
    single.entries.push_back(constantWave(4800, true));
    single.entries.push_back(constantWave(4800, true));
    // Variation with a choice count of 1: every entry plays.
    z64test::SoundBankCue all = variationCue(2, 1);
    all.entries.push_back(constantWave(4800, true));
    z64test::SoundBankCue none;
    none.entries.clear();
    bank.cues = {gap, single, all, none};
    HeldBank held(bank);
    const SSeBankPair pair = held.pair();
    ASSERT_EQ(h.engine.registerBank(0, 0, &pair), MSND_OK);
    const SSeBankSlot& slot = h.engine.group(0)->slots[0];

    EXPECT_EQ(h.engine.start(request(0, 0), false), MSND_OK);
    EXPECT_EQ(h.engine.start(request(1, 0), false), MSND_OK);
    const std::uint32_t before = h.engine.activeInstances();
    // The third start in turn reaches choice 2, which has no entries, so no voice can be made. The
    // start fails and leaves no instance behind, but the choice has already been recorded, as
    // lastChoice shows.
    EXPECT_EQ(h.engine.start(request(2, 0), false), MSND_E_PLATFORM);
    EXPECT_EQ(slot.lastChoice[0], 2);
    EXPECT_EQ(h.engine.activeInstances(), before);

    // With a choice count of 0 the turn runs over the entries themselves: three entries give 0, 1,
    // 2 and then 0 again, each time with one voice.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(h.engine.start(request(3, 1), false), MSND_OK);
        EXPECT_EQ(slot.lastChoice[1], i % 3);
        ASSERT_NE(h.engine.activeList().tail, nullptr);
        EXPECT_EQ(voicesOf(h.engine.activeList().tail), 1u);
    }
    ASSERT_EQ(h.engine.start(request(4, 2), false), MSND_OK);
    // A choice count of 1 leaves nothing to select, so both entries sound together and lastChoice
    // keeps its 255.
    EXPECT_EQ(voicesOf(h.engine.activeList().tail), 2u);
    EXPECT_EQ(slot.lastChoice[2], 255);

    // A cue without entries is an invalid argument, unlike the choice without entries above, which
    // is a MSND_E_PLATFORM failure.
    EXPECT_EQ(h.engine.start(request(5, 3), false), MSND_E_INVALID_ARG);        // no entries
    EXPECT_EQ(h.engine.start(request(5, 4), false), MSND_E_INVALID_ARG);        // no cue
    EXPECT_EQ(h.engine.start(request(5, 0, 0, 1), false), MSND_E_INVALID_ARG);  // empty slot
    EXPECT_EQ(h.engine.start(request(5, 0, 2, 0), false), MSND_E_INVALID_ARG);
}

TEST(SeEngineSelection, CuesFrom128HaveNoLastChoice) {
    Harness h(16);
    ASSERT_EQ(h.setupResult, MSND_OK);
    z64test::SoundBank bank;
    z64test::SoundBankCue filler;
    filler.entries.push_back(constantWave(480));
    // The 128 fillers push the two variation cues to indices 128 and 129, just past the cues for
    // which a slot remembers a last choice.
    bank.cues.assign(128, filler);
    bank.cues.push_back(variationCue(1, 2));  // 128: no repeat
    bank.cues.push_back(variationCue(2, 3));  // 129: in turn
    HeldBank held(bank);
    const SSeBankPair pair = held.pair();
    ASSERT_EQ(h.engine.registerBank(0, 0, &pair), MSND_OK);
    const SSeBankSlot& slot = h.engine.group(0)->slots[0];

    // Without a remembered choice, each start in turn begins again at 0. The same cue below index
    // 128 would give 0, 1, 2, 0.
    EXPECT_EQ(choicesMade(h, 129, 4), (std::vector<int>{0, 0, 0, 0}));
    std::vector<int> expected;
    const std::vector<int> drawn = choicesMade(h, 128, 12, &expected, 2);
    EXPECT_EQ(drawn, expected);
    // Setup seeds the generator with a fixed value, so these twelve draws are the same on each run
    // and finding a repeat among them does not depend on luck.
    bool repeated = false;
    for (std::size_t i = 1; i < drawn.size(); ++i) repeated |= drawn[i] == drawn[i - 1];
    EXPECT_TRUE(repeated);  // drawn freely, so the previous choice comes again
    for (std::uint8_t c : slot.lastChoice) EXPECT_EQ(c, 255);
}

TEST(SeEngineLimits, InstanceLimitRestartsOrKeeps) {
    Harness h(8);
    ASSERT_EQ(h.setupResult, MSND_OK);
    z64test::SoundBank bank;
    z64test::SoundBankCue restart = loopingCue();
    // A limit of 1 makes the second start mark the first instance for stopping. Both then exist
    // until the 100 ms fade ends: after 2 passes (20 ms) there are still two, after 16 (160 ms)
    // only the newer one.
    restart.instanceLimit = 1;
    restart.fadeOutTime = 100;
    z64test::SoundBankCue keep = loopingCue(0, SE_CUE_KEEP);
    keep.instanceLimit = 1;
    bank.cues = {restart, keep};
    HeldBank held(bank);
    const SSeBankPair pair = held.pair();
    ASSERT_EQ(h.engine.registerBank(0, 0, &pair), MSND_OK);

    ASSERT_EQ(h.engine.start(request(1, 0), false), MSND_OK);
    h.pass(3);
    ASSERT_EQ(h.engine.start(request(2, 0), false), MSND_OK);
    std::vector<const CSeCueInstance*> a = actives(h.engine);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_TRUE(stopping(a[0]));
    EXPECT_EQ(a[0]->fadeOut, 100u);  // its own fade-out time
    EXPECT_FALSE(stopping(a[1]));
    h.pass(2);
    EXPECT_EQ(h.engine.activeInstances(), 2u);  // still fading
    h.pass(14);
    a = actives(h.engine);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0]->handleIndex, 2u);

    ASSERT_EQ(h.engine.start(request(3, 1), false), MSND_OK);
    // A start given up for a limit also returns MSND_OK. Whether something was started can be seen
    // only from the active list, which still ends with handle 3.
    ASSERT_EQ(h.engine.start(request(4, 1), false), MSND_OK);  // given up
    a = actives(h.engine);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1]->handleIndex, 3u);
    EXPECT_FALSE(stopping(a[1]));
}

TEST(SeEngineLimits, FamilyLimitStopsTheOlderMembers) {
    Harness h(8);
    ASSERT_EQ(h.setupResult, MSND_OK);
    z64test::SoundBank bank;
    z64test::SoundBankCue member = loopingCue();
    member.family = 7;
    member.familyLimit = 2;
    z64test::SoundBankCue other = member;
    other.family = 8;
    bank.cues = {member, member, member, other};
    HeldBank held(bank);
    const SSeBankPair pair = held.pair();
    ASSERT_EQ(h.engine.registerBank(0, 0, &pair), MSND_OK);

    ASSERT_EQ(h.engine.start(request(0, 0), false), MSND_OK);
    ASSERT_EQ(h.engine.start(request(1, 3), false), MSND_OK);
    ASSERT_EQ(h.engine.start(request(2, 1), false), MSND_OK);
    for (const CSeCueInstance* i : actives(h.engine)) EXPECT_FALSE(stopping(i));
    // The family limit of 2 marks the second newest member and any older one. Counting back from
    // here, cue 1 is first and cue 0 second, so cue 0 is marked. Two members then remain unmarked,
    // the new one included; cue 3 belongs to family 8 and is not counted.
    ASSERT_EQ(h.engine.start(request(3, 2), false), MSND_OK);
    const std::vector<const CSeCueInstance*> a = actives(h.engine);
    ASSERT_EQ(a.size(), 4u);
    EXPECT_TRUE(stopping(a[0]));   // cue 0, the oldest of the family
    EXPECT_FALSE(stopping(a[1]));  // the other family
    EXPECT_FALSE(stopping(a[2]));
    EXPECT_FALSE(stopping(a[3]));
}

TEST(SeEngineLimits, GroupLimitGivesWayToEqualPriorityButKeepNeedsOneMore) {
    Harness h(8);
    ASSERT_EQ(h.setupResult, MSND_OK);
    z64test::SoundBank bank;
    bank.cues = {loopingCue(10), loopingCue(10), loopingCue(10, SE_CUE_KEEP),
                 loopingCue(11, SE_CUE_KEEP)};
    HeldBank held(bank);
    const SSeBankPair pair = held.pair();
    ASSERT_EQ(h.engine.registerBank(0, 0, &pair), MSND_OK);
    // The fields are priority, voice limit and volume. Only the limit is taken, because the call
    // below passes no other flag.
    const SSeGroupParams limit{0, 1, 1.0f};
    ASSERT_EQ(h.engine.setGroupParams(0, limit, SE_GROUP_VOICE_LIMIT), MSND_OK);

    ASSERT_EQ(h.engine.start(request(0, 0), false), MSND_OK);
    h.pass();
    EXPECT_EQ(h.engine.group(0)->activeCount, 1);
    // The group is full with priority 10. A keep cue must be at least one higher to displace
    // something, so at 10 it gives way and the call still answers MSND_OK.
    ASSERT_EQ(h.engine.start(request(1, 2), false), MSND_OK);  // keep at equal priority
    std::vector<const CSeCueInstance*> a = actives(h.engine);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0]->handleIndex, 0u);

    // A group limit releases its victim within the start, unlike the instance limit, which only
    // marks it for a fade. That is why one instance is left and 7 of 8 voices are free before any
    // update.
    ASSERT_EQ(h.engine.start(request(2, 1), false), MSND_OK);  // equal priority takes over
    a = actives(h.engine);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0]->handleIndex, 2u);
    EXPECT_EQ(h.engine.freeVoices(), 7u);  // the old one's voice came back at once
    EXPECT_EQ(h.engine.group(0)->activeCount, 1);

    ASSERT_EQ(h.engine.start(request(3, 3), false), MSND_OK);  // keep, one higher
    a = actives(h.engine);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0]->handleIndex, 3u);

    // Another group: the lowest priority goes, the oldest of equals first.
    ASSERT_EQ(h.engine.registerBank(1, 0, &pair), MSND_OK);
    ASSERT_EQ(h.engine.setGroupParams(1, SSeGroupParams{0, 3, 1.0f}, SE_GROUP_VOICE_LIMIT),
              MSND_OK);
    ASSERT_EQ(h.engine.start(request(10, 3, 1), false), MSND_OK);  // priority 11
    ASSERT_EQ(h.engine.start(request(11, 0, 1), false), MSND_OK);
    ASSERT_EQ(h.engine.start(request(12, 1, 1), false), MSND_OK);
    h.pass();
    EXPECT_EQ(h.engine.group(1)->activeCount, 3);
    // The group is at its limit of 3 with priorities 11, 10 and 10, and the new start has 10. The
    // lowest priority is 10 and handle 11 is the older of the two that have it, so it goes. Handle
    // 3 belongs to group 0 and is not affected.
    ASSERT_EQ(h.engine.start(request(13, 0, 1), false), MSND_OK);
    std::vector<std::uint32_t> handles;
    for (const CSeCueInstance* i : actives(h.engine)) handles.push_back(i->handleIndex);
    EXPECT_EQ(handles, (std::vector<std::uint32_t>{3, 10, 12, 13}));
    EXPECT_EQ(h.engine.group(1)->activeCount, 3);
}

TEST(SeEngineLimits, GroupParamsAndTheSumOfPriorities) {
    Harness h(4);
    ASSERT_EQ(h.setupResult, MSND_OK);
    const struct {
        std::uint32_t group;
        SSeGroupParams params;
        std::uint32_t flags;
    } refused[] = {
        {2, {0, 0, 1.0f}, SE_GROUP_VOLUME},      {0, {101, 0, 1.0f}, SE_GROUP_PRIORITY},
        {0, {0, 5, 1.0f}, SE_GROUP_VOICE_LIMIT}, {0, {0, 0, 1.5f}, SE_GROUP_VOLUME},
        {0, {0, 0, -0.5f}, SE_GROUP_VOLUME},     {0, {0, 0, std::nanf("")}, SE_GROUP_VOLUME},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(h.engine.setGroupParams(r.group, r.params, r.flags), MSND_E_INVALID_ARG);
    }
    // Only the flagged fields change.
    ASSERT_EQ(h.engine.setGroupParams(0, SSeGroupParams{40, 4, 0.5f},
                                      SE_GROUP_PRIORITY | SE_GROUP_VOICE_LIMIT),
              MSND_OK);
    SSeGroupParams got{};
    ASSERT_EQ(h.engine.getGroupParams(0, &got), MSND_OK);
    EXPECT_EQ(got.priority, 40u);
    EXPECT_EQ(got.voiceLimit, 4u);
    EXPECT_EQ(got.volume, 1.0f);
    // The volume of 0.5 was passed without its flag, so it is ignored and nothing is left for the
    // next update to push to the voices. Setting the volume with its flag makes dirty 1, as the
    // update case shows.
    EXPECT_EQ(h.engine.group(0)->dirty, 0u);
    EXPECT_EQ(h.engine.getGroupParams(2, &got), MSND_E_INVALID_ARG);

    z64test::SoundBank bank;
    bank.priority = 200;
    bank.cues = {loopingCue(250)};
    HeldBank held(bank);
    const SSeBankPair pair = held.pair();
    ASSERT_EQ(h.engine.registerBank(0, 0, &pair), MSND_OK);
    ASSERT_EQ(h.engine.start(request(0, 0), false), MSND_OK);
    ASSERT_NE(h.engine.activeList().tail, nullptr);
    // Group, bank and cue priorities are added without clamping: 40 + 200 + 250 = 490. Stored in a
    // byte, the sum would wrap to 234 and could lose against priorities it should beat.
    EXPECT_EQ(h.engine.activeList().tail->priority, 490);  // past a byte
}

TEST(SeEngineLimits, VoicesHeldByHigherPrioritiesRefuseAndStopNothing) {
    Harness h(2);
    ASSERT_EQ(h.setupResult, MSND_OK);
    z64test::SoundBank bank;
    bank.cues = {loopingCue(50), loopingCue(10), loopingCue(50, SE_CUE_KEEP), loopingCue(50)};
    HeldBank held(bank);
    const SSeBankPair pair = held.pair();
    ASSERT_EQ(h.engine.registerBank(0, 0, &pair), MSND_OK);

    ASSERT_EQ(h.engine.start(request(0, 0), false), MSND_OK);
    ASSERT_EQ(h.engine.start(request(1, 0), false), MSND_OK);
    h.pass(2);
    ASSERT_EQ(h.engine.freeVoices(), 0u);
    const std::vector<const CSeCueInstance*> before = actives(h.engine);
    // Running out of voices is an error, where a group limit would have answered MSND_OK. The
    // refusal must come before anything is stopped, so the list, its order and the platform voices
    // are compared with what they were.
    EXPECT_EQ(h.engine.start(request(2, 1), false), MSND_E_PLATFORM);
    EXPECT_EQ(h.engine.start(request(3, 2), false), MSND_E_PLATFORM);  // keep needs one more
    EXPECT_EQ(actives(h.engine), before);
    for (const CSeCueInstance* i : before) EXPECT_FALSE(stopping(i));
    EXPECT_EQ(h.sourceVoices(), 2u);

    // An equal priority without the keep flag steals the oldest.
    ASSERT_EQ(h.engine.start(request(4, 3), false), MSND_OK);
    const std::vector<const CSeCueInstance*> after = actives(h.engine);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0]->handleIndex, 1u);
    EXPECT_EQ(after[1]->handleIndex, 4u);
}

TEST(SeEngineBanks, ReplacingABankStopsItsSoundsFirst) {
    Harness h(8);
    ASSERT_EQ(h.setupResult, MSND_OK);
    z64test::SoundBank first;
    first.cues = {loopingCue(), loopingCue()};
    z64test::SoundBank second;
    second.cues = {loopingCue()};
    HeldBank a(first), b(second);
    const SSeBankPair pairA = a.pair(), pairB = b.pair();
    ASSERT_EQ(h.engine.registerBank(0, 0, &pairA), MSND_OK);
    ASSERT_EQ(h.engine.registerBank(0, 1, &pairA), MSND_OK);
    const std::size_t baseline = h.sourceVoices();

    ASSERT_EQ(h.engine.start(request(0, 0), false), MSND_OK);
    ASSERT_EQ(h.engine.start(request(1, 1), false), MSND_OK);
    // The same payload is registered in both slots, and this sound plays from slot 1. It must
    // survive the replacement of slot 0, so sounds are matched by slot and not by bank memory.
    ASSERT_EQ(h.engine.start(request(2, 0, 0, 1), false), MSND_OK);
    h.pass(3);
    ASSERT_EQ(h.sourceVoices(), baseline + 3);

    // No pass is rendered meanwhile: the wait for the next pass ends at its 100 ms bound.
    ASSERT_EQ(h.engine.registerBank(0, 0, &pairB), MSND_OK);
    const std::vector<const CSeCueInstance*> left = actives(h.engine);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->bank, 1);
    EXPECT_EQ(h.sourceVoices(), baseline + 1);
    EXPECT_EQ(h.engine.freeVoices(), 7u);
    SSeBankPair now{};
    ASSERT_EQ(h.engine.getBank(0, 0, &now), MSND_OK);
    EXPECT_EQ(now.header, pairB.header);

    ASSERT_EQ(h.engine.start(request(3, 0), false), MSND_OK);
    h.pass(2);
    EXPECT_EQ(h.engine.activeInstances(), 2u);
    // The new bank has a single cue, so cue 1, legal under the old bank, is now out of range.
    EXPECT_EQ(h.engine.start(request(4, 1), false), MSND_E_INVALID_ARG);  // the old bank's cue

    ASSERT_EQ(h.engine.unregisterBank(0, 1), MSND_OK);
    EXPECT_EQ(h.engine.activeInstances(), 1u);
    EXPECT_EQ(h.engine.start(request(5, 0, 0, 1), false), MSND_E_INVALID_ARG);

    // Shutdown destroys the platform voices of what still plays.
    ASSERT_EQ(h.sourceVoices(), baseline + 1);
    h.engine.shutdown();
    EXPECT_EQ(h.sourceVoices(), baseline);
    EXPECT_EQ(h.engine.activeInstances(), 0u);
    // Shutdown also clears the counts. The harness's destructor calls it a second time, so it must
    // accept an engine that is already shut down.
    EXPECT_EQ(h.engine.voiceCount(), 0u);
}

TEST(SeEngineMaster, FaderRunsOnThePassClock) {
    Harness h(4);
    ASSERT_EQ(h.setupResult, MSND_OK);
    z64test::SoundBank bank;
    bank.cues = {loopingCue()};
    HeldBank held(bank);
    const SSeBankPair pair = held.pair();
    ASSERT_EQ(h.engine.registerBank(0, 0, &pair), MSND_OK);
    ASSERT_EQ(h.engine.start(request(0, 0), false), MSND_OK);
    h.pass(2);

    const float bad[] = {-0.01f, 1.01f, std::numeric_limits<float>::quiet_NaN()};
    for (float v : bad) EXPECT_EQ(h.engine.setMasterVolume(v, 0), MSND_E_INVALID_ARG);
    EXPECT_EQ(h.engine.setMasterVolume(0.5f, 30001), MSND_E_INVALID_ARG);
    EXPECT_EQ(h.engine.getMasterVolume(), 1.0f);

    ASSERT_EQ(h.engine.setMasterVolume(0.2f, 100), MSND_OK);
    // Setting a volume with a fade leaves the current value alone. The fade's clock starts at the
    // next update, so time spent between the call and that update is not counted.
    EXPECT_EQ(h.engine.getMasterVolume(), 1.0f);
    h.engine.update();  // takes the start time
    EXPECT_EQ(h.engine.getMasterVolume(), 1.0f);
    for (int pass = 1; pass <= 12; ++pass) {
        h.rig.render(1);
        h.engine.update();
        const float elapsed = static_cast<float>(std::min(pass, 10) * 10);
        // After one pass the value is 1 - 0.8 x 10 / 100 = 0.92, after five 0.6. From the tenth on
        // it must be the target itself, not the formula's result, which may be off by rounding.
        // The comparison is exact, so the order of operations in this expression matters.
        const float want = pass >= 10 ? 0.2f : 1.0f + (0.2f - 1.0f) * elapsed / 100.0f;
        EXPECT_EQ(h.engine.getMasterVolume(), want) << pass;
        // Group 1 plays nothing and still receives the master factor, so a sound started there
        // later begins at the right level.
        EXPECT_EQ(h.engine.group(1)->masterFactor, want) << pass;
        ASSERT_NE(h.engine.activeList().head, nullptr);
        EXPECT_EQ(h.engine.activeList().head->groupFactor, want) << pass;
    }

    // A fade of 0, or to the current value, sets it at once.
    ASSERT_EQ(h.engine.setMasterVolume(0.2f, 500), MSND_OK);
    EXPECT_EQ(h.engine.getMasterVolume(), 0.2f);
    ASSERT_EQ(h.engine.setMasterVolume(0.7f, 0), MSND_OK);
    EXPECT_EQ(h.engine.getMasterVolume(), 0.7f);
    // With a fade of 0 the groups take the new factor inside the call, without waiting for an
    // update.
    EXPECT_EQ(h.engine.group(0)->masterFactor, 0.7f);
}

TEST(SeEngineMaster, MuteSetsEveryVoiceAtOnce) {
    Harness h(4);
    ASSERT_EQ(h.setupResult, MSND_OK);
    z64test::SoundBank bank;
    bank.cues = {loopingCue(), loopingCue()};
    HeldBank held(bank);
    const SSeBankPair pair = held.pair();
    ASSERT_EQ(h.engine.registerBank(0, 0, &pair), MSND_OK);
    ASSERT_EQ(h.engine.registerBank(1, 0, &pair), MSND_OK);
    ASSERT_EQ(h.engine.start(request(0, 0), false), MSND_OK);
    ASSERT_EQ(h.engine.start(request(1, 1, 1, 0), false), MSND_OK);
    h.pass(3);

    auto sourceVolumes = [&] {
        std::vector<float> out;
        // Volumes are collected in the rig's voice order. No voice is created or destroyed between
        // the calls, so position i is the same voice in each result.
        for (xaudio2::IXAudio2Voice* v : xaudio2::hooks::voices(h.rig.engine())) {
            const xaudio2::hooks::VoiceState s = xaudio2::hooks::voiceState(v);
            if (s.kind == xaudio2::hooks::VoiceKind::Source) out.push_back(s.volume);
        }
        return out;
    };
    const std::vector<float> playing = sourceVolumes();
    ASSERT_EQ(playing.size(), 2u);
    for (float v : playing) EXPECT_GT(v, 0.0f);

    h.engine.setMute(true);  // no update, no pass
    for (float v : sourceVolumes()) EXPECT_EQ(v, 0.0f);
    for (std::uint32_t g = 0; g < 2; ++g) {
        EXPECT_EQ(h.engine.group(g)->masterFactor, 0.0f);
        // Mute pushes the zero to the voices itself, so no group is left dirty for the next
        // update.
        EXPECT_EQ(h.engine.group(g)->dirty, 0u);
    }
    // The fader runs on under mute without reaching the voices.
    ASSERT_EQ(h.engine.setMasterVolume(0.5f, 0), MSND_OK);
    h.pass(2);
    for (float v : sourceVolumes()) EXPECT_EQ(v, 0.0f);

    h.engine.setMute(false);
    const std::vector<float> back = sourceVolumes();
    ASSERT_EQ(back.size(), 2u);
    // The volume set under mute takes effect on release: the master went from 1 to 0.5, so each
    // voice returns at half its earlier level.
    for (std::size_t i = 0; i < back.size(); ++i) EXPECT_FLOAT_EQ(back[i], playing[i] * 0.5f);
}

TEST(SeEngineUpdate, OneCommittedOperationSetPerUpdate) {
    Harness h(4);
    ASSERT_EQ(h.setupResult, MSND_OK);
    z64test::SoundBank bank;
    bank.cues = {loopingCue()};
    HeldBank held(bank);
    const SSeBankPair pair = held.pair();
    ASSERT_EQ(h.engine.registerBank(0, 0, &pair), MSND_OK);
    ASSERT_EQ(h.engine.start(request(0, 0), false), MSND_OK);
    ASSERT_EQ(h.engine.start(request(1, 0), false), MSND_OK);
    h.pass(3);

    std::vector<xaudio2::IXAudio2Voice*> sources;
    std::vector<float> before;
    for (xaudio2::IXAudio2Voice* v : xaudio2::hooks::voices(h.rig.engine())) {
        const xaudio2::hooks::VoiceState s = xaudio2::hooks::voiceState(v);
        if (s.kind != xaudio2::hooks::VoiceKind::Source) continue;
        sources.push_back(v);
        before.push_back(s.volume);
    }
    ASSERT_EQ(sources.size(), 2u);

    ASSERT_EQ(h.engine.setGroupParams(0, SSeGroupParams{0, 0, 0.25f}, SE_GROUP_VOLUME), MSND_OK);
    EXPECT_EQ(h.engine.group(0)->dirty, 1u);
    const std::uint32_t set0 = h.rig.core()->newOperationSet();
    ASSERT_EQ(h.engine.update(), MSND_OK);
    // Each call draws one number from the device's counter. If set0 is 10, the update takes 11 and
    // this call gets 12, a difference of 2. A second set drawn inside the update would make it 3.
    const std::uint32_t set1 = h.rig.core()->newOperationSet();
    EXPECT_EQ(set1 - set0, 2u);  // the update drew exactly one set
    EXPECT_EQ(h.engine.group(0)->dirty, 0u);
    // Committed by the update itself: read back before any pass.
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // XAudio2 holds changes made under an operation set back until that set is committed.
        // Reading the new volume here, with no pass rendered, shows that update commits its own
        // set.
        EXPECT_FLOAT_EQ(xaudio2::hooks::voiceState(sources[i]).volume, before[i] * 0.25f);
    }
}

TEST(SeEngineRequests, ChangesAndStopsReachOnlyTheirKeyAndHandle) {
    Harness h(8);
    ASSERT_EQ(h.setupResult, MSND_OK);
    z64test::SoundBank bank;
    z64test::SoundBankCue cue = loopingCue();
    cue.fadeOutTime = 40;
    bank.cues = {cue};
    HeldBank held(bank);
    const SSeBankPair pair = held.pair();
    ASSERT_EQ(h.engine.registerBank(0, 0, &pair), MSND_OK);
    SSeRequest r1 = request(1, 0), r2 = request(2, 0);
    ASSERT_EQ(h.engine.start(r1, false), MSND_OK);
    ASSERT_EQ(h.engine.start(r2, false), MSND_OK);
    r1.position = SVector4{1.0f, 2.0f, 3.0f, 1.0f};
    r1.flags = SE_PLAY_DISTANCES;
    r1.minDistance = 3.0f;
    r1.maxDistance = 30.0f;
    // One handle can own several instances. After this start a[0] and a[2] belong to handle 1,
    // a[1] to handle 2, and a change or stop for handle 1 reaches both of its instances.
    ASSERT_EQ(h.engine.start(r1, true), MSND_OK);  // 3D, same handle index
    h.pass(2);
    std::vector<const CSeCueInstance*> a = actives(h.engine);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[2]->emitter.position.z, 3.0f);
    EXPECT_EQ(a[2]->emitter.minDistance, 3.0f);
    EXPECT_EQ(a[2]->emitter.maxDistance, 30.0f);
    EXPECT_EQ(a[2]->emitter.scaledRadii, 0);

    std::uint8_t live[4] = {};
    // The array is indexed by handle, not by instance, so the two instances of handle 1 set the
    // same byte. Entries are only set to 1, so the caller has to clear the array first.
    h.engine.markLiveHandles(live, 4);
    EXPECT_EQ(live[0], 0);
    EXPECT_EQ(live[1], 1);
    EXPECT_EQ(live[2], 1);
    EXPECT_EQ(live[3], 0);
    std::uint8_t one[1] = {};
    h.engine.markLiveHandles(one, 1);  // indices past the scratch are left out
    EXPECT_EQ(one[0], 0);

    SSeRequest change = r1;
    change.volume = 0.5f;
    change.pitch = 0.25f;
    change.minDistance = 5.0f;
    change.maxDistance = 50.0f;
    change.position = SVector4{4.0f, 0.0f, 0.0f, 1.0f};
    // The bits choose what is copied, so the request's new pitch and position are ignored here.
    // Distances are taken only as a pair: the minimum alone could otherwise end up beyond the old
    // maximum. The call sets pending bits on the instances for their next update.
    h.engine.applyChanges(change, REQ_VOLUME | REQ_MIN_DISTANCE | REQ_PAUSE);
    EXPECT_EQ(a[0]->volume, 0.5f);
    EXPECT_NE(a[0]->pending & INST_VOLUME, 0);
    EXPECT_EQ(a[0]->pending & INST_PITCH, 0);
    EXPECT_EQ(a[0]->pitch, 0.0f);
    EXPECT_NE(a[0]->pending & INST_PAUSE, 0);
    EXPECT_EQ(a[1]->volume, 1.0f);  // another handle
    EXPECT_EQ(a[1]->pending & (INST_VOLUME | INST_PAUSE), 0);
    EXPECT_EQ(a[2]->emitter.minDistance, 3.0f);  // one distance bit alone copies nothing
    h.engine.applyChanges(change, REQ_MIN_DISTANCE | REQ_MAX_DISTANCE | REQ_POSITION | REQ_RESUME);
    EXPECT_EQ(a[2]->emitter.minDistance, 5.0f);
    EXPECT_EQ(a[2]->emitter.maxDistance, 50.0f);
    EXPECT_EQ(a[2]->emitter.position.x, 4.0f);
    // Resume cancels a pause that has not been carried out yet, so the two bits are not left
    // pending together.
    EXPECT_NE(a[2]->pending & INST_RESUME, 0);
    EXPECT_EQ(a[2]->pending & INST_PAUSE, 0);
    SSeRequest otherNote = change;
    // The note is part of the match along with the handle and the cue, so a request that differs
    // only in its note changes and stops nothing.
    otherNote.note = 61;
    otherNote.volume = 0.1f;
    h.engine.applyChanges(otherNote, REQ_VOLUME);
    EXPECT_EQ(a[0]->volume, 0.5f);

    h.engine.stop(otherNote, SE_STOP_NOW, 0);
    for (const CSeCueInstance* i : a) EXPECT_FALSE(stopping(i));
    // SE_STOP_FADE takes the caller's time, mode 0 the cue's own 40 ms and ignores the 999 passed,
    // and SE_STOP_NOW sets 0. The last stop below shows that an instance already marked can still
    // have its fade shortened, here from 250 to 0.
    h.engine.stop(r2, SE_STOP_FADE, 250);
    EXPECT_TRUE(stopping(a[1]));
    EXPECT_EQ(a[1]->fadeOut, 250u);
    h.engine.stop(r1, 0, 999);
    EXPECT_TRUE(stopping(a[0]));
    EXPECT_EQ(a[0]->fadeOut, 40u);  // the cue's own
    h.engine.stop(r2, SE_STOP_NOW, 250);
    EXPECT_EQ(a[1]->fadeOut, 0u);
    // Eight passes are 80 ms, past the longest fade still running (40 ms). The 3D instance goes as
    // well, having been stopped through handle 1, so all 8 voices are back in the pool.
    h.pass(8);
    EXPECT_EQ(h.engine.activeInstances(), 0u);
    EXPECT_EQ(h.engine.freeVoices(), 8u);
}

}  // namespace msnd_se_engine_test
