// The sound-effect manager's life in caller memory, its worker-thread operations (set-up, banks,
// master volume, mute), the bank and cue queries, and the apply and recycling passes.
#include "sound/msnd/msnd_se_manager.h"

#include <cstring>
#include <new>

namespace msnd {

namespace {

// The object's own bytes in the block; the work area after it stays 16-aligned.
constexpr std::size_t kSeManagerObjectBytes = rules::round16(sizeof(CMsndSeManager));

using SeManagerWorkerGuard = rules::CWorkerGuard;

// Counts must be non-zero for groups and banks, and the 2D and 3D handles together must come to
// between 1 and kSeMaxHandles. One of the two pools may be empty.
bool seManagerParamsValid(const SSeManagerParams& params) {
    if (params.groupCount == 0 || params.banksPerGroup == 0) return false;
    // Each count is bounded alone before the sum is taken. Otherwise a pair such as 0xFFFFFFFF and
    // 2 would wrap to 1 and pass the test on the total.
    if (params.handles2D > kSeMaxHandles || params.handles3D > kSeMaxHandles) return false;
    const std::uint32_t handles = params.handles2D + params.handles3D;
    return handles != 0 && handles <= kSeMaxHandles;
}

// One byte per handle, rounded up to a multiple of 4 and then of 16: 5 handles give 8 and then 16
// bytes, 17 give 20 and then 32.
std::size_t seScratchBytes(std::uint32_t handles) {
    return rules::round16((static_cast<std::size_t>(handles) + 3) & ~std::size_t{3});
}

}  // namespace

// What a posted job takes and answers.
struct CMsndSeManager::SJob {
    // A job sits on the poster's stack and carries plain pointers, so it is valid only while the
    // posting method waits in runOnSoundThread. Each operation fills just the fields that its own
    // job reads.
    CMsndSeManager* manager;
    const SSeManagerParams* params = nullptr;
    void* work = nullptr;
    std::uint32_t group = 0;
    std::uint32_t bank = 0;
    const SSeBankPair* pair = nullptr;
    float volume = 0.0f;
    std::uint32_t fade = 0;
    // Shared by two operations: finalize passes keepRegistration here, setMute passes the wanted
    // mute state.
    bool flag = false;
    // Starts as MSND_OK. finalizeJob and muteJob leave it alone, and their callers return MSND_OK
    // without reading it.
    std::int32_t result = MSND_OK;
};

// ---------------------------------------------------------------------------------------------
// Creation

std::size_t CMsndSeManager::getWorkSize(const SSeManagerParams* params) {
    // The work area holds the engine's part, then the handle records, then the scratch bytes.
    // initializeJob carves it in the same order with the same sizes, so a change to one needs the
    // same change in the other.
    if (params == nullptr) return 0;
    // Widened before adding, because the parameters have not been validated when a caller asks for
    // the size.
    const std::size_t handles = static_cast<std::size_t>(params->handles2D) + params->handles3D;
    return impl::se::CSeEngine::getWorkSize(*params) + handles * sizeof(impl::se::SSeHandle) +
           seScratchBytes(
               static_cast<std::uint32_t>(handles > 0xFFFFFFFFu ? 0xFFFFFFFFu : handles));
}

std::size_t CMsndSeManager::getCreateSize(const SSeManagerParams* params) {
    if (params == nullptr) return 0;
    return kSeManagerObjectBytes + getWorkSize(params);
}

// Builds the manager at the start of the caller's block and hands the rest to initialize as the
// work area. The block must be 16-aligned and at least getCreateSize bytes, and it stays the
// caller's property on success and on failure. After any failure past the null test on out, *out
// is null.
std::int32_t CMsndSeManager::create(CMsndSeManager** out, CMsndDeviceCore* device,
                                    const SSeManagerParams* params, void* memory,
                                    std::size_t memorySize) {
    if (out == nullptr) return MSND_E_INVALID_ARG;
    *out = nullptr;
    if (device == nullptr || memory == nullptr || params == nullptr) return MSND_E_INVALID_ARG;
    if (memorySize < getCreateSize(params)) return MSND_E_INVALID_ARG;
    if ((reinterpret_cast<std::uintptr_t>(memory) & 15u) != 0) return MSND_E_INVALID_ARG;

    auto* manager = new (memory) CMsndSeManager(device);
    const std::int32_t result =
        manager->initialize(params, static_cast<std::uint8_t*>(memory) + kSeManagerObjectBytes);
    if (result != MSND_OK) {
        // A failed set-up goes through the same finalize and destructor as destroy, so the
        // critical sections are deleted before the caller gets its memory back.
        manager->finalize(false);
        manager->~CMsndSeManager();
        return result;
    }
    *out = manager;
    return MSND_OK;
}

void CMsndSeManager::destroy(CMsndSeManager* manager) {
    if (manager == nullptr) return;
    // finalize has to run before the destructor: it uses m_lock and posts a job that works on this
    // object. The memory itself is not released here.
    manager->finalize(false);
    manager->~CMsndSeManager();
}

CMsndSeManager::CMsndSeManager(CMsndDeviceCore* device) : m_device(device) {
    win32::InitializeCriticalSection(&m_lock);
    win32::InitializeCriticalSection(&m_iterationLock);
}

CMsndSeManager::~CMsndSeManager() {
    win32::DeleteCriticalSection(&m_iterationLock);
    win32::DeleteCriticalSection(&m_lock);
}

// ---------------------------------------------------------------------------------------------
// Set-up and shut-down, on the worker

std::int32_t CMsndSeManager::initialize(const SSeManagerParams* params, void* work) {
    if (m_device == nullptr) return MSND_E_INVALID_ARG;
    SeManagerWorkerGuard guard(m_device, &m_lock);
    SJob job{this};
    job.params = params;
    job.work = work;
    // The job is a local and its result is read on the next line, so this relies on
    // runOnSoundThread returning only after the job has run.
    m_device->runOnSoundThread(&CMsndSeManager::initializeJob, &job);
    return job.result;
}

void CMsndSeManager::initializeJob(void* argument) {
    auto& job = *static_cast<SJob*>(argument);
    CMsndSeManager& self = *job.manager;
    if (self.ready()) {
        job.result = MSND_E_ALREADY;
        return;
    }
    if (job.params == nullptr || job.work == nullptr || !seManagerParamsValid(*job.params)) {
        job.result = MSND_E_INVALID_ARG;
        return;
    }
    // Copied because the caller's structure need only last for this call, while the manager keeps
    // the values in m_params.
    const SSeManagerParams params = *job.params;
    auto* area = static_cast<std::uint8_t*>(job.work);
    const std::int32_t setup = self.m_engine.setup(self.m_device, params, area);
    if (setup != MSND_OK) {
        job.result = setup;
        return;
    }
    // Steps over the engine's part, so the handle records start right behind it.
    area += impl::se::CSeEngine::getWorkSize(params);

    const std::uint32_t handles = params.handles2D + params.handles3D;
    auto* records = reinterpret_cast<impl::se::SSeHandle*>(area);
    self.m_free2D.clear();
    self.m_free3D.clear();
    self.m_activeList.clear();
    for (std::uint32_t i = 0; i < handles; ++i) {
        auto* record = new (&records[i]) impl::se::SSeHandle();
        // The index is fixed for the life of the record. It names the record's scratch byte and
        // its pool: with 4 2D and 2 3D handles, 0 to 3 go to m_free2D and 4 to 5 to m_free3D.
        record->request.index = i;
        (i < params.handles2D ? self.m_free2D : self.m_free3D).pushBack(record);
    }
    self.m_scratch = area + static_cast<std::size_t>(handles) * sizeof(impl::se::SSeHandle);
    std::memset(self.m_scratch, 0, seScratchBytes(handles));

    const std::int32_t slot = self.m_device->registerSeManager(&self);
    // Registration comes last, once the engine, lists and scratch bytes are set up. A negative
    // slot is the error code itself, and the steps above are undone before it is returned.
    if (slot < 0) {
        self.m_engine.shutdown();
        self.m_free2D.clear();
        self.m_free3D.clear();
        self.m_scratch = nullptr;
        job.result = slot;
        return;
    }
    // These members are set only when every step has succeeded, so a failed set-up leaves them as
    // they were.
    self.m_params = params;
    self.m_handles = records;
    self.m_slot = slot;
    job.result = MSND_OK;
}

std::int32_t CMsndSeManager::finalize(bool keepRegistration) {
    if (m_device == nullptr) return MSND_OK;
    SeManagerWorkerGuard guard(m_device, &m_lock);
    SJob job{this};
    job.flag = keepRegistration;
    m_device->runOnSoundThread(&CMsndSeManager::finalizeJob, &job);
    return MSND_OK;
}

void CMsndSeManager::finalizeJob(void* argument) {
    auto& job = *static_cast<SJob*>(argument);
    CMsndSeManager& self = *job.manager;
    // This stands before the ready test on purpose. After finalize(true) the manager is shut down
    // but still registered, and a later finalize(false) must still be able to drop the
    // registration. Setting the slot to -1 keeps a repeated call from unregistering twice.
    if (!job.flag && self.m_slot >= 0) {
        self.m_device->unregisterSeManager(&self);
        self.m_slot = -1;
    }
    if (!self.ready()) return;
    self.m_engine.shutdown();
    self.m_free2D.clear();
    self.m_free3D.clear();
    self.m_activeList.clear();
    self.m_handles = nullptr;
    self.m_scratch = nullptr;
    self.m_params = SSeManagerParams{};
    // The cursor points into the handle records that have just been given up, so it is cleared
    // too, under the lock that belongs to iteration.
    win32::EnterCriticalSection(&self.m_iterationLock);
    self.m_cursor = nullptr;
    win32::LeaveCriticalSection(&self.m_iterationLock);
}

// ---------------------------------------------------------------------------------------------
// Banks

std::int32_t CMsndSeManager::registerBank(std::uint32_t group, std::uint32_t bank,
                                          const SSeBankPair* pair) {
    // Tested ahead of the guard, which is built on the device. The ready test comes after it, so
    // that the answer holds while the lock is held.
    if (m_device == nullptr) return MSND_E_ABSENT;
    SeManagerWorkerGuard guard(m_device, &m_lock);
    if (!ready()) return MSND_E_ABSENT;
    if (group >= m_params.groupCount || bank >= m_params.banksPerGroup || pair == nullptr ||
        pair->header == nullptr || pair->data == nullptr) {
        return MSND_E_INVALID_ARG;
    }
    // A malformed bank is refused before anything changes; one without the magic still empties
    // the slot (the engine answers -11 after removing the old bank).
    if (validateBank(*pair) == MSND_E_INVALID_ARG) return MSND_E_INVALID_ARG;
    SJob job{this};
    job.group = group;
    job.bank = bank;
    job.pair = pair;
    m_device->runOnSoundThread(&CMsndSeManager::registerBankJob, &job);
    return job.result;
}

void CMsndSeManager::registerBankJob(void* argument) {
    auto& job = *static_cast<SJob*>(argument);
    CMsndSeManager& self = *job.manager;
    // Requests still waiting were made for the bank now in this slot. They are dropped before the
    // swap so that the next applyRequests pass does not carry them over to the new bank.
    self.dropPending(job.group, job.bank);
    job.result = self.m_engine.registerBank(job.group, job.bank, job.pair);
    // Runs whatever the engine answered, since the old bank may be gone even on an error. A record
    // whose only business was a dropped start is now neither starting nor live, and is freed
    // unless it is retained.
    self.recycle();
}

std::int32_t CMsndSeManager::unregisterBank(std::uint32_t group, std::uint32_t bank) {
    if (m_device == nullptr) return MSND_E_ABSENT;
    SeManagerWorkerGuard guard(m_device, &m_lock);
    if (!ready()) return MSND_E_ABSENT;
    if (group >= m_params.groupCount || bank >= m_params.banksPerGroup) return MSND_E_INVALID_ARG;
    SJob job{this};
    job.group = group;
    job.bank = bank;
    m_device->runOnSoundThread(&CMsndSeManager::unregisterBankJob, &job);
    return job.result;
}

void CMsndSeManager::unregisterBankJob(void* argument) {
    auto& job = *static_cast<SJob*>(argument);
    CMsndSeManager& self = *job.manager;
    // Same order as in registerBankJob: drop the requests, change the slot, then collect the
    // handles left without a sound.
    self.dropPending(job.group, job.bank);
    job.result = self.m_engine.unregisterBank(job.group, job.bank);
    self.recycle();
}

void CMsndSeManager::dropPending(std::uint32_t group, std::uint32_t bank) {
    for (auto* record = m_activeList.head; record != nullptr; record = record->next) {
        // Only the pending bits are cleared. The record stays on the active list with its state
        // intact, and recycle decides whether it can go.
        if (record->request.group == group && record->request.bank == bank) record->pending = 0;
    }
}

std::int32_t CMsndSeManager::getBank(std::uint32_t group, std::uint32_t bank, SSeBankPair* out) {
    if (out == nullptr) return MSND_E_INVALID_ARG;
    // The queries run on the calling thread under m_lock alone, without posting a job to the sound
    // thread.
    impl::se::CSeLockGuard guard(&m_lock);
    if (!ready()) return MSND_E_ABSENT;
    return m_engine.getBank(group, bank, out);
}

std::int32_t CMsndSeManager::getBankHeader(std::uint32_t group, std::uint32_t bank,
                                           std::uintptr_t* out) {
    if (out == nullptr) return MSND_E_INVALID_ARG;
    impl::se::CSeLockGuard guard(&m_lock);
    if (!ready()) return MSND_E_ABSENT;
    SSeBankPair pair{};
    const std::int32_t result = m_engine.getBank(group, bank, &pair);
    // The header's address is handed out as an integer, and *out is left untouched when the engine
    // reports an error.
    if (result == MSND_OK) *out = reinterpret_cast<std::uintptr_t>(pair.header);
    return result;
}

std::int32_t CMsndSeManager::getBankOutputKind(std::uint32_t group, std::uint32_t bank,
                                               std::uint8_t* out) {
    if (out == nullptr) return MSND_E_INVALID_ARG;
    impl::se::CSeLockGuard guard(&m_lock);
    if (!ready()) return MSND_E_ABSENT;
    return m_engine.getBankOutputKind(group, bank, out);
}

std::int32_t CMsndSeManager::setBankOutputKind(std::uint32_t group, std::uint32_t bank,
                                               std::uint8_t kind) {
    impl::se::CSeLockGuard guard(&m_lock);
    if (!ready()) return MSND_E_ABSENT;
    return m_engine.setBankOutputKind(group, bank, kind);
}

// ---------------------------------------------------------------------------------------------
// Cue queries

std::int32_t CMsndSeManager::getCueLength(std::uint32_t group, std::uint32_t bank,
                                          std::uint32_t cue, std::uint32_t /*unused*/,
                                          std::int32_t* out) {
    if (out == nullptr) return MSND_E_INVALID_ARG;
    impl::se::CSeLockGuard guard(&m_lock);
    if (!ready()) return MSND_E_ABSENT;
    return m_engine.getCueLength(group, bank, cue, out);
}

std::int32_t CMsndSeManager::getCueName(std::uint32_t group, std::uint32_t bank, std::uint32_t cue,
                                        std::uint32_t /*unused*/, SSeCueName* record) {
    if (record == nullptr) return MSND_E_INVALID_ARG;
    impl::se::CSeLockGuard guard(&m_lock);
    if (!ready()) return MSND_E_ABSENT;
    const char* name = nullptr;
    std::uint8_t family = 0;
    if (!m_engine.getCueName(group, bank, cue, &name, &family)) return MSND_E_INVALID_ARG;
    // The record's flags are input: they choose which fields are filled, and a field that was not
    // asked for keeps its old contents.
    if ((record->flags & SE_CUE_NAME_WANTED) != 0) {
        std::memset(record->name, 0, sizeof(record->name));
        if (name != nullptr) {
            // At most kSeCueNameChars - 1 characters are copied into the zeroed buffer, which
            // leaves a terminator behind them. A longer name is cut short here, whereas
            // getCueNameW answers with an empty one.
            const std::size_t length = ::strnlen(name, kSeCueNameChars - 1);
            std::memcpy(record->name, name, length);
        }
    }
    if ((record->flags & SE_CUE_FAMILY_WANTED) != 0) record->family = family;
    return MSND_OK;
}

std::int32_t CMsndSeManager::getCueNameW(std::uint32_t group, std::uint32_t bank, std::uint32_t cue,
                                         std::uint32_t /*unused*/, SSeCueNameW* record) {
    if (record == nullptr) return MSND_E_INVALID_ARG;
    impl::se::CSeLockGuard guard(&m_lock);
    if (!ready()) return MSND_E_ABSENT;
    const char* name = nullptr;
    std::uint8_t family = 0;
    if (!m_engine.getCueName(group, bank, cue, &name, &family)) return MSND_E_INVALID_ARG;
    if ((record->flags & SE_CUE_NAME_WANTED) != 0) {
        std::memset(record->name, 0, sizeof(record->name));
        if (name != nullptr && name[0] != '\0') {
            // A name that does not convert or does not fit stays empty.
            if (win32::MultiByteToWideChar(win32::CP_SHIFT_JIS, name, -1, record->name,
                                           static_cast<int>(kSeCueNameChars)) == 0) {
                // A failed conversion may already have written part of the text, so the buffer is
                // cleared again.
                std::memset(record->name, 0, sizeof(record->name));
            }
        }
    }
    if ((record->flags & SE_CUE_FAMILY_WANTED) != 0) record->family = family;
    return MSND_OK;
}

std::int32_t CMsndSeManager::getCueLoopFlags(std::uint32_t group, std::uint32_t bank,
                                             SSeCueState* cues, std::uint32_t count) {
    impl::se::CSeLockGuard guard(&m_lock);
    if (!ready()) return MSND_E_ABSENT;
    if (group >= m_params.groupCount || bank >= m_params.banksPerGroup) return MSND_E_INVALID_ARG;
    // A null array is accepted when count is 0, and the call then succeeds without doing anything.
    if (cues == nullptr && count != 0) return MSND_E_INVALID_ARG;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each entry carries its own cue number in and its own answer out. The call returns
        // MSND_OK whatever the single answers are.
        cues[i].answer = m_engine.getCueLoopFlag(group, bank, cues[i].cue);
    }
    return MSND_OK;
}

