// The public stream player: its life in caller memory, the operations that fill the request
// block, and the update hook that posts the block to the stream player.
#include "sound/msnd/msnd_stream_player.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "sound/msnd/msnd_filter.h"
#include "sound/msnd/msnd_public_rules.h"
#include "sound/msnd/msnd_str_file.h"
#include "sound/msnd/msnd_str_reader_slot.h"

namespace msnd {

namespace {

// Collects play, stop, pause and value requests from callers in one command block, m_request, and
// hands the whole block to the inner player, m_player, when update() runs. Until then a later call
// can edit or cancel what an earlier one asked for, so the methods that fill the block share its
// flag bits and guard them with m_lock. Beside the block sits a second store, the m_setter fields,
// which keeps immediate setter values for the next play(). Muting, state queries and lock hooks go
// to m_player directly. create() must come first and destroy() last, since the object lives in
// memory that the caller owns.
constexpr std::size_t kStreamPlayerObjectBytes = rules::round16(sizeof(CMsndStreamPlayer));
constexpr std::uint32_t kStreamFilterLowPass = 1;
constexpr std::uint32_t kStreamFilterHighPass = 2;
constexpr std::uint32_t kStreamPendingPlay = STR_STATE_PLAYING | STR_STATE_PLAY_PENDING;
// What a play request drops from the block.
constexpr std::uint32_t kStreamDroppedByPlay =
    STR_CMD_STOP | STR_CMD_PAUSE | STR_CMD_RESUME | STR_CMD_MATRIX;
// The play options that setter values can fill in.
constexpr std::uint32_t kStreamSetterValues = STR_OPT_VOLUME | STR_OPT_PITCH | STR_OPT_SEND_LEVEL;

using StreamPlayerLock = rules::CLockGuard;

// The worker lock, then the player's second lock: set-up and shut-down never overlap a device
// update. The device update holds the core lock while it takes the player's lock, so the
// registration (which takes the core lock) happens outside the player's lock.
using StreamPlayerLifeGuard = rules::CWorkerGuard;

// Runs a trial design and throws the coefficients away, so a description that passes the range
// check but cannot be turned into a filter is refused before it reaches the block.
bool streamFilterValid(const SFilterDesc& desc) {
    SBiquadParams block{};
    return isValidFilterDesc(desc) && designFilter(block, desc);
}

// A pair list: indices 0..5, each once, volumes 0..1.
bool streamTracksValid(std::uint32_t count, const SStrTrackVolume* tracks) {
    // A count of zero is valid whatever the pointer is, and play() then skips its copy. The upper
    // limit keeps that copy inside trackRoom.
    if (count > kStrTracks) return false;
    if (count != 0 && tracks == nullptr) return false;
    std::uint32_t seen = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (tracks[i].track >= kStrTracks || !rules::volumeValid(tracks[i].volume)) return false;
        // One bit per track finds repeats: for tracks 2, 5, 2 the mask goes 0x04, then 0x24, and
        // the third entry meets bit 0x04 already set, so the list is refused.
        const std::uint32_t bit = 1u << tracks[i].track;
        if ((seen & bit) != 0) return false;
        seen |= bit;
    }
    return true;
}

// A value is range-checked only when its option bit is on, so a caller may leave the others unset.
// The fade-in time and the track list have no option bit and are checked regardless.
bool streamPlayValid(CMsndStrFile* file, const SStreamPlayParams* params) {
    if (file == nullptr || params == nullptr) return false;
    const std::uint32_t options = params->options;
    if ((options & STR_OPT_VOLUME) != 0 && !rules::volumeValid(params->volume)) return false;
    if ((options & STR_OPT_PITCH) != 0 && !rules::pitchValid(params->pitch)) return false;
    if ((options & STR_OPT_SEND_LEVEL) != 0 && !rules::volumeValid(params->sendLevel)) return false;
    if ((options & STR_OPT_CUTOFF) != 0 && params->cutoff > rules::kMaxCutoff) return false;
    if (params->fadeInTime > rules::kMaxFade) return false;
    return streamTracksValid(params->trackCount, params->tracks);
}

// The track's entry in the request's pairs, or null.
SStrTrackVolume* streamFindTrack(SStrCommand& request, std::uint32_t track) {
    for (std::uint32_t i = 0; i < request.trackCount; ++i) {
        if (request.trackRoom[i].track == track) return &request.trackRoom[i];
    }
    return nullptr;
}

// Replaces the track's entry in the request's pairs, else appends one.
void streamMergeTrack(SStrCommand& request, std::uint32_t track, float volume) {
    // Updating in place keeps each track at one entry. With unique indices below kStrTracks, a
    // full list already holds the track, so the append branch cannot overrun trackRoom.
    if (SStrTrackVolume* entry = streamFindTrack(request, track)) {
        entry->volume = volume;
    } else if (request.trackCount < kStrTracks) {
        request.trackRoom[request.trackCount++] = SStrTrackVolume{track, volume};
    }
}

// The wipe also nulls the tracks pointer, which has to point at the block's own trackRoom again. A
// file use held by a pending play is not released here: the caller must have released it or passed
// it on.
void streamClearRequest(SStrCommand& request) {
    std::memset(&request, 0, sizeof(request));
    request.tracks = request.trackRoom;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

std::size_t CMsndStreamPlayer::getWorkSize(const SStrPlayerParams*) { return 0; }

// The rounded object size is also the offset at which create() places the work area, so both must
// use the same constant.
std::size_t CMsndStreamPlayer::getCreateSize(const SStrPlayerParams* params) {
    return kStreamPlayerObjectBytes + getWorkSize(params);
}

// Builds the object inside the caller's buffer and reports it through out only after set-up
// succeeds. On failure after the first check, out holds null and the buffer is the caller's to
// reuse.
std::int32_t CMsndStreamPlayer::create(CMsndStreamPlayer** out, CMsndDeviceCore* device,
                                       const SStrPlayerParams* params, void* memory,
                                       std::size_t memorySize) {
    if (out == nullptr) return MSND_E_INVALID_ARG;
    *out = nullptr;
    if (device == nullptr || memory == nullptr || params == nullptr) return MSND_E_INVALID_ARG;
    if (memorySize < getCreateSize(params)) return MSND_E_INVALID_ARG;
    // The address must be a multiple of 16: one ending in 0x8 leaves 8 after the mask and is
    // refused.
    if ((reinterpret_cast<std::uintptr_t>(memory) & 15u) != 0) return MSND_E_INVALID_ARG;

    auto* player = new (memory) CMsndStreamPlayer(device);
    const std::int32_t result =
        player->initialize(params, static_cast<std::uint8_t*>(memory) + kStreamPlayerObjectBytes);
    if (result != MSND_OK) {
        // finalize() copes with a half-finished set-up: it unregisters only if a slot was taken
        // and destroys the inner player only if m_initialized was set.
        player->finalize(false);
        player->~CMsndStreamPlayer();
        return result;
    }
    *out = player;
    return MSND_OK;
}

// Runs the destructor by hand because the object came from placement new. The memory is not freed
// and stays with the caller.
void CMsndStreamPlayer::destroy(CMsndStreamPlayer* player) {
    if (player == nullptr) return;
    player->finalize(false);
    player->~CMsndStreamPlayer();
}

CMsndStreamPlayer::CMsndStreamPlayer(CMsndDeviceCore* device) : m_device(device) {
    // Both locks must exist before initialize() or finalize() runs, as each of them takes both.
    win32::InitializeCriticalSection(&m_lock);
    win32::InitializeCriticalSection(&m_lifeLock);
    streamClearRequest(m_request);
}

CMsndStreamPlayer::~CMsndStreamPlayer() {
    // After finalize() this finds no pending play and does nothing, so the file's use is not given
    // back twice.
    releasePendingPlay();
    win32::DeleteCriticalSection(&m_lifeLock);
    win32::DeleteCriticalSection(&m_lock);
}

// ---------------------------------------------------------------------------------------------
// Set-up and shut-down

std::int32_t CMsndStreamPlayer::initialize(const SStrPlayerParams* params, void* /*work*/) {
    if (m_device == nullptr || params == nullptr) return MSND_E_INVALID_ARG;
    // Held for the whole set-up, while m_lock is taken in two short stretches with the
    // registration between them.
    StreamPlayerLifeGuard guard(m_device, &m_lifeLock);
    {
        StreamPlayerLock lock(&m_lock);
        // Lets a second call fail without touching the running player. After finalize() the flag
        // is clear, so the object can be set up again.
        if (m_initialized) return MSND_E_ALREADY;
        const std::int32_t created = m_player.create(m_device, *params);
        if (created != MSND_OK) return created;
    }
    // A slot kept by finalize(true) is used again.
    const std::int32_t slot = m_slot >= 0 ? m_slot : m_device->registerStreamPlayer(this);
    // Once registered, the player can get update() calls before this point. They post nothing
    // because m_initialized is still false.
    StreamPlayerLock lock(&m_lock);
    if (slot < 0) {
        // Undoes the create above, so a failed registration leaves no half-built inner player
        // behind.
        m_player.destroy();
        return slot;
    }
    m_slot = slot;
    m_initialized = true;
    return MSND_OK;
}

// With keepRegistration true the device slot survives for a later initialize(). Calling it twice
// is harmless: the slot and the initialized flag are tested before they are acted on.
std::int32_t CMsndStreamPlayer::finalize(bool keepRegistration) {
    if (m_device == nullptr) return MSND_OK;
    StreamPlayerLifeGuard guard(m_device, &m_lifeLock);
    // Unregistering comes before m_lock is taken, for the lock order described at
    // StreamPlayerLifeGuard.
    if (!keepRegistration && m_slot >= 0) {
        m_device->unregisterStreamPlayer(this);
        m_slot = -1;
    }
    StreamPlayerLock lock(&m_lock);
    if (m_initialized) {
        m_player.destroy();
        m_initialized = false;
    }
    // The release must come before the wipe, which would lose the file pointer and leave its use
    // count raised.
    releasePendingPlay();
    streamClearRequest(m_request);
    m_setterFlags = 0;
    m_setterTrackMask = 0;
    m_lockCount = 0;
    return MSND_OK;
}

// A pending play owns one use of its file, marked by STR_CMD_PLAY together with a non-null file.
// Clearing both makes a repeated call do nothing. The caller holds m_lock, except in the
// destructor.
void CMsndStreamPlayer::releasePendingPlay() {
    if ((m_request.flags & STR_CMD_PLAY) != 0 && m_request.file != nullptr)
        m_request.file->releaseUse();
    m_request.flags &= ~STR_CMD_PLAY;
    m_request.file = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Play and stop

std::int32_t CMsndStreamPlayer::play(CMsndStrFile* file, std::uint32_t offset,
                                     const SStreamPlayParams* params) {
    StreamPlayerLock guard(&m_lock);
    // Checked before anything changes, so a refused call leaves an earlier pending play and its
    // file use intact.
    if (!streamPlayValid(file, params)) return MSND_E_INVALID_ARG;

    // The new file's use first: the pending play may hold the same file.
    file->addUse();
    releasePendingPlay();

    SStrCommand& r = m_request;
    // Commands outside the dropped set stay in the block, so a volume or filter request made
    // before this call is posted together with the play.
    r.flags = (r.flags & ~kStreamDroppedByPlay) | STR_CMD_PLAY;
    r.file = file;
    r.offset = offset;
    r.options = params->options;
    r.outputSelector = params->outputSelector;
    r.position = params->startPosition;
    r.fadeInTime = params->fadeInTime;
    r.fadeInCurve = params->fadeInCurve;
    r.initialVolume = params->volume;
    r.initialPitch = params->pitch;
    r.initialSendLevel = params->sendLevel;
    r.cutoff = params->cutoff;
    // A count of -1 becomes 0xFFFFFFFF, the same value setLoop(true) stores.
    r.playLoopCount = static_cast<std::uint32_t>(params->loopCount);
    r.trackCount = params->trackCount;
    if (params->trackCount != 0)
        std::memcpy(r.trackRoom, params->tracks, params->trackCount * sizeof(SStrTrackVolume));
    r.tracks = r.trackRoom;

    // Setter values fill in what the record does not give.
    const std::uint32_t fill = m_setterFlags & ~r.options & kStreamSetterValues;
    // Values given in params win over remembered ones. If the setters left volume and pitch and
    // params turns on volume, fill holds just the pitch bit, and initialVolume stays as given.
    if ((fill & STR_OPT_VOLUME) != 0) r.initialVolume = m_setterVolume;
    if ((fill & STR_OPT_PITCH) != 0) r.initialPitch = m_setterPitch;
    if ((fill & STR_OPT_SEND_LEVEL) != 0) r.initialSendLevel = m_setterSendLevel;
    // Without the option bits the filled-in values would look like unset ones, both to the inner
    // player and to a later stop() that carries them over.
    r.options |= fill;
    // Tracks work the same way: a pair from params stands, and a remembered volume is added only
    // for a track the list leaves out.
    for (std::uint32_t track = 0; track < kStrTracks; ++track) {
        if ((m_setterTrackMask & (1u << track)) != 0 && streamFindTrack(r, track) == nullptr)
            streamMergeTrack(r, track, m_setterTracks[track]);
    }
    // Remembered values serve one play. Posting the block in update() does not clear them, so a
    // setter called well before play() still counts.
    m_setterFlags = 0;
    m_setterTrackMask = 0;

    // The cutoff travels as filter 0 rather than as a play option, replacing a filter 0 already
    // waiting in the block. The option bit is then cleared because the request now carries it as a
    // filter.
    if ((r.options & STR_OPT_CUTOFF) != 0) {
        r.filters[0] = rules::passFilter(kStreamFilterLowPass, r.cutoff);
        r.filterMask |= 1u;
        r.flags |= STR_CMD_FILTERS;
        r.options &= ~STR_OPT_CUTOFF;
    }
    return MSND_OK;
}

std::int32_t CMsndStreamPlayer::playSimple(CMsndStrFile* file, std::uint32_t offset, bool loop,
                                           std::uint32_t fadeInTime, std::uint32_t fadeInCurve) {
    SStreamPlayParams params{};
    // Send level and cutoff are marked as given, so their zeros override a remembered send level
    // and a waiting filter 0. Volume and pitch are not marked, so earlier setVolume() and
    // setPitch() values still apply.
    params.options = STR_OPT_SEND_LEVEL | STR_OPT_CUTOFF;
    params.fadeInTime = fadeInTime;
    params.fadeInCurve = fadeInCurve;
    params.volume = 1.0f;
    params.pitch = 0.0f;
    params.sendLevel = 0.0f;
    params.cutoff = 0;
    params.loopCount = loop ? -1 : 0;
    return play(file, offset, &params);
}

// A play that has not been posted yet is cancelled here, and the stop still goes out for whatever
// the inner player is already doing. A later play() in the same block drops that stop again.
std::int32_t CMsndStreamPlayer::stop(std::uint32_t fade, std::uint32_t curve) {
    StreamPlayerLock guard(&m_lock);
    if (fade > rules::kMaxFade) return MSND_E_INVALID_ARG;
    SStrCommand& r = m_request;
    if ((r.flags & STR_CMD_PLAY) != 0) {
        // The cancelled record's values wait for the next play, behind any setter's.
        const std::uint32_t carry = r.options & ~m_setterFlags & kStreamSetterValues;
        // For example, a play at volume 0.5 cancelled before the update leaves 0.5 here, and the
        // next play without its own volume starts at 0.5. A volume already remembered from
        // setVolume() is kept instead.
        if ((carry & STR_OPT_VOLUME) != 0) m_setterVolume = r.initialVolume;
        if ((carry & STR_OPT_PITCH) != 0) m_setterPitch = r.initialPitch;
        if ((carry & STR_OPT_SEND_LEVEL) != 0) m_setterSendLevel = r.initialSendLevel;
        m_setterFlags |= carry;
        for (std::uint32_t i = 0; i < r.trackCount && i < kStrTracks; ++i) {
            const std::uint32_t bit = 1u << r.trackRoom[i].track;
            // A volume set through setTrackVolumes() is newer than the cancelled play's pair or
            // equal to it, so it stays.
            if ((m_setterTrackMask & bit) != 0) continue;
            m_setterTracks[r.trackRoom[i].track] = r.trackRoom[i].volume;
            m_setterTrackMask |= bit;
        }
        releasePendingPlay();
        r.trackCount = 0;
        // Cancelling a pending play turns the stop into an immediate one, whatever fade the caller
        // asked for.
        fade = 0;
    } else if ((r.flags & STR_CMD_STOP) != 0 && r.stopFade == 0 && fade != 0) {
        // An immediate stop is already waiting, and a faded one must not soften it. The reverse is
        // allowed: a stop with fade 0 replaces a waiting faded stop.
        return MSND_OK;
    }
    r.flags |= STR_CMD_STOP;
    r.stopFade = fade;
    r.stopCurve = curve;
    return MSND_OK;
}

std::int32_t CMsndStreamPlayer::pause(std::uint32_t fade) {
    StreamPlayerLock guard(&m_lock);
    if (fade > rules::kMaxFade) return MSND_E_INVALID_ARG;
    SStrCommand& r = m_request;
    // Pause and resume exclude each other in the block, so the later call wins.
    r.flags = (r.flags & ~STR_CMD_RESUME) | STR_CMD_PAUSE;
    r.pauseFade = fade;
    // An immediate pause also marks the waiting play to start paused, which pendingState() reports
    // at once. With a fade the play is left to start normally, and the pause command goes along
    // with it.
    if (fade == 0 && (r.flags & STR_CMD_PLAY) != 0) r.options |= STR_OPT_START_PAUSED;
    return MSND_OK;
}

std::int32_t CMsndStreamPlayer::resume(std::uint32_t fade) {
    StreamPlayerLock guard(&m_lock);
    if (fade > rules::kMaxFade) return MSND_E_INVALID_ARG;
    SStrCommand& r = m_request;
    r.flags = (r.flags & ~STR_CMD_PAUSE) | STR_CMD_RESUME;
    r.resumeFade = fade;
    // Takes back the start-paused mark, so pause(0) followed by resume(0) before the update leaves
    // the play starting normally.
    if (fade == 0 && (r.flags & STR_CMD_PLAY) != 0) r.options &= ~STR_OPT_START_PAUSED;
    return MSND_OK;
}

// ---------------------------------------------------------------------------------------------
// Values

std::int32_t CMsndStreamPlayer::setVolume(float volume, std::uint32_t fade) {
    StreamPlayerLock guard(&m_lock);
    if (!rules::volumeValid(volume) || fade > rules::kMaxFade) return MSND_E_INVALID_ARG;
    SStrCommand& r = m_request;
    r.flags |= STR_CMD_VOLUME;
    r.volume = volume;
    r.volumeFade = fade;
    if (fade == 0) {
        m_setterVolume = volume;
        m_setterFlags |= STR_OPT_VOLUME;
        // A play still waiting in the block gets the new starting volume too, in place of the one
        // it was requested with.
        if ((r.flags & STR_CMD_PLAY) != 0) {
            r.initialVolume = volume;
            r.options |= STR_OPT_VOLUME;
        }
    }
    return MSND_OK;
}

// Follows the same scheme as setVolume(): fade 0 also updates the remembered pitch and the waiting
// play, while a longer fade is just sent as a command.
std::int32_t CMsndStreamPlayer::setPitch(float pitch, std::uint32_t fade) {
    StreamPlayerLock guard(&m_lock);
    if (!rules::pitchValid(pitch) || fade > rules::kMaxFade) return MSND_E_INVALID_ARG;
    SStrCommand& r = m_request;
    r.flags |= STR_CMD_PITCH;
    r.pitch = pitch;
    r.pitchFade = fade;
    if (fade == 0) {
        m_setterPitch = pitch;
        m_setterFlags |= STR_OPT_PITCH;
        if ((r.flags & STR_CMD_PLAY) != 0) {
            r.initialPitch = pitch;
            r.options |= STR_OPT_PITCH;
        }
    }
    return MSND_OK;
}

std::int32_t CMsndStreamPlayer::setOuterVolume(float volume, std::uint32_t fade) {
    StreamPlayerLock guard(&m_lock);
    if (!rules::volumeValid(volume) || fade > rules::kMaxFade) return MSND_E_INVALID_ARG;
    // The outer volume is kept apart from the play's own volume: it is not remembered for the next
    // play and does not change a waiting one.
    m_request.flags |= STR_CMD_OUTER_VOLUME;
    m_request.outerVolume = volume;
    m_request.outerVolumeFade = fade;
    return MSND_OK;
}

std::int32_t CMsndStreamPlayer::setSendLevel(float level) {
    StreamPlayerLock guard(&m_lock);
    if (!rules::volumeValid(level)) return MSND_E_INVALID_ARG;
    m_request.flags |= STR_CMD_SEND_LEVEL;
    m_request.sendLevel = level;
    // There is no fade here, so the level is remembered for the next play on each successful call.
    m_setterSendLevel = level;
    m_setterFlags |= STR_OPT_SEND_LEVEL;
    return MSND_OK;
}

std::int32_t CMsndStreamPlayer::setTrackVolumes(std::uint32_t count, const SStrTrackVolume* tracks,
                                                std::uint32_t fade) {
    StreamPlayerLock guard(&m_lock);
    if (fade > rules::kMaxFade || (count != 0 && tracks == nullptr)) return MSND_E_INVALID_ARG;
    // The whole list is checked before the first write, so a bad entry leaves the block unchanged.
    // Unlike the list given to play(), this one may repeat a track, and the last entry wins.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (tracks[i].track >= kStrTracks || !rules::volumeValid(tracks[i].volume))
            return MSND_E_INVALID_ARG;
    }
    SStrCommand& r = m_request;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t track = tracks[i].track;
        r.trackMask |= 1u << track;
        r.trackVolumes[track] = tracks[i].volume;
        r.trackFades[track] = fade;
        // Faded changes end here as commands. The lines below handle immediate ones, which also
        // become starting values.
        if (fade != 0) continue;
        m_setterTracks[track] = tracks[i].volume;
        m_setterTrackMask |= 1u << track;
        if ((r.flags & STR_CMD_PLAY) != 0) streamMergeTrack(r, track, tracks[i].volume);
    }
    // An empty list succeeds without raising a command.
    if (count != 0) r.flags |= STR_CMD_TRACK_VOLUMES;
    return MSND_OK;
}

std::int32_t CMsndStreamPlayer::setOutputMatrix(std::uint32_t columns, std::uint32_t rows,
                                                const float* levels) {
    StreamPlayerLock guard(&m_lock);
    // With both sides limited to 8, the largest index written below is 7 * 8 + 7 = 63.
    if (columns < 2 || columns > 8 || rows < 2 || rows > 8 || levels == nullptr)
        return MSND_E_INVALID_ARG;
    for (std::uint32_t i = 0; i < columns * rows; ++i) {
        if (!rules::volumeValid(levels[i])) return MSND_E_INVALID_ARG;
    }
    SStrCommand& r = m_request;
    // Clears cells a larger earlier matrix may have filled, so they do not leak into a smaller
    // one.
    std::fill(std::begin(r.matrix), std::end(r.matrix), 0.0f);
    // The input is packed by its own column count, while the block uses a fixed row stride of 8.
    // For a 2 by 2 matrix, levels 0 to 3 land in cells 0, 1, 8 and 9.
    for (std::uint32_t row = 0; row < rows; ++row) {
        for (std::uint32_t column = 0; column < columns; ++column)
            r.matrix[row * 8 + column] = levels[row * columns + column];
    }
    // A play() called afterwards, before the update, drops this flag, so a matrix meant for a new
    // play has to be set after it.
    r.flags |= STR_CMD_MATRIX;
    return MSND_OK;
}

std::int32_t CMsndStreamPlayer::setFilter(std::uint32_t index, const SFilterDesc* desc) {
    StreamPlayerLock guard(&m_lock);
    if (index > 1 || desc == nullptr || !streamFilterValid(*desc)) return MSND_E_INVALID_ARG;
    m_request.filters[index] = *desc;
    // The mask records which of the two filters changed, and calls for different indices add up in
    // one block.
    m_request.filterMask |= 1u << index;
    m_request.flags |= STR_CMD_FILTERS;
    return MSND_OK;
}

std::int32_t CMsndStreamPlayer::setFilters(std::uint32_t count, const SFilterDesc* descs) {
    StreamPlayerLock guard(&m_lock);
    if (count > 2 || (count != 0 && descs == nullptr)) return MSND_E_INVALID_ARG;
    // Both descriptions are validated before either is stored, so a failure changes nothing. With
    // a count of 1, filter 1 keeps whatever request it already had.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!streamFilterValid(descs[i])) return MSND_E_INVALID_ARG;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        m_request.filters[i] = descs[i];
        m_request.filterMask |= 1u << i;
    }
    if (count != 0) m_request.flags |= STR_CMD_FILTERS;
    return MSND_OK;
}

