// The public multi-voice stream player's voices: voice choice and handles, play, and the
// per-voice operations and their mask forms, which only fill voice requests.
#include <cmath>

#include "sound/msnd/msnd_filter.h"
#include "sound/msnd/msnd_in_memory_stream_player.h"
#include "sound/msnd/msnd_public_rules.h"
#include "sound/msnd/msnd_str_file.h"

namespace msnd {

namespace {

// Shared by play and play3D and run before the lock is taken, as it reads nothing but the caller's
// record.
bool imspvPlayValid(const SStrPlayParams& play) {
    return play.fadeInTime <= rules::kMaxFade && rules::volumeValid(play.volume) &&
           rules::pitchValid(play.pitch) && rules::volumeValid(play.sendLevel) &&
           play.cutoff <= rules::kMaxCutoff;
}
bool imspvFiltersValid(std::uint32_t count, const SFilterDesc* descs) {
    // A count of 0 passes even with a null pointer and then sets nothing. Above 2 it fails at
    // once, so the array is not read.
    if (count > 2 || (count != 0 && descs == nullptr)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!isValidFilterDesc(descs[i])) return false;
    }
    return true;
}
bool imspvEmitterValid(const SStrEmitter* params, std::uint32_t flags) {
    if (params == nullptr) return false;
    // A vector is examined only when its flag is set, so a caller who changes the velocity alone
    // may leave the position unfilled.
    if ((flags & STREAM_3D_POSITION) != 0 && !rules::vectorFinite(params->position)) return false;
    if ((flags & STREAM_3D_VELOCITY) != 0 && !rules::vectorFinite(params->velocity)) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Voices

SStrVoice* CMsndInMemoryStreamPlayer::findVoice(std::uint32_t handle) {
    // A handle is the voice's index in the low 8 bits and a play number above them. Upper bits of
    // 0 are refused, or handle 0 could match voice 0 while its id is still 0.
    if (!ready() || (handle >> 8) == 0) return nullptr;
    const std::uint32_t index = handle & 0xFFu;
    // The index is checked first because it guards the array access. Comparing the whole id then
    // refuses handles of earlier plays: each new play changes the voice's id but not its index.
    if (index >= m_voiceCount || m_voices[index].id != handle) return nullptr;
    return &m_voices[index];
}

std::uint32_t CMsndInMemoryStreamPlayer::allowedVoices(std::uint32_t mask) const {
    // With 3 voices this is (1 << 3) - 1 = 7. Mask 0 then gives 7, mask 0xF4 gives 4, and mask 0x8
    // gives 0, meaning no voice. The shift needs a voice count below 32.
    const std::uint32_t all = (1u << m_voiceCount) - 1u;
    return (mask == 0 ? all : mask) & all;
}

// A voice's user byte is 1 while it is in the active list.
void CMsndInMemoryStreamPlayer::unlinkVoice(SStrVoice& voice) {
    // Lets callers unlink a voice without knowing whether it is listed.
    if (voice.user == 0) return;
    // Walks the links instead of the voices, so removing the head needs no special case: the link
    // is then m_active itself.
    for (SStrVoice** link = &m_active; *link != nullptr; link = &(*link)->next) {
        if (*link == &voice) {
            *link = voice.next;
            break;
        }
    }
    voice.next = nullptr;
    voice.user = 0;
}

// Adds at the tail, which keeps the active list in the order of starting, with the oldest play at
// m_active. chooseVoice depends on that order.
void CMsndInMemoryStreamPlayer::appendVoice(SStrVoice& voice) {
    // A voice that is taken over is still listed. Appending 1 to the list 1, 2 without this would
    // hang it behind 2 and then clear its next pointer, which drops 2 from the list.
    unlinkVoice(voice);
    SStrVoice** link = &m_active;
    while (*link != nullptr) link = &(*link)->next;
    *link = &voice;
    voice.next = nullptr;
    voice.user = 1;
}

// Called with the lock held. Picks a voice but changes nothing; the caller fills the request and
// then appends the voice.
SStrVoice* CMsndInMemoryStreamPlayer::chooseVoice(std::uint32_t mask) {
    const std::uint32_t allowed = allowedVoices(mask);
    for (std::uint32_t i = 0; i < m_voiceCount; ++i) {
        // Going up by index makes the lowest idle voice win, so with voices 0 and 2 idle and mask
        // 0 the answer is voice 0.
        if ((allowed & (1u << i)) != 0 && !isVoiceActive(m_voices[i])) return &m_voices[i];
    }
    // Every allowed voice is busy: the one started first is taken over.
    for (SStrVoice* voice = m_active; voice != nullptr; voice = voice->next) {
        // The first match from the head is the oldest allowed play. With the order 1, 2, 0 and
        // mask 0x5, voice 1 is skipped and voice 2 is taken.
        if ((allowed & (1u << voice->index)) != 0) return voice;
    }
    // Reached when the mask names no existing voice, which play and play3D report as an argument
    // error.
    return nullptr;
}

// Fills a request on the chosen voice and returns; the sound starts when a later device update
// passes the request on.
std::int32_t CMsndInMemoryStreamPlayer::play(std::uint32_t mask, CMsndStrFile* file,
                                             std::uint32_t offset,
                                             const SInMemoryStreamPlayParams* params,
                                             std::uint32_t* handle) {
    if (file == nullptr || params == nullptr || !imspvPlayValid(params->play) ||
        !rules::panValid(params->pan))
        return MSND_E_INVALID_ARG;
    rules::CLockGuard guard(&m_lock);
    // From here on a failure leaves 0 in the handle, which findVoice refuses. The value checks
    // above return earlier and leave the caller's variable as it was.
    if (handle != nullptr) *handle = 0;
    // The file's state is read under the lock, after the handle is cleared. A file read from disc
    // is refused here, since this player takes files in memory only.
    if (!file->isOpen() || !file->isMemory()) return MSND_E_INVALID_ARG;
    SStrVoice* voice = ready() ? chooseVoice(mask) : nullptr;
    if (voice == nullptr) return MSND_E_INVALID_ARG;
    // On a voice that is taken over this replaces the id, so the handle of the play it displaces
    // stops working.
    const std::uint32_t id = requestPlay(*voice, file, offset, params->play, params->pan);
    // Moves the voice to the end of the start order, so it becomes the last candidate for the next
    // takeover.
    appendVoice(*voice);
    if (handle != nullptr) *handle = id;
    return MSND_OK;
}

std::int32_t CMsndInMemoryStreamPlayer::play3D(std::uint32_t mask, CMsndStrFile* file,
                                               std::uint32_t offset,
                                               const SInMemoryStreamPlayParams3D* params,
                                               std::uint32_t* handle) {
    // Both vectors and both distances are checked, since a new play uses the whole emitter, unlike
    // set3DParams, where flags select the parts.
    if (file == nullptr || params == nullptr || !imspvPlayValid(params->play) ||
        !rules::vectorFinite(params->position) || !rules::vectorFinite(params->velocity) ||
        !rules::distancesValid(params->minDistance, params->maxDistance))
        return MSND_E_INVALID_ARG;
    rules::CLockGuard guard(&m_lock);
    if (handle != nullptr) *handle = 0;
    if (!file->isOpen() || !file->isMemory()) return MSND_E_INVALID_ARG;
    SStrVoice* voice = ready() ? chooseVoice(mask) : nullptr;
    if (voice == nullptr) return MSND_E_INVALID_ARG;
    // Gathers the four values in the emitter form that set3DParams also works with.
    const SStrEmitter emitter{params->position, params->velocity, params->minDistance,
                              params->maxDistance};
    const std::uint32_t id = requestPlay3D(*voice, file, offset, params->play, emitter);
    appendVoice(*voice);
    if (handle != nullptr) *handle = id;
    return MSND_OK;
}

// ---------------------------------------------------------------------------------------------
// Per-voice operations and their mask forms: the checks, then the request on every voice meant
// that is active.

template <typename Request>
std::int32_t CMsndInMemoryStreamPlayer::onHandle(std::uint32_t handle, bool is3D, bool is2D,
                                                 Request request) {
    // Held over the lookup and the request together, so the voice cannot be given to another play
    // between the two.
    rules::CLockGuard guard(&m_lock);
    SStrVoice* voice = findVoice(handle);
    if (voice == nullptr) return MSND_E_INVALID_ARG;
    // A positional voice has no pan and a plain one has no emitter, so an operation meant for the
    // other kind is an error here, while onMask passes over such voices.
    if ((is3D && voice->positional == 0) || (is2D && voice->positional != 0))
        return MSND_E_INVALID_ARG;
    // A known handle whose play has ended still gives success but leaves no request behind, so
    // callers need not track the moment a sound ends.
    if (isVoiceActive(*voice)) request(*voice);
    return MSND_OK;
}

template <typename Request>
std::int32_t CMsndInMemoryStreamPlayer::onMask(std::uint32_t mask, bool is3D, bool is2D,
                                               Request request) {
    rules::CLockGuard guard(&m_lock);
    // A player that is not ready has no voices to reach, so the answer is success, just as for a
    // mask that names none.
    if (!ready()) return MSND_OK;
    const std::uint32_t allowed = allowedVoices(mask);
    for (std::uint32_t i = 0; i < m_voiceCount; ++i) {
        SStrVoice& voice = m_voices[i];
        // Idle voices are passed over, so a request cannot linger on one and affect its next play.
        if ((allowed & (1u << i)) == 0 || !isVoiceActive(voice)) continue;
        if ((is3D && voice.positional == 0) || (is2D && voice.positional != 0)) continue;
        request(voice);
    }
    return MSND_OK;
}

std::int32_t CMsndInMemoryStreamPlayer::setSendLevel(std::uint32_t handle, float level) {
    if (!rules::volumeValid(level)) return MSND_E_INVALID_ARG;
    return onHandle(handle, false, false, [&](SStrVoice& v) { requestSendLevel(v, level); });
}

std::int32_t CMsndInMemoryStreamPlayer::set3DParams(std::uint32_t handle, const SStrEmitter* params,
                                                    std::uint32_t flags) {
    if (!imspvEmitterValid(params, flags)) return MSND_E_INVALID_ARG;
    // The lambda may hold references to the arguments because onHandle runs it before returning.
    // Only the low four flag bits are passed on.
    return onHandle(handle, true, false,
                    [&](SStrVoice& v) { requestEmitter(v, *params, flags & 0xFu); });
}

std::int32_t CMsndInMemoryStreamPlayer::setFilter(std::uint32_t handle, std::uint32_t index,
                                                  const SFilterDesc* desc) {
    // A voice has two filter slots, index 0 and 1. The null check has to stand before the
    // description is read.
    if (index > 1 || desc == nullptr || !isValidFilterDesc(*desc)) return MSND_E_INVALID_ARG;
    return onHandle(handle, false, false, [&](SStrVoice& v) { requestFilter(v, index, *desc); });
}

std::int32_t CMsndInMemoryStreamPlayer::setFilters(std::uint32_t handle, std::uint32_t count,
                                                   const SFilterDesc* descs) {
    if (!imspvFiltersValid(count, descs)) return MSND_E_INVALID_ARG;
    return onHandle(handle, false, false, [&](SStrVoice& v) {
        // Description i goes to slot i, so a count of 1 leaves slot 1 without a request.
        for (std::uint32_t i = 0; i < count; ++i) requestFilter(v, i, descs[i]);
    });
}

std::int32_t CMsndInMemoryStreamPlayer::setLowPass(std::uint32_t handle, std::uint32_t hertz) {
    if (hertz > rules::kMaxCutoff) return MSND_E_INVALID_ARG;
    return onHandle(handle, false, false, [&](SStrVoice& v) { requestLowPass(v, hertz); });
}

std::int32_t CMsndInMemoryStreamPlayer::setHighPass(std::uint32_t handle, std::uint32_t hertz) {
    if (hertz > rules::kMaxCutoff) return MSND_E_INVALID_ARG;
    return onHandle(handle, false, false, [&](SStrVoice& v) { requestHighPass(v, hertz); });
}

std::int32_t CMsndInMemoryStreamPlayer::setPan(std::uint32_t handle, float pan) {
    if (!rules::panValid(pan)) return MSND_E_INVALID_ARG;
    // The third argument limits this to voices started by play; on one started by play3D the call
    // is an argument error.
    return onHandle(handle, false, true, [&](SStrVoice& v) { requestPan(v, pan); });
}

std::int32_t CMsndInMemoryStreamPlayer::setPitch(std::uint32_t handle, float pitch,
                                                 std::uint32_t fade) {
    if (!rules::pitchValid(pitch) || fade > rules::kMaxFade) return MSND_E_INVALID_ARG;
    return onHandle(handle, false, false, [&](SStrVoice& v) { requestPitch(v, pitch, fade); });
}

std::int32_t CMsndInMemoryStreamPlayer::setVolume(std::uint32_t handle, float volume,
                                                  std::uint32_t fade) {
    if (!rules::volumeValid(volume) || fade > rules::kMaxFade) return MSND_E_INVALID_ARG;
    return onHandle(handle, false, false, [&](SStrVoice& v) { requestVolume(v, volume, fade); });
}

std::int32_t CMsndInMemoryStreamPlayer::setPaused(std::uint32_t handle, bool paused,
                                                  std::uint32_t fade) {
    if (fade > rules::kMaxFade) return MSND_E_INVALID_ARG;
    return onHandle(handle, false, false, [&](SStrVoice& v) { requestPause(v, paused, fade); });
}

std::int32_t CMsndInMemoryStreamPlayer::stop(std::uint32_t handle, std::uint32_t fade,
                                             std::uint32_t curve) {
    // The fade alone is checked; the curve goes to the request as given.
    if (fade > rules::kMaxFade) return MSND_E_INVALID_ARG;
    return onHandle(handle, false, false, [&](SStrVoice& v) { requestStop(v, fade, curve); });
}

std::int32_t CMsndInMemoryStreamPlayer::setSendLevelMask(std::uint32_t mask, float level) {
    // The mask forms check values before looking at the voices, so a bad value is an error even
    // when the mask names no voice.
    if (!rules::volumeValid(level)) return MSND_E_INVALID_ARG;
    return onMask(mask, false, false, [&](SStrVoice& v) { requestSendLevel(v, level); });
}

std::int32_t CMsndInMemoryStreamPlayer::set3DParamsMask(std::uint32_t mask,
                                                        const SStrEmitter* params,
                                                        std::uint32_t flags) {
    if (!imspvEmitterValid(params, flags)) return MSND_E_INVALID_ARG;
    // Voices started by play are skipped, so mask 0 moves all active positional voices to the same
    // emitter and leaves the plain ones alone.
    return onMask(mask, true, false,
                  [&](SStrVoice& v) { requestEmitter(v, *params, flags & 0xFu); });
}

std::int32_t CMsndInMemoryStreamPlayer::setFilterMask(std::uint32_t mask, std::uint32_t index,
                                                      const SFilterDesc* desc) {
    if (index > 1 || desc == nullptr || !isValidFilterDesc(*desc)) return MSND_E_INVALID_ARG;
    return onMask(mask, false, false, [&](SStrVoice& v) { requestFilter(v, index, *desc); });
}

std::int32_t CMsndInMemoryStreamPlayer::setFiltersMask(std::uint32_t mask, std::uint32_t count,
                                                       const SFilterDesc* descs) {
    if (!imspvFiltersValid(count, descs)) return MSND_E_INVALID_ARG;
    return onMask(mask, false, false, [&](SStrVoice& v) {
        // The array is read once for each voice reached, so it has to stay unchanged until the
        // call returns.
        for (std::uint32_t i = 0; i < count; ++i) requestFilter(v, i, descs[i]);
    });
}

std::int32_t CMsndInMemoryStreamPlayer::setLowPassMask(std::uint32_t mask, std::uint32_t hertz) {
    if (hertz > rules::kMaxCutoff) return MSND_E_INVALID_ARG;
    return onMask(mask, false, false, [&](SStrVoice& v) { requestLowPass(v, hertz); });
}

std::int32_t CMsndInMemoryStreamPlayer::setHighPassMask(std::uint32_t mask, std::uint32_t hertz) {
    if (hertz > rules::kMaxCutoff) return MSND_E_INVALID_ARG;
    return onMask(mask, false, false, [&](SStrVoice& v) { requestHighPass(v, hertz); });
}

std::int32_t CMsndInMemoryStreamPlayer::setPanMask(std::uint32_t mask, float pan) {
    if (!rules::panValid(pan)) return MSND_E_INVALID_ARG;
    // The reverse of set3DParamsMask: here the positional voices are the ones skipped.
    return onMask(mask, false, true, [&](SStrVoice& v) { requestPan(v, pan); });
}

std::int32_t CMsndInMemoryStreamPlayer::setPitchMask(std::uint32_t mask, float pitch,
                                                     std::uint32_t fade) {
    if (!rules::pitchValid(pitch) || fade > rules::kMaxFade) return MSND_E_INVALID_ARG;
    return onMask(mask, false, false, [&](SStrVoice& v) { requestPitch(v, pitch, fade); });
}

std::int32_t CMsndInMemoryStreamPlayer::setVolumeMask(std::uint32_t mask, float volume,
                                                      std::uint32_t fade) {
    if (!rules::volumeValid(volume) || fade > rules::kMaxFade) return MSND_E_INVALID_ARG;
    return onMask(mask, false, false, [&](SStrVoice& v) { requestVolume(v, volume, fade); });
}

std::int32_t CMsndInMemoryStreamPlayer::setPausedMask(std::uint32_t mask, bool paused,
                                                      std::uint32_t fade) {
    if (fade > rules::kMaxFade) return MSND_E_INVALID_ARG;
    return onMask(mask, false, false, [&](SStrVoice& v) { requestPause(v, paused, fade); });
}

std::int32_t CMsndInMemoryStreamPlayer::stopMask(std::uint32_t mask, std::uint32_t fade,
                                                 std::uint32_t curve) {
    if (fade > rules::kMaxFade) return MSND_E_INVALID_ARG;
    // Mask 0 asks every active voice to stop. The voices stay in the active list here, as this
    // fills requests and unlinks nothing.
    return onMask(mask, false, false, [&](SStrVoice& v) { requestStop(v, fade, curve); });
}

}  // namespace msnd