// ---------------------------------------------------------------------------------------------
// Groups, master volume and mute

std::int32_t CMsndSeManager::setGroupParams(std::uint32_t group, const SSeGroupParams* params,
                                            std::uint32_t flags) {
    if (params == nullptr) return MSND_E_INVALID_ARG;
    impl::se::CSeLockGuard guard(&m_lock);
    if (!ready()) return MSND_E_ABSENT;
    if (group >= m_params.groupCount) return MSND_E_INVALID_ARG;
    // Only fields selected by flags are checked, so a priority of 101 is refused with
    // SE_GROUP_PRIORITY set and ignored without it. All checks come before the engine call, so one
    // bad field means that none is changed.
    if ((flags & SE_GROUP_PRIORITY) != 0 && params->priority > 100) return MSND_E_INVALID_ARG;
    if ((flags & SE_GROUP_VOICE_LIMIT) != 0 && params->voiceLimit > m_params.voiceCount)
        return MSND_E_INVALID_ARG;
    // Written as a negated range test because comparisons with NaN are false: NaN fails the inner
    // test and is refused, where volume < 0 || volume > 1 would let it through.
    if ((flags & SE_GROUP_VOLUME) != 0 && !(params->volume >= 0.0f && params->volume <= 1.0f))
        return MSND_E_INVALID_ARG;
    return m_engine.setGroupParams(group, *params, flags);
}