std::int32_t CMsndStreamPlayer::setLowPass(std::uint32_t hertz) {
    StreamPlayerLock guard(&m_lock);
    if (hertz > rules::kMaxCutoff) return MSND_E_INVALID_ARG;
    // Low pass uses filter 0 and high pass filter 1, so the two can be combined, but this replaces
    // what setFilter(0, ...) left waiting.
    m_request.filters[0] = rules::passFilter(kStreamFilterLowPass, hertz);
    m_request.filterMask |= 1u;
    m_request.flags |= STR_CMD_FILTERS;
    return MSND_OK;
}

std::int32_t CMsndStreamPlayer::setHighPass(std::uint32_t hertz) {
    StreamPlayerLock guard(&m_lock);
    if (hertz > rules::kMaxCutoff) return MSND_E_INVALID_ARG;
    m_request.filters[1] = rules::passFilter(kStreamFilterHighPass, hertz);
    m_request.filterMask |= 2u;
    m_request.flags |= STR_CMD_FILTERS;
    return MSND_OK;
}

std::int32_t CMsndStreamPlayer::setLoop(bool loop) {
    StreamPlayerLock guard(&m_lock);
    const std::uint32_t count = loop ? 0xFFFFFFFFu : 0u;
    // A waiting play has its own loop count edited. Otherwise the change goes out as a separate
    // command for what the inner player already has.
    if ((m_request.flags & STR_CMD_PLAY) != 0) {
        m_request.playLoopCount = count;
    } else {
        m_request.loopCount = count;
        m_request.flags |= STR_CMD_LOOP_COUNT;
    }
    return MSND_OK;
}

