// The public multi-voice stream player: its life in caller memory, the group volume, mute, voice
// information and the device core's passes.
#include "sound/msnd/msnd_in_memory_stream_player.h"

#include <cstring>
#include <new>

#include "sound/msnd/msnd_public_rules.h"

namespace msnd {

namespace {

// The object's own bytes in the block; the work area after it stays 16-aligned.
constexpr std::size_t kImspObjectBytes = rules::round16(sizeof(CMsndInMemoryStreamPlayer));

// Rounded up so that the group's memory, which follows the voice records, starts on a 16-byte
// boundary too.
std::size_t imspVoiceBytes(std::uint32_t count) {
    return rules::round16(count * sizeof(SStrVoice));
}

// The worker lock, then the player's: no device update runs meanwhile, so the streams' voices
// may be called without the update waiting on them.
using ImspWorkerGuard = rules::CWorkerGuard;

}  // namespace

// What a job on the worker takes and answers.
struct CMsndInMemoryStreamPlayer::SJob {
    // The job sits on the caller's stack and its result is read straight after runOnSoundThread,
    // so that call has to return only once the job has run.
    CMsndInMemoryStreamPlayer* player;
    const SInMemoryStreamPlayerParams* params = nullptr;
    void* work = nullptr;
    // For finalizeJob: true keeps the device registration.
    bool flag = false;
    std::int32_t result = MSND_OK;
};

// ---------------------------------------------------------------------------------------------
// Creation

std::size_t CMsndInMemoryStreamPlayer::getWorkSize(const SInMemoryStreamPlayerParams* params) {
    // The voice count is not checked here; initializeJob accepts only 1 to 4.
    if (params == nullptr) return 0;
    // The same layout as in initializeJob: voice records first, the group's memory after them. The
    // two must change together.
    return imspVoiceBytes(params->voiceCount) +
           CMsndStrGroup::getMemorySize(params->voiceCount, params->bufferSize);
}

std::size_t CMsndInMemoryStreamPlayer::getCreateSize(const SInMemoryStreamPlayerParams* params) {
    if (params == nullptr) return 0;
    return kImspObjectBytes + getWorkSize(params);
}

std::int32_t CMsndInMemoryStreamPlayer::create(CMsndInMemoryStreamPlayer** out,
                                               CMsndDeviceCore* device,
                                               const SInMemoryStreamPlayerParams* params,
                                               void* memory, std::size_t memorySize) {
    if (out == nullptr) return MSND_E_INVALID_ARG;
    *out = nullptr;
    // The out pointer is already null here, so every failure from this point leaves the caller
    // with null.
    if (device == nullptr || memory == nullptr || params == nullptr) return MSND_E_INVALID_ARG;
    if (memorySize < getCreateSize(params)) return MSND_E_INVALID_ARG;
    // The low four bits must be clear: a block at 0x1008 leaves 8 and is refused. The work area's
    // alignment rests on this.
    if ((reinterpret_cast<std::uintptr_t>(memory) & 15u) != 0) return MSND_E_INVALID_ARG;

    auto* player = new (memory) CMsndInMemoryStreamPlayer(device);
    const std::int32_t result =
        player->initialize(params, static_cast<std::uint8_t*>(memory) + kImspObjectBytes);
    // The object is taken down again, so the caller gets the block back with nothing living in it.
    // Freeing the block is the caller's business on every path.
    if (result != MSND_OK) {
        player->finalize(false);
        player->~CMsndInMemoryStreamPlayer();
        return result;
    }
    *out = player;
    return MSND_OK;
}

void CMsndInMemoryStreamPlayer::destroy(CMsndInMemoryStreamPlayer* player) {
    if (player == nullptr) return;
    // Must come before the destructor: it takes m_lock, which the destructor deletes, and it ends
    // the registration through which the device core reaches this object.
    player->finalize(false);
    player->~CMsndInMemoryStreamPlayer();
}

CMsndInMemoryStreamPlayer::CMsndInMemoryStreamPlayer(CMsndDeviceCore* device) : m_device(device) {
    win32::InitializeCriticalSection(&m_lock);
}

CMsndInMemoryStreamPlayer::~CMsndInMemoryStreamPlayer() {
    // After a finalize that tore the group down this is a second destroy of it, so the group has
    // to accept being destroyed twice.
    m_group.destroy();
    win32::DeleteCriticalSection(&m_lock);
}

// ---------------------------------------------------------------------------------------------
// Set-up and shut-down, on the worker

std::int32_t CMsndInMemoryStreamPlayer::initialize(const SInMemoryStreamPlayerParams* params,
                                                   void* work) {
    if (m_device == nullptr) return MSND_E_INVALID_ARG;
    ImspWorkerGuard guard(m_device, &m_lock);
    SJob job{this};
    job.params = params;
    job.work = work;
    // Both locks are held while the job runs on the worker. The job therefore works on the fields
    // without taking m_lock, which would block it against this thread.
    m_device->runOnSoundThread(&CMsndInMemoryStreamPlayer::initializeJob, &job);
    return job.result;
}

void CMsndInMemoryStreamPlayer::initializeJob(void* argument) {
    auto& job = *static_cast<SJob*>(argument);
    CMsndInMemoryStreamPlayer& self = *job.player;
    // A second initialize changes nothing; the running player keeps its voices and its slot.
    if (self.ready()) {
        job.result = MSND_E_ALREADY;
        return;
    }
    if (job.params == nullptr || job.work == nullptr || job.params->voiceCount == 0 ||
        job.params->voiceCount > kMaxVoices) {
        job.result = MSND_E_INVALID_ARG;
        return;
    }
    // The player keeps its own copy, so the caller's record need not outlive the call.
    const SInMemoryStreamPlayerParams params = *job.params;
    auto* area = static_cast<std::uint8_t*>(job.work);
    const std::int32_t created =
        self.m_group.create(self.m_device, params.voiceCount, params.bufferSize,
                            params.outputSelector, area + imspVoiceBytes(params.voiceCount));
    // Nothing to undo yet: no field is set and the player is not registered.
    if (created != MSND_OK) {
        job.result = created;
        return;
    }
    auto* voices = reinterpret_cast<SStrVoice*>(area);
    for (std::uint32_t i = 0; i < params.voiceCount; ++i) {
        auto* voice = new (&voices[i]) SStrVoice();
        // The index ties the record to its stream in the group: getStatus is asked by it.
        voice->index = i;
    }
    // A negative slot is an error code and goes back to the caller as it is.
    const std::int32_t slot = self.m_device->registerInMemoryStreamPlayer(&self);
    if (slot < 0) {
        self.m_group.destroy();
        job.result = slot;
        return;
    }
    self.m_params = params;
    self.m_voiceCount = params.voiceCount;
    // A non-null m_voices is what ready() tests, so the fields are set only after the group and
    // the registration have both succeeded.
    self.m_voices = voices;
    self.m_active = nullptr;
    self.m_slot = slot;
    job.result = MSND_OK;
}

std::int32_t CMsndInMemoryStreamPlayer::finalize(bool keepRegistration) {
    if (m_device == nullptr) return MSND_OK;
    ImspWorkerGuard guard(m_device, &m_lock);
    SJob job{this};
    job.flag = keepRegistration;
    m_device->runOnSoundThread(&CMsndInMemoryStreamPlayer::finalizeJob, &job);
    return MSND_OK;
}

void CMsndInMemoryStreamPlayer::finalizeJob(void* argument) {
    auto& job = *static_cast<SJob*>(argument);
    CMsndInMemoryStreamPlayer& self = *job.player;
    // Comes before the ready() check, so a registration kept by an earlier finalize can still be
    // ended later. While it is kept, the core's hooks find the player not ready and return at
    // once.
    if (!job.flag && self.m_slot >= 0) {
        self.m_device->unregisterInMemoryStreamPlayer(&self);
        self.m_slot = -1;
    }
    if (!self.ready()) return;
    // The voices are cleared while the group still exists and before m_voices is dropped.
    for (std::uint32_t i = 0; i < self.m_voiceCount; ++i) clearVoice(self.m_voices[i]);
    self.m_group.destroy();
    self.m_voices = nullptr;
    self.m_voiceCount = 0;
    self.m_active = nullptr;
    self.m_params = SInMemoryStreamPlayerParams{};
}

// ---------------------------------------------------------------------------------------------
// Group volume, mute and voice information

std::int32_t CMsndInMemoryStreamPlayer::setMasterVolume(float volume, std::uint32_t fade) {
    // Written as a negated range so that NaN is refused too: both comparisons are false for it,
    // and the negation makes the test true.
    if (!(volume >= 0.0f && volume <= 1.0f) || fade > rules::kMaxFade) return MSND_E_INVALID_ARG;
    // The player's lock is enough here, unlike in setMute, which takes the worker's as well.
    rules::CLockGuard guard(&m_lock);
    if (!ready()) return MSND_E_ABSENT;
    return m_group.setVolume(volume, fade);
}

std::int32_t CMsndInMemoryStreamPlayer::setMute(bool on) {
    // Checked before the guard, which needs the device for the worker lock.
    if (m_device == nullptr) return MSND_E_ABSENT;
    // Muting calls the voices; with the worker lock held no update waits on this player.
    ImspWorkerGuard guard(m_device, &m_lock);
    if (!ready()) return MSND_E_ABSENT;
    return m_group.setMute(on);
}

std::int32_t CMsndInMemoryStreamPlayer::fillInfo(SStrVoice* voice, SStreamVoiceInfo* info,
                                                 float* level) {
    // An unknown voice still gives defined output: the record and the level are zeroed. Both
    // callers have already refused a null info.
    if (voice == nullptr) {
        std::memset(info, 0, sizeof(*info));
        if (level != nullptr) *level = 0.0f;
        return MSND_E_INVALID_ARG;
    }
    refreshVoiceState(*voice, m_group.getStatus(voice->index, info, level));
    // Replaces the state getStatus wrote with the voice's own, which is current only after the
    // refresh above.
    info->state = voice->state;
    return MSND_OK;
}

std::int32_t CMsndInMemoryStreamPlayer::getVoiceInfo(std::uint32_t voice, SStreamVoiceInfo* info,
                                                     float* level) {
    if (info == nullptr) return MSND_E_INVALID_ARG;
    rules::CLockGuard guard(&m_lock);
    // Readiness is tested first, so a player not set up treats every index as unknown. With two
    // voices, index 2 is unknown as well.
    const bool known = ready() && voice < m_voiceCount;
    return fillInfo(known ? &m_voices[voice] : nullptr, info, level);
}

std::int32_t CMsndInMemoryStreamPlayer::getVoiceInfoByHandle(std::uint32_t handle,
                                                             SStreamVoiceInfo* info, float* level) {
    if (info == nullptr) return MSND_E_INVALID_ARG;
    rules::CLockGuard guard(&m_lock);
    return fillInfo(findVoice(handle), info, level);
}

// ---------------------------------------------------------------------------------------------
// The device core's passes

void CMsndInMemoryStreamPlayer::applyRequests(int /*unused*/) {
    rules::CLockGuard guard(&m_lock);
    if (!ready()) return;
    // Not forced: a stream whose last command is still pending keeps its voice's request for a
    // later pass instead of holding up the device's update.
    m_group.update(m_active, false);
}

void CMsndInMemoryStreamPlayer::update(int /*unused*/) {
    rules::CLockGuard guard(&m_lock);
    if (!ready()) return;
    // Posting comes before the loop, so the states read below follow the commands just posted.
    m_group.postAll(false);
    SStrVoice* voice = m_active;
    while (voice != nullptr) {
        // Taken before the voice may be unlinked, since unlinking changes the list being walked.
        SStrVoice* next = voice->next;
        refreshVoiceState(*voice, m_group.getStatus(voice->index, nullptr, nullptr));
        // An idle voice with a request still waiting stays in the list: applyRequests hands the
        // group only this list, so a voice removed early would never have its request carried out.
        if (!isVoiceActive(*voice) && voice->request.flags == 0) unlinkVoice(*voice);
        voice = next;
    }
}

}  // namespace msnd