std::int32_t CMsndSeManager::getGroupParams(std::uint32_t group, SSeGroupParams* out) {
    // A null out counts as success here and in getMasterVolume and getParams, unlike the bank and
    // cue queries, which refuse it.
    if (out == nullptr) return MSND_OK;
    impl::se::CSeLockGuard guard(&m_lock);
    if (!ready()) return MSND_E_ABSENT;
    return m_engine.getGroupParams(group, out);
}

std::int32_t CMsndSeManager::setMasterVolume(float volume, std::uint32_t fade) {
    // Refuses NaN as well as values outside 0 to 1. A fade of 30000 is still accepted, 30001 is
    // not.
    if (!(volume >= 0.0f && volume <= 1.0f) || fade > 30000) return MSND_E_INVALID_ARG;
    if (m_device == nullptr) return MSND_E_ABSENT;
    SeManagerWorkerGuard guard(m_device, &m_lock);
    if (!ready()) return MSND_E_ABSENT;
    SJob job{this};
    job.volume = volume;
    job.fade = fade;
    m_device->runOnSoundThread(&CMsndSeManager::masterVolumeJob, &job);
    return job.result;
}

void CMsndSeManager::masterVolumeJob(void* argument) {
    auto& job = *static_cast<SJob*>(argument);
    job.result = job.manager->m_engine.setMasterVolume(job.volume, job.fade);
}