std::int32_t CMsndStreamPlayer::setMute(bool on) {
    StreamPlayerLock guard(&m_lock);
    // Goes straight to the inner player instead of through the block, so it does not wait for
    // update(). Before set-up it has no effect and still returns MSND_OK.
    if (m_initialized) m_player.setMute(on);
    return MSND_OK;
}

// ---------------------------------------------------------------------------------------------
// State

std::uint32_t CMsndStreamPlayer::pendingState() const {
    // Takes no lock itself: the callers hold m_lock, which keeps flags and options consistent with
    // each other.
    if ((m_request.flags & STR_CMD_PLAY) == 0) return 0;
    return (m_request.options & STR_OPT_START_PAUSED) != 0 ? kStreamPendingPlay | STR_STATE_PAUSED
                                                           : kStreamPendingPlay;
}

std::uint32_t CMsndStreamPlayer::getState() {
    StreamPlayerLock guard(&m_lock);
    // Merging in the pending bits makes a play visible right after play() returns, before the
    // inner player has received it.
    return pendingState() | (m_initialized ? m_player.getState() : 0u);
}

std::int32_t CMsndStreamPlayer::getStatus(SStrPlayerStatus* status) {
    StreamPlayerLock guard(&m_lock);
    if (status == nullptr) return MSND_E_INVALID_ARG;
    if (!m_initialized) return MSND_E_ABSENT;
    const std::int32_t result = m_player.getStatus(status, nullptr);
    // On an error the status record is left as the inner player returned it, without pending bits.
    if (result < 0) return result;
    status->state |= pendingState();
    status->startFrame = 0xFFFFFFFFu;
    return result;
}

