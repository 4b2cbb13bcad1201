// The sound-effect manager's handle operations: taking records for play and play3D, stops,
// releases, pauses, the per-handle and category setters, state and information queries and the
// handle walk. They only change handle records; the next apply pass hands them to the engine.
#include <atomic>
#include <cmath>
#include <cstring>

#include "sound/msnd/msnd_se_manager.h"

namespace msnd {

namespace impl::se {

namespace {

// The process-wide serial counter shared by every manager.
std::atomic<std::uint32_t> g_seHandleSerial{1};

// The counter's current value as a serial (never 0 in its low 16 bits), advancing it past it.
std::uint16_t seNextSerial() {
    // The counter guards no other data, since the handle records are protected by the manager's
    // m_lock, so relaxed ordering is enough here. Only the numbers handed out must be distinct.
    std::uint32_t current = g_seHandleSerial.load(std::memory_order_relaxed);
    for (;;) {
        std::uint32_t serial = current;
        // A serial with zero low bits is skipped, both here and when storing the next value. With
        // the counter at 0xFFFF the call returns 0xFFFF and stores 0x10001, because 0x10000 would
        // truncate to 0. The check on the loaded value is still needed because setHandleSerial can
        // store any number.
        if ((serial & 0xFFFFu) == 0) ++serial;
        std::uint32_t next = serial + 1;
        if ((next & 0xFFFFu) == 0) ++next;
        // A failed exchange reloads current with the value another thread stored, so the loop
        // works out serial and next again from it. The weak form may also fail for no reason,
        // which the loop absorbs.
        if (g_seHandleSerial.compare_exchange_weak(current, next, std::memory_order_relaxed)) {
            return static_cast<std::uint16_t>(serial & 0xFFFFu);
        }
    }
}

}  // namespace

// Accepts any value, including one whose low 16 bits are zero. After storing 0x20000 the next
// record taken gets serial 1 and the counter moves on to 0x20002.
void setHandleSerial(std::uint32_t value) { g_seHandleSerial.store(value); }
std::uint32_t handleSerial() { return g_seHandleSerial.load(); }

}  // namespace impl::se

namespace {

using impl::se::SSeHandle;

// Bits are added to those already waiting, so several setters can be called before one apply pass.
// Setting the same property twice leaves one bit and the later value in the request.
void seMarkPending(SSeHandle& record, std::uint16_t bits) {
    record.pending = static_cast<std::uint16_t>(record.pending | bits);
}

// The state bit changes at once, so getState can report the pause before the engine has been told.
// Dropping a waiting resume keeps the two requests exclusive: after pause, resume, pause only
// REQ_PAUSE is left.
void seMarkPause(SSeHandle& record) {
    using namespace impl::se;
    record.state = static_cast<std::uint16_t>(record.state | HANDLE_PAUSED);
    record.pending = static_cast<std::uint16_t>((record.pending & ~REQ_RESUME) | REQ_PAUSE);
}

// Mirror of seMarkPause. A pause that has not been applied yet is withdrawn, and REQ_RESUME is set
// even if the record was not paused.
void seMarkResume(SSeHandle& record) {
    using namespace impl::se;
    record.state = static_cast<std::uint16_t>(record.state & ~HANDLE_PAUSED);
    record.pending = static_cast<std::uint16_t>((record.pending & ~REQ_PAUSE) | REQ_RESUME);
}

// Cancels a start that is still waiting, so a sound played and stopped before the next pass no
// longer has a start request. A second stop overwrites the mode and fade of the first. The record
// stays in the active list, which lets callers mark records while walking it.
void seMarkStop(SSeHandle& record, std::uint32_t mode, std::uint32_t fade) {
    using namespace impl::se;
    record.stopMode = mode;
    record.stopFade = fade;
    record.pending = static_cast<std::uint16_t>((record.pending & ~REQ_START) | REQ_STOP);
}

// The fields both play records begin with.
template <class Params>
void seCopyCommon(impl::se::SSeRequest& request, std::uint32_t flags, const Params& params) {
    // The caller has already reset the request and put its index back. The index is left alone
    // here because it names the record's slot and does not come from the play parameters.
    request.group = params.group;
    request.bank = params.bank;
    request.cue = params.cue;
    request.note = params.note;
    request.flags = flags;
    request.volume = params.volume;
    request.pitch = params.pitch;
    request.sendLevel = params.sendLevel;
    request.lowPass = params.lowPass;
    request.category = params.category;
    request.outputKind = params.outputKind;
    request.startOffset = params.startOffset;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Records

SSeHandle* CMsndSeManager::findHandle(std::uint32_t id) {
    // The caller must hold m_lock, and must keep holding it while it uses the returned pointer.
    // Readiness is tested before the handle table is touched.
    if (!ready()) return nullptr;
    // A handle holds the slot index in its low 16 bits and the serial in its high 16. Handle
    // 0x00050003 is slot 3 with serial 5.
    const std::uint32_t index = id & 0xFFFFu;
    if (index >= handleCount()) return nullptr;
    SSeHandle& record = m_handles[index];
    // The slot must still be retained and carry the whole id, serial included. If slot 3 has been
    // taken again with serial 9, the old handle 0x00050003 no longer matches 0x00090003 and is
    // refused. A released record is refused as well, even though its id is unchanged.
    if ((record.state & impl::se::HANDLE_RETAINED) == 0 || record.id != id) return nullptr;
    return &record;
}

// Moves a record from the free list of its kind to the active list and prepares it for a start.
// The caller holds m_lock and fills in the request before letting go, so no other holder of the
// lock sees a half-filled record. The 2D and 3D pools are separate, so running out of one does not
// draw on the other.
SSeHandle* CMsndSeManager::takeHandle(bool is3D) {
    using namespace impl::se;
    SSeHandle* record = (is3D ? m_free3D : m_free2D).popFront();
    if (record == nullptr) return nullptr;
    m_activeList.pushBack(record);
    // The serial is never 0, so a real id is never 0 either, and callers can treat 0 as no handle.
    record->id = (static_cast<std::uint32_t>(seNextSerial()) << 16) | record->request.index;
    // Assigned rather than combined, which clears paused, playing and retained bits left from the
    // slot's previous use.
    record->state = static_cast<std::uint16_t>(HANDLE_ACTIVE | (is3D ? HANDLE_3D : 0));
    record->updateCount = 0;
    record->stopMode = 0;
    record->stopFade = 0;
    // Replaces the whole request mask, so changes still marked for the previous sound cannot reach
    // the new one.
    record->pending = REQ_START;
    return record;
}

std::int32_t CMsndSeManager::play(std::uint32_t flags, const SSePlayParams* params,
                                  std::uint32_t* handle) {
    // Cleared before any check, so every failure path leaves the caller with handle 0.
    if (handle != nullptr) *handle = 0;
    if (params == nullptr) return MSND_E_INVALID_ARG;
    // The send level is checked only when the flags say it is in use; otherwise the value is
    // copied without a check.
    if ((flags & SE_PLAY_SEND_LEVEL) != 0 && !rules::seSendLevelValid(params->sendLevel))
        return MSND_E_INVALID_ARG;
    // Arguments are checked before the lock is taken, so a bad call neither waits nor uses up a
    // record.
    impl::se::CSeLockGuard guard(&m_lock);
    if (!ready()) return MSND_E_ABSENT;
    SSeHandle* record = takeHandle(false);
    if (record == nullptr) return MSND_E_NO_HANDLE;
    impl::se::SSeRequest& request = record->request;
    // The slot index is saved across the reset, because findHandle and the next takeHandle depend
    // on it matching the record's place in the table. The reset itself removes values the previous
    // sound left in fields this call does not set.
    const std::uint32_t index = request.index;
    request = impl::se::SSeRequest{};
    request.index = index;
    seCopyCommon(request, flags, *params);
    request.pan = params->pan;
    if (handle != nullptr) {
        *handle = record->id;
        // Only a caller who asked for the handle retains the record. Without it the sound still
        // starts, but no handle call can find it; only the calls that walk the active list, such
        // as stopAll or the category setters, reach it.
        record->state = static_cast<std::uint16_t>(record->state | impl::se::HANDLE_RETAINED);
    }
    return MSND_OK;
}

std::int32_t CMsndSeManager::play3D(std::uint32_t flags, const SSePlayParams3D* params,
                                    std::uint32_t* handle) {
    if (handle != nullptr) *handle = 0;
    if (params == nullptr) return MSND_E_INVALID_ARG;
    // Position and velocity are checked whatever the flags say, while distances and send level are
    // checked only when their flag is set.
    if (!rules::vectorFinite(params->position) || !rules::vectorFinite(params->velocity))
        return MSND_E_INVALID_ARG;
    if ((flags & SE_PLAY_DISTANCES) != 0 &&
        !rules::distancesValid(params->minDistance, params->maxDistance))
        return MSND_E_INVALID_ARG;
    if ((flags & SE_PLAY_SEND_LEVEL) != 0 && !rules::seSendLevelValid(params->sendLevel))
        return MSND_E_INVALID_ARG;
    impl::se::CSeLockGuard guard(&m_lock);
    if (!ready()) return MSND_E_ABSENT;
    // Takes from the 3D pool, which also sets HANDLE_3D. That bit later decides which setters
    // accept the handle and which fields fillInfo reports.
    SSeHandle* record = takeHandle(true);
    if (record == nullptr) return MSND_E_NO_HANDLE;
    impl::se::SSeRequest& request = record->request;
    // As in play, the slot index has to survive the reset. Pan is not copied for a 3D sound, so it
    // keeps its default.
    const std::uint32_t index = request.index;
    request = impl::se::SSeRequest{};
    request.index = index;
    seCopyCommon(request, flags, *params);
    request.position = params->position;
    request.velocity = params->velocity;
    request.minDistance = params->minDistance;
    request.maxDistance = params->maxDistance;
    if (handle != nullptr) {
        *handle = record->id;
        record->state = static_cast<std::uint16_t>(record->state | impl::se::HANDLE_RETAINED);
    }
    return MSND_OK;
}

// ---------------------------------------------------------------------------------------------
// Stops, releases, pauses

std::int32_t CMsndSeManager::stop(std::uint32_t handle, std::uint32_t mode, std::uint32_t fade) {
    impl::se::CSeLockGuard guard(&m_lock);
    SSeHandle* record = findHandle(handle);
    if (record == nullptr) return MSND_E_STALE_HANDLE;
    // The handle stays retained after a stop, so it can still be queried until it is released or
    // the slot is taken again.
    seMarkStop(*record, mode, fade);
    return MSND_OK;
}

std::int32_t CMsndSeManager::stopAll(std::uint32_t mode, std::uint32_t fade) {
    impl::se::CSeLockGuard guard(&m_lock);
    // Covers unretained records too. An empty list is not an error and returns MSND_OK.
    for (SSeHandle* record = m_activeList.head; record != nullptr; record = record->next) {
        seMarkStop(*record, mode, fade);
    }
    return MSND_OK;
}

std::int32_t CMsndSeManager::stopGroup(std::uint32_t group, std::uint32_t mode,
                                       std::uint32_t fade) {
    impl::se::CSeLockGuard guard(&m_lock);
    for (SSeHandle* record = m_activeList.head; record != nullptr; record = record->next) {
        if (record->request.group == group) seMarkStop(*record, mode, fade);
    }
    return MSND_OK;
}

std::int32_t CMsndSeManager::release(std::uint32_t handle) {
    impl::se::CSeLockGuard guard(&m_lock);
    SSeHandle* record = findHandle(handle);
    if (record == nullptr) return MSND_E_STALE_HANDLE;
    // Gives up the handle without asking for a stop: pending requests stay as they are, including
    // a start not yet applied. From here on findHandle refuses the id, so a second release returns
    // MSND_E_STALE_HANDLE.
    record->state = static_cast<std::uint16_t>(record->state & ~impl::se::HANDLE_RETAINED);
    return MSND_OK;
}

std::int32_t CMsndSeManager::releaseAll() {
    impl::se::CSeLockGuard guard(&m_lock);
    // Every handle given out for an active record becomes stale at once, while the records stay in
    // the list with their requests intact.
    for (SSeHandle* record = m_activeList.head; record != nullptr; record = record->next) {
        record->state = static_cast<std::uint16_t>(record->state & ~impl::se::HANDLE_RETAINED);
    }
    return MSND_OK;
}

std::int32_t CMsndSeManager::pause(std::uint32_t handle) {
    impl::se::CSeLockGuard guard(&m_lock);
    SSeHandle* record = findHandle(handle);
    if (record == nullptr) return MSND_E_STALE_HANDLE;
    seMarkPause(*record);
    return MSND_OK;
}

std::int32_t CMsndSeManager::resume(std::uint32_t handle) {
    impl::se::CSeLockGuard guard(&m_lock);
    SSeHandle* record = findHandle(handle);
    if (record == nullptr) return MSND_E_STALE_HANDLE;
    seMarkResume(*record);
    return MSND_OK;
}

std::int32_t CMsndSeManager::pauseAll() {
    impl::se::CSeLockGuard guard(&m_lock);
    // Marks the records active now. A sound played afterwards starts with a fresh state and is not
    // paused by this call.
    for (SSeHandle* record = m_activeList.head; record != nullptr; record = record->next) {
        seMarkPause(*record);
    }
    return MSND_OK;
}

std::int32_t CMsndSeManager::resumeAll() {
    impl::se::CSeLockGuard guard(&m_lock);
    for (SSeHandle* record = m_activeList.head; record != nullptr; record = record->next) {
        seMarkResume(*record);
    }
    return MSND_OK;
}

std::int32_t CMsndSeManager::pauseCategory(std::uint32_t mask) {
    impl::se::CSeLockGuard guard(&m_lock);
    for (SSeHandle* record = m_activeList.head; record != nullptr; record = record->next) {
        // The category is a set of bits and one shared bit is enough: category 0x6 matches mask
        // 0x4 but not mask 0x1. A mask of 0, or a record with category 0, never matches.
        if ((record->request.category & mask) != 0) seMarkPause(*record);
    }
    return MSND_OK;
}

std::int32_t CMsndSeManager::resumeCategory(std::uint32_t mask) {
    impl::se::CSeLockGuard guard(&m_lock);
    for (SSeHandle* record = m_activeList.head; record != nullptr; record = record->next) {
        if ((record->request.category & mask) != 0) seMarkResume(*record);
    }
    return MSND_OK;
}

// ---------------------------------------------------------------------------------------------
// Setters

std::int32_t CMsndSeManager::setVolume(std::uint32_t handle, float volume) {
    if (!rules::volumeValid(volume)) return MSND_E_INVALID_ARG;
    impl::se::CSeLockGuard guard(&m_lock);
    SSeHandle* record = findHandle(handle);
    if (record == nullptr) return MSND_E_STALE_HANDLE;
    // The value is written into the request along with its bit, so if the start is still waiting
    // the new volume is already in the request it will use.
    record->request.volume = volume;
    seMarkPending(*record, impl::se::REQ_VOLUME);
    return MSND_OK;
}

std::int32_t CMsndSeManager::setPitch(std::uint32_t handle, float pitch) {
    if (!rules::pitchValid(pitch)) return MSND_E_INVALID_ARG;
    impl::se::CSeLockGuard guard(&m_lock);
    SSeHandle* record = findHandle(handle);
    if (record == nullptr) return MSND_E_STALE_HANDLE;
    record->request.pitch = pitch;
    seMarkPending(*record, impl::se::REQ_PITCH);
    return MSND_OK;
}

std::int32_t CMsndSeManager::setPan(std::uint32_t handle, float pan) {
    if (!rules::panValid(pan)) return MSND_E_INVALID_ARG;
    impl::se::CSeLockGuard guard(&m_lock);
    SSeHandle* record = findHandle(handle);
    // Pan belongs to 2D records. A live 3D handle gets the same stale-handle result as an unknown
    // one, so that code does not prove the sound is gone.
    if (record == nullptr || (record->state & impl::se::HANDLE_3D) != 0) return MSND_E_STALE_HANDLE;
    record->request.pan = pan;
    seMarkPending(*record, impl::se::REQ_PAN);
    return MSND_OK;
}

std::int32_t CMsndSeManager::setLowPass(std::uint32_t handle, std::uint32_t cutoff) {
    if (!rules::cutoffValid(cutoff)) return MSND_E_INVALID_ARG;
    impl::se::CSeLockGuard guard(&m_lock);
    SSeHandle* record = findHandle(handle);
    if (record == nullptr) return MSND_E_STALE_HANDLE;
    record->request.lowPass = cutoff;
    seMarkPending(*record, impl::se::REQ_LOW_PASS);
    return MSND_OK;
}

std::int32_t CMsndSeManager::setSendLevel(std::uint32_t handle, float level) {
    if (!rules::seSendLevelValid(level)) return MSND_E_INVALID_ARG;
    impl::se::CSeLockGuard guard(&m_lock);
    SSeHandle* record = findHandle(handle);
    if (record == nullptr) return MSND_E_STALE_HANDLE;
    record->request.sendLevel = level;
    seMarkPending(*record, impl::se::REQ_SEND_LEVEL);
    return MSND_OK;
}

std::int32_t CMsndSeManager::setPosition(std::uint32_t handle, float x, float y, float z) {
    impl::se::CSeLockGuard guard(&m_lock);
    SSeHandle* record = findHandle(handle);
    // The reverse of setPan: a live 2D handle is also answered with MSND_E_STALE_HANDLE.
    if (record == nullptr || (record->state & impl::se::HANDLE_3D) == 0) return MSND_E_STALE_HANDLE;
    record->request.position.x = x;
    record->request.position.y = y;
    record->request.position.z = z;
    seMarkPending(*record, impl::se::REQ_POSITION);
    return MSND_OK;
}

std::int32_t CMsndSeManager::setPositionVelocity(std::uint32_t handle, const float* position,
                                                 const float* velocity) {
    impl::se::CSeLockGuard guard(&m_lock);
    SSeHandle* record = findHandle(handle);
    if (record == nullptr || (record->state & impl::se::HANDLE_3D) == 0) return MSND_E_STALE_HANDLE;
    // The handle is looked up first, so a stale handle with null pointers reports the stale
    // handle. Each pointer must refer to three floats in x, y, z order.
    if (position == nullptr || velocity == nullptr) return MSND_E_INVALID_ARG;
    record->request.position.x = position[0];
    record->request.position.y = position[1];
    record->request.position.z = position[2];
    record->request.velocity.x = velocity[0];
    record->request.velocity.y = velocity[1];
    record->request.velocity.z = velocity[2];
    // Both values are stored and marked under one lock, so a holder of m_lock sees them change
    // together.
    seMarkPending(*record, impl::se::REQ_POSITION | impl::se::REQ_VELOCITY);
    return MSND_OK;
}

std::int32_t CMsndSeManager::set3DParams(std::uint32_t handle, const SSe3DParams* params,
                                         std::uint32_t flags) {
    using namespace impl::se;
    impl::se::CSeLockGuard guard(&m_lock);
    SSeHandle* record = findHandle(handle);
    if (record == nullptr || (record->state & HANDLE_3D) == 0) return MSND_E_STALE_HANDLE;
    if (params == nullptr) return MSND_E_INVALID_ARG;
    // All checks come before the first write, so a refused call leaves the record exactly as it
    // was. Fields whose flag is clear are neither checked nor used.
    if ((flags & SE_3D_POSITION) != 0 && !rules::vectorFinite(params->position))
        return MSND_E_INVALID_ARG;
    if ((flags & SE_3D_VELOCITY) != 0 && !rules::vectorFinite(params->velocity))
        return MSND_E_INVALID_ARG;
    constexpr std::uint32_t kBothDistances = SE_3D_MIN_DISTANCE | SE_3D_MAX_DISTANCE;
    // Distances are taken only as a pair, since they are validated against each other. With just
    // one of the two flags set, neither is changed and the call still succeeds.
    const bool distances = (flags & kBothDistances) == kBothDistances;
    // Distances the emitter could not use are refused like those of play3D.
    if (distances && !rules::distancesValid(params->minDistance, params->maxDistance))
        return MSND_E_INVALID_ARG;

    if ((flags & SE_3D_POSITION) != 0) {
        record->request.position = params->position;
        seMarkPending(*record, REQ_POSITION);
    }
    if ((flags & SE_3D_VELOCITY) != 0) {
        record->request.velocity = params->velocity;
        seMarkPending(*record, REQ_VELOCITY);
    }
    if (distances) {
        record->request.minDistance = params->minDistance;
        record->request.maxDistance = params->maxDistance;
        seMarkPending(*record, REQ_MIN_DISTANCE | REQ_MAX_DISTANCE);
        // A record that has not started yet may have been played without SE_PLAY_DISTANCES. The
        // flag is added so its start request also says that the distances just stored are in use.
        if ((record->pending & REQ_START) != 0) record->request.flags |= SE_PLAY_DISTANCES;
    }
    return MSND_OK;
}

std::int32_t CMsndSeManager::setVolumeCategory(std::uint32_t mask, float volume) {
    if (!rules::volumeValid(volume)) return MSND_E_INVALID_ARG;
    impl::se::CSeLockGuard guard(&m_lock);
    // Overwrites the volume of each matching record rather than scaling it, so earlier per-handle
    // values are lost. Sounds played later keep the volume from their own parameters.
    for (SSeHandle* record = m_activeList.head; record != nullptr; record = record->next) {
        if ((record->request.category & mask) == 0) continue;
        record->request.volume = volume;
        seMarkPending(*record, impl::se::REQ_VOLUME);
    }
    return MSND_OK;
}

std::int32_t CMsndSeManager::setPitchCategory(std::uint32_t mask, float pitch) {
    if (!rules::pitchValid(pitch)) return MSND_E_INVALID_ARG;
    impl::se::CSeLockGuard guard(&m_lock);
    for (SSeHandle* record = m_activeList.head; record != nullptr; record = record->next) {
        if ((record->request.category & mask) == 0) continue;
        record->request.pitch = pitch;
        seMarkPending(*record, impl::se::REQ_PITCH);
    }
    return MSND_OK;
}

std::int32_t CMsndSeManager::setLowPassCategory(std::uint32_t mask, std::uint32_t cutoff) {
    if (!rules::cutoffValid(cutoff)) return MSND_E_INVALID_ARG;
    impl::se::CSeLockGuard guard(&m_lock);
    // The cutoff was checked once before the lock, so the loop cannot fail partway and leave only
    // some of the matching records changed.
    for (SSeHandle* record = m_activeList.head; record != nullptr; record = record->next) {
        if ((record->request.category & mask) == 0) continue;
        record->request.lowPass = cutoff;
        seMarkPending(*record, impl::se::REQ_LOW_PASS);
    }
    return MSND_OK;
}

std::int32_t CMsndSeManager::setSendLevelCategory(std::uint32_t mask, float level) {
    if (!rules::seSendLevelValid(level)) return MSND_E_INVALID_ARG;
    impl::se::CSeLockGuard guard(&m_lock);
    for (SSeHandle* record = m_activeList.head; record != nullptr; record = record->next) {
        if ((record->request.category & mask) == 0) continue;
        record->request.sendLevel = level;
        seMarkPending(*record, impl::se::REQ_SEND_LEVEL);
    }
    return MSND_OK;
}

// ---------------------------------------------------------------------------------------------
// State and information

std::int32_t CMsndSeManager::getState(std::uint32_t handle, std::uint32_t* out) {
    using namespace impl::se;
    if (out == nullptr) return MSND_E_INVALID_ARG;
    *out = 0;
    impl::se::CSeLockGuard guard(&m_lock);
    const SSeHandle* record = findHandle(handle);
    if (record == nullptr) return MSND_E_STALE_HANDLE;
    // A start that is still waiting counts as playing, so a caller polling right after play does
    // not mistake the sound for a finished one.
    const bool starting = (record->pending & REQ_START) != 0;
    std::uint32_t state = 0;
    if (starting || (record->state & HANDLE_PLAYING) != 0) {
        state |= SE_STATE_PLAYING;
        // Paused is reported only together with playing. A sound paused before its start was
        // applied reports playing, paused and start pending; one whose start was cancelled by a
        // stop, and which was not playing, reports 0 with MSND_OK.
        if ((record->state & HANDLE_PAUSED) != 0) state |= SE_STATE_PAUSED;
    }
    if (starting) state |= SE_STATE_START_PENDING;
    *out = state;
    return MSND_OK;
}

// The caller must keep the record from changing during the copy: getHandleInfo holds m_lock
// itself, and nextHandle relies on the lock taken by lockHandles.
void CMsndSeManager::fillInfo(const SSeHandle& record, SSeHandleInfo* out) const {
    // Fields of the other kind are left at zero: pan for a 3D record, position, velocity and
    // distances for a 2D one. The values come from the request, so they show what was last asked
    // for, whether or not it has been applied.
    std::memset(out, 0, sizeof(*out));
    const impl::se::SSeRequest& request = record.request;
    const bool is3D = (record.state & impl::se::HANDLE_3D) != 0;
    out->handle = record.id;
    out->kind = is3D ? 2u : 1u;
    out->index = request.index;
    out->updateCount = record.updateCount;
    out->group = request.group;
    out->bank = request.bank;
    out->cue = request.cue;
    out->note = request.note;
    out->volume = request.volume;
    out->pitch = request.pitch;
    out->lowPass = request.lowPass;
    out->outputKind = request.outputKind;
    if (is3D) {
        out->position = request.position;
        out->velocity = request.velocity;
        out->minDistance = request.minDistance;
        out->maxDistance = request.maxDistance;
    } else {
        out->pan = request.pan;
    }
}

std::int32_t CMsndSeManager::getHandleInfo(std::uint32_t handle, SSeHandleInfo* out) {
    if (out == nullptr) return MSND_E_INVALID_ARG;
    impl::se::CSeLockGuard guard(&m_lock);
    const SSeHandle* record = findHandle(handle);
    if (record == nullptr) return MSND_E_STALE_HANDLE;
    fillInfo(*record, out);
    return MSND_OK;
}

// Begins a walk over the active records. On true, m_lock stays held until unlockHandles, which
// must run on the same thread because a critical section belongs to the thread that entered it. On
// false nothing is held.
bool CMsndSeManager::lockHandles() {
    win32::EnterCriticalSection(&m_lock);
    if (m_activeList.head == nullptr) {
        win32::LeaveCriticalSection(&m_lock);
        return false;
    }
    // m_iterationLock is taken inside m_lock and guards only the cursor and the walking flag. It
    // is released at once, while m_lock remains held to keep the list stable.
    win32::EnterCriticalSection(&m_iterationLock);
    m_iterating = true;
    m_cursor = m_activeList.head;
    win32::LeaveCriticalSection(&m_iterationLock);
    return true;
}

bool CMsndSeManager::nextHandle(SSeHandleInfo* out) {
    // Takes only the iteration lock; the records and their links are protected by the m_lock that
    // lockHandles left held.
    impl::se::CSeLockGuard guard(&m_iterationLock);
    if (!m_iterating || m_cursor == nullptr) return false;
    // A null out skips a record without reading it. The walk includes records that are not
    // retained, so a reported handle may be one that the other calls refuse as stale.
    if (out != nullptr) fillInfo(*m_cursor, out);
    m_cursor = m_cursor->next;
    return true;
}

void CMsndSeManager::unlockHandles() {
    win32::EnterCriticalSection(&m_iterationLock);
    // The flag is remembered before it is cleared, because it tells whether a walk still holds
    // m_lock. Calling this after lockHandles returned false, or a second time, therefore does not
    // leave a lock that was not entered.
    const bool iterating = m_iterating;
    m_iterating = false;
    m_cursor = nullptr;
    win32::LeaveCriticalSection(&m_iterationLock);
    // Left last, after the cursor has been cleared, so no other thread can change the list while
    // the cursor still points into it.
    if (iterating) win32::LeaveCriticalSection(&m_lock);
}

}  // namespace msnd