std::int32_t CMsndSeManager::getMasterVolume(std::uint32_t* out) {
    if (out == nullptr) return MSND_OK;
    impl::se::CSeLockGuard guard(&m_lock);
    const float volume = ready() ? m_engine.getMasterVolume() : 1.0f;
    // The caller receives the float's bit pattern in an integer, not a converted number. A manager
    // that is not ready reports 1.0, which arrives as 0x3F800000.
    std::memcpy(out, &volume, sizeof(volume));
    return MSND_OK;
}

std::int32_t CMsndSeManager::setMute(bool on) {
    if (m_device == nullptr) return MSND_E_ABSENT;
    SeManagerWorkerGuard guard(m_device, &m_lock);
    if (!ready()) return MSND_E_ABSENT;
    SJob job{this};
    job.flag = on;
    m_device->runOnSoundThread(&CMsndSeManager::muteJob, &job);
    return MSND_OK;
}

void CMsndSeManager::muteJob(void* argument) {
    auto& job = *static_cast<SJob*>(argument);
    job.manager->m_engine.setMute(job.flag);
}

std::int32_t CMsndSeManager::getParams(SSeManagerParams* out) {
    if (out == nullptr) return MSND_OK;
    // There is no ready test: after finalize this hands out the default parameters that
    // finalizeJob stored.
    impl::se::CSeLockGuard guard(&m_lock);
    *out = m_params;
    return MSND_OK;
}