std::int32_t CMsndStreamPlayer::lock() {
    StreamPlayerLock guard(&m_lock);
    if (m_lockCount >= kMaxLocks) return MSND_E_PLATFORM;
    std::int32_t result = MSND_OK;
    // Locks nest, and the hook runs just on the step from 0 to 1. This count is separate from the
    // critical section, which is released when the method returns.
    if (m_lockCount == 0) {
        ++m_lockHookCalls;
        result = m_player.onLock();
    }
    // The count rises even if the hook reports an error, so unlock() is still expected afterwards.
    ++m_lockCount;
    return result;
}

std::int32_t CMsndStreamPlayer::unlock(std::uint32_t flags) {
    StreamPlayerLock guard(&m_lock);
    if (m_lockCount == 0) return MSND_E_PLATFORM;
    // After three lock() calls, a plain unlock gives 2 and skips the hook, while UNLOCK_RESET
    // drops straight to 0 and runs it.
    m_lockCount = (flags & UNLOCK_RESET) != 0 ? 0 : m_lockCount - 1;
    if (m_lockCount != 0) return MSND_OK;
    ++m_unlockHookCalls;
    return m_player.onUnlock();
}

std::int32_t CMsndStreamPlayer::getFileInfo(CMsndStrFile* file, std::uint32_t offset,
                                            SStrInfo* info) {
    // Works on a local reader slot and touches no player state, so it needs no m_lock and does not
    // disturb a stream in progress.
    if (file == nullptr || info == nullptr || !file->isOpen()) return MSND_E_INVALID_ARG;
    CMsndStrReaderSlot slot;
    return slot.probe(info, file, offset) ? MSND_OK : MSND_E_PLATFORM;
}

// ---------------------------------------------------------------------------------------------
// The device core's hooks

void CMsndStreamPlayer::applyRequests(int) {}

void CMsndStreamPlayer::update(int) {
    // Holding the lock across both the post and the wipe matters: a setter running between them
    // would have its request erased without being sent.
    win32::EnterCriticalSection(&m_lock);
    // A command the control thread has not taken yet keeps the block waiting for the next
    // update (the worker never blocks on the player); once posted, the file's use belongs to the
    // posted command.
    if (m_initialized && m_request.flags != 0 && m_player.postCommand(m_request, false) == MSND_OK)
        streamClearRequest(m_request);
    win32::LeaveCriticalSection(&m_lock);
}

}  // namespace msnd