// ---------------------------------------------------------------------------------------------
// The device core's passes

void CMsndSeManager::applyRequests(int /*unused*/) {
    impl::se::CSeLockGuard guard(&m_lock);
    if (!ready()) return;
    using namespace impl::se;
    for (SSeHandle* record = m_activeList.head; record != nullptr; record = record->next) {
        // Counts passes for every active record, including those with nothing pending or held back
        // by a pause.
        ++record->updateCount;
        const std::uint16_t pending = record->pending;
        if (pending == 0) continue;
        // A start hands over the whole request, so changes pending beside it need no separate
        // applyChanges call. The held-back case skips the clearing below, so the start is tried
        // again on the next pass.
        if ((pending & REQ_START) != 0) {
            // A sound paused before it started waits for its resume.
            if ((pending & REQ_PAUSE) != 0) continue;
            const bool is3D = (record->state & HANDLE_3D) != 0;
            // If the engine refuses the start, HANDLE_PLAYING stays unset while pending is still
            // cleared. The next recycle then finds the record neither starting nor live and frees
            // it unless it is retained.
            if (m_engine.start(record->request, is3D) >= 0) record->state |= HANDLE_PLAYING;
        } else {
            // Changes go in ahead of a stop from the same pass, so the stop acts on a sound that
            // already has its latest settings.
            if ((pending & REQ_CHANGES) != 0) {
                m_engine.applyChanges(record->request,
                                      static_cast<std::uint16_t>(pending & REQ_CHANGES));
            }
            if ((pending & REQ_STOP) != 0) {
                m_engine.stop(record->request, record->stopMode, record->stopFade);
            }
        }
        record->pending = 0;
    }
}

void CMsndSeManager::update(int /*unused*/) {
    impl::se::CSeLockGuard guard(&m_lock);
    if (!ready()) return;
    // The engine moves on first, so handles it no longer marks as live are collected in this same
    // pass.
    m_engine.update();
    recycle();
}

// Returns finished handles to their pools. It takes no lock itself: update and the bank operations
// hold m_lock around it. The scratch bytes are rebuilt on every call, one per handle index, with 1
// meaning the engine still has a sound for it.
void CMsndSeManager::recycle() {
    using namespace impl::se;
    const std::uint32_t count = handleCount();
    std::memset(m_scratch, 0, count);
    m_engine.markLiveHandles(m_scratch, count);
    SSeHandle* record = m_activeList.head;
    while (record != nullptr) {
        // Saved first, because freeHandle moves the record to a free list and its next link then
        // no longer leads along the active list.
        SSeHandle* next = record->next;
        // A start that has not been applied yet has no sound in the engine, so without this
        // exemption a waiting or paused start would be freed before it was ever heard.
        const bool starting = (record->pending & REQ_START) != 0;
        const bool live =
            (record->state & HANDLE_PLAYING) != 0 && m_scratch[record->request.index] == 1;
        if (!starting && !live) {
            // A record with index 3, HANDLE_PLAYING set, nothing pending and m_scratch[3] at 0 has
            // finished. It loses the flag; if it is retained it stays on the active list,
            // otherwise it is freed.
            record->state = static_cast<std::uint16_t>(record->state & ~HANDLE_PLAYING);
            if ((record->state & HANDLE_RETAINED) == 0) freeHandle(record);
        }
        record = next;
    }
}

void CMsndSeManager::freeHandle(impl::se::SSeHandle* record) {
    using namespace impl::se;
    // An iteration cursor never rests on a freed record.
    if (m_cursor == record) m_cursor = record->next;
    // The identity and state are wiped, but request.index is kept, because it decides below which
    // pool the record returns to: with 4 2D handles, index 3 goes to m_free2D and index 4 to
    // m_free3D.
    record->id = 0;
    record->state = 0;
    record->pending = 0;
    record->updateCount = 0;
    // Unlinked only after the cursor has read record->next, and before the record joins its free
    // list.
    m_activeList.remove(record);
    (record->request.index < m_params.handles2D ? m_free2D : m_free3D).pushBack(record);
}

}  // namespace msnd
