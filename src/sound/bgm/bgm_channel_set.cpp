// The music and ambience channels over the graphics library's stream players.
#include "sound/bgm/bgm_channel_set.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "sound/mgfx/sound_device.h"
#include "sound/mgfx/sound_forwarding.h"
#include "sound/mgfx/sound_stream_players.h"
#include "sound/mgfx/sound_streamset.h"
#include "sound/system/sound_system.h"
#include "system/files/file_faults.h"
#include "system/mgfx/streams.h"

namespace {

bool quitting() { return vantor::isSoundQuitRequested(); }

constexpr float kMusicCategory = 0.25f;
constexpr float kEnvironmentCategory = 0.125f;
constexpr std::uint32_t kMaxFadeMs = 30000;
// The stop's fade curve and the start record's options: volume and pitch given, plus the
// position as a fraction unless it is a frame count.
constexpr std::uint32_t kStopCurve = 1;
constexpr std::uint32_t kStartOptions = msnd::STR_OPT_VOLUME | msnd::STR_OPT_PITCH;
constexpr std::uint32_t kOutputSelector = 1;

// Seconds as milliseconds, truncated; the library takes 0..30000 only, so a longer time would be
// refused while the channel records its stop.
std::uint32_t fadeMs(float seconds) {
    // The negated test also turns a NaN into 0. The cap comes before the cast because converting a
    // float too large for the integer type is undefined: 0.5 gives 500, while 40.0 gives 40000 and
    // is held at 30000.
    if (!(seconds > 0.0f)) return 0;
    const float ms = seconds * 1000.0f;
    if (!(ms < static_cast<float>(kMaxFadeMs))) return kMaxFadeMs;
    return static_cast<std::uint32_t>(ms);
}

float clampPitch(float pitch) {
    // NaN needs its own test, since both comparisons below would be false for it and pass it
    // through. Otherwise 5.0 becomes 1.0 and -5.0 becomes -2.0.
    if (std::isnan(pitch)) return 0.0f;
    return pitch < -2.0f ? -2.0f : (pitch > 1.0f ? 1.0f : pitch);
}

// Null stands for a channel without a player, and callers test for it before they send anything.
msnd::CMsndStreamPlayer* library(const BgmChannel& ch) {
    return ch.player != nullptr ? ch.player->getPlayer() : nullptr;
}

// Writes the lowest byte first whatever the host's byte order: 28 becomes 1C 00 00 00.
void putWord(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

// Built on the first call. The class declares no destructor, so the players and sets are released
// by finalize or reset, not at program exit.
BgmChannelSet& getBgmChannelSet() {
    static BgmChannelSet channels;
    return channels;
}

// ---------------------------------------------------------------------------------------------
// Set-up and mapping

bool BgmChannelSet::initialize(mgfx::CSoundDevice* device) {
    if (device == nullptr) return false;
    m_device = device;
    m_swap = 0;
    bool ok = true;
    for (BgmChannel& ch : m_channels) {
        ch.device = device;
        ch.startInFrames = 0;
        ch.startPosition = 0.0f;
        // A player left from an earlier call is kept, so initialising twice creates no second one.
        // A failure here does not end the loop; the other channels still get their players.
        if (ch.player == nullptr) ch.player = device->createStreamPlayer(device->getAllocator());
        if (ch.player == nullptr) ok = false;
    }
    m_channels[0].categoryVolume = kMusicCategory;
    m_channels[1].categoryVolume = kMusicCategory;
    m_channels[2].categoryVolume = kEnvironmentCategory;
    for (BgmChannel& ch : m_channels) {
        // Levels set while there was no player were only stored in the record, so they are sent
        // now. The outer volume is not part of a start's record and has to be sent separately.
        applyVolume(ch, 0);
        // The master level given before the player existed.
        if (library(ch) != nullptr)
            mgfx::streamPlayerSetOuterVolume(library(ch), ch.masterLevel, 0);
    }
    return ok;
}

void BgmChannelSet::finalize() {
    for (BgmChannel& ch : m_channels) {
        // The player goes before the stream set whose file it was given at the start. Levels,
        // pitch and the swap flag stay in place; reset is the call that clears those.
        mgfx::safeRelease(ch.player);
        mgfx::safeRelease(ch.streamSet);
        ch.loaded = 0;
        ch.current = -1;
        ch.device = nullptr;
    }
    m_device = nullptr;
}

int BgmChannelSet::physicalChannel(int c) const {
    // 1 - c exchanges 0 and 1 and is its own inverse, so the same call also turns a physical
    // number into a logical one. Other numbers pass unchanged, and out-of-range ones are caught by
    // the callers' range checks.
    if (m_swap != 0 && (c == 0 || c == 1)) return 1 - c;
    return c;
}

BgmChannel* BgmChannelSet::physical(int c) {
    return c >= 0 && c < kChannels ? &m_channels[c] : nullptr;
}

// The pointer leads into m_channels by physical index, which is why other methods can use ch -
// m_channels to find the matching entry of m_scripted.
BgmChannel* BgmChannelSet::channel(int c) { return physical(physicalChannel(c)); }

// ---------------------------------------------------------------------------------------------
// Load and start

bool BgmChannelSet::loadChannel(BgmChannel& ch, const char* path) {
    if (ch.loaded != 0 || quitting() || ch.player == nullptr || path == nullptr) return false;
    // A one-stream set whose only stream is the whole file.
    std::uint8_t header[28] = {'_', 'L', '9', 'V', '0', '0', '0', '0'};
    // The five words fill bytes 8 to 27, directly behind the eight characters, so all 28 bytes of
    // the header are set.
    putWord(header + 8, sizeof header);
    putWord(header + 12, sizeof header);
    putWord(header + 16, 0);
    putWord(header + 20, 1);
    putWord(header + 24, 0);
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(header, 0, sizeof header);
    mgfx::CSoundDevice* device = ch.device;
    ch.streamSet = device != nullptr
                       ? device->createStreamSetFromFile(&stream, path, 0, device->getAllocator())
                       : nullptr;
    // Set even when no stream set came back, so further loads are refused until releaseStreamSet
    // clears the mark. The path must be copied before the report below, which reads it from the
    // record.
    ch.loaded = 1;
    std::strncpy(ch.path, path, sizeof ch.path - 1);
    // strncpy writes no terminator when the path has 259 characters or more, so the last byte is
    // set by hand; longer paths are cut.
    ch.path[sizeof ch.path - 1] = '\0';
    ch.faultNamed = 0;
    if (ch.streamSet == nullptr && device != nullptr) reportUnreadableStream(ch);
    return true;
}

void BgmChannelSet::reportUnreadableStream(BgmChannel& ch) {
    ch.faultNamed = 1;
    // The address identifies physical channel 2, so the swap flag has no influence on the wording.
    vantor::reportUnreadableFile(&ch == &m_channels[2] ? "ambience stream" : "music stream",
                                 ch.path);
}

void BgmChannelSet::reportUnreadableStreams() {
    for (BgmChannel& ch : m_channels) {
        msnd::CMsndStreamPlayer* player = library(ch);
        // faultNamed is cleared by a load and current is set by a start, so a channel is watched
        // from its start until it is stopped or reported.
        if (ch.faultNamed != 0 || ch.current < 0 || ch.streamSet == nullptr || player == nullptr)
            continue;
        // Started and not stopped since, yet in no state at all before it was ever seen
        // playing: the library gave the stream up (its failure mark goes with the next
        // command). One that played to its end was seen playing first.
        const std::uint32_t state = mgfx::streamPlayerGetState(player);
        // A start still pending has a nonzero state but matches neither branch: it is not yet
        // proof that the stream plays, and the decision waits for a later call. Once seenPlaying
        // is set, a state of 0 counts as a normal end.
        if ((state & msnd::STR_STATE_FAILED) != 0 || (state == 0 && ch.seenPlaying == 0)) {
            reportUnreadableStream(ch);
        } else if ((state & msnd::STR_STATE_PLAYING) != 0 &&
                   (state & msnd::STR_STATE_PLAY_PENDING) == 0) {
            ch.seenPlaying = 1;
        }
    }
}

void BgmChannelSet::start(BgmChannel& ch) {
    msnd::CMsndStreamPlayer* player = library(ch);
    if (player == nullptr || ch.streamSet == nullptr || ch.streamSet->getStreamCount() == 0 ||
        quitting()) {
        return;
    }
    // An earlier stop with a fade has already set current to -1, so stopNow no longer reaches that
    // stream. This stop cuts off whatever the player still has, without a fade.
    mgfx::streamPlayerStop(player, 0, kStopCurve);
    mgfx::SStreamPlayParamsOld record{};
    record.options = kStartOptions | (ch.startInFrames == 0 ? msnd::STR_OPT_POSITION_FRACTION : 0u);
    // The start volume enters only here; applyVolume leaves it out. On channel 0 with a start
    // volume of 0.5 the stream begins at 0.25 x 0.5 = 0.125, and the next volume change sends 0.25
    // again.
    record.volume = ch.categoryVolume * ch.trackVolume * ch.fadeLevel * ch.startVolume;
    record.pitch = ch.pitch;
    // The bits are passed on unconverted. For a fraction they are the float itself; for a frame
    // count the caller has put the integer's bits into the float, so 12000 frames arrive as 12000.
    record.startPosition = std::bit_cast<std::uint32_t>(ch.startPosition);
    // Each start asks for looping, so setLoop(false) has to follow the start it is meant for.
    record.loopCount = -1;
    record.fadeInTime = 0;
    record.fadeInCurve = 0;
    record.outputSelector = kOutputSelector;
    if (mgfx::streamPlayerPlay(player, ch.streamSet->getFile(), ch.streamSet->getStreamOffset(0),
                               &record) != 0) {
        return;
    }
    // Reached only when the library accepted the play; after a refusal the one-shot settings
    // remain for the next start. Pitch is not reset and carries over to later starts.
    ch.paused = 0;
    ch.current = 0;
    ch.seenPlaying = 0;
    ch.startInFrames = 0;
    ch.startPosition = 0.0f;
    ch.startVolume = 1.0f;
}

int BgmChannelSet::playPath(const char* path, int c) {
    BgmChannel* ch = channel(c);
    if (ch == nullptr) return c;
    if (ch->loaded != 0) {
        // The order matters: stopNow needs the stream set still in place to reach the library, and
        // loadChannel refuses while the channel counts as loaded. If the load is then refused,
        // there is no set and start does nothing.
        stopNow(c);
        releaseStreamSet(c);
    }
    loadChannel(*ch, path);
    start(*ch);
    return c;
}

bool BgmChannelSet::load(const char* path, int c) {
    BgmChannel* ch = channel(c);
    return ch != nullptr && loadChannel(*ch, path);
}

void BgmChannelSet::releaseStreamSet(int c) {
    BgmChannel* ch = channel(c);
    // Tests the mark and not the set, so a channel whose file could not be opened is freed for
    // loading too.
    if (ch == nullptr || ch->loaded == 0) return;
    mgfx::safeRelease(ch->streamSet);
    ch->loaded = 0;
}

// ---------------------------------------------------------------------------------------------
// Levels, fades and stops

void BgmChannelSet::applyVolume(BgmChannel& ch, std::uint32_t fadeMsValue) {
    // Without a player the new level simply stays in the record until initialize sends it.
    if (library(ch) == nullptr) return;
    mgfx::streamPlayerSetVolume(library(ch), ch.categoryVolume * ch.trackVolume * ch.fadeLevel,
                                fadeMsValue);
}

void BgmChannelSet::setTrackVolume(int c, float volume) {
    BgmChannel* ch = channel(c);
    if (ch == nullptr) return;
    ch->trackVolume = volume;
    applyVolume(*ch, 0);
}

void BgmChannelSet::setStartVolume(float volume, int c) {
    if (BgmChannel* ch = channel(c)) ch->startVolume = volume;
}

void BgmChannelSet::setStartInFrames(bool inFrames, int c) {
    if (BgmChannel* ch = channel(c)) ch->startInFrames = inFrames ? 1 : 0;
}

void BgmChannelSet::setStartPosition(float position, int c) {
    if (BgmChannel* ch = channel(c)) ch->startPosition = position;
}

void BgmChannelSet::setPitch(float pitch, int c) {
    if (BgmChannel* ch = channel(c)) ch->pitch = clampPitch(pitch);
}

void BgmChannelSet::fadeTo(float seconds, float level, int c) {
    BgmChannel* ch = channel(c);
    if (ch == nullptr) return;
    // The record holds the fade's destination at once, while the library is still on its way
    // there. A start or track volume change during the fade therefore uses the final level.
    ch->fadeLevel = level;
    applyVolume(*ch, fadeMs(seconds));
}

void BgmChannelSet::fadeIn(float seconds, int c) {
    BgmChannel* ch = channel(c);
    if (ch == nullptr) return;
    // Two sends are needed: the first drops the volume to zero without a ramp, the second climbs
    // from there. With a time of zero or less the second takes effect at once too.
    ch->fadeLevel = 0.0f;
    applyVolume(*ch, 0);
    ch->fadeLevel = 1.0f;
    applyVolume(*ch, fadeMs(seconds));
    // The front's record: a fade-in calls a scripted fade-out off.
    Scripted& s = m_scripted[ch - m_channels];
    s.stopAtFadeEnd = false;
    s.target = 1.0f;
    s.level = seconds > 0.0f ? 0.0f : 1.0f;
    s.remaining = seconds > 0.0f ? seconds : 0.0f;
}

void BgmChannelSet::setFadeLevel(float level, int c) {
    BgmChannel* ch = channel(c);
    if (ch == nullptr) return;
    ch->fadeLevel = level;
    applyVolume(*ch, 0);
}

std::int32_t BgmChannelSet::stop(float seconds, int c) {
    BgmChannel* ch = channel(c);
    if (ch == nullptr) return 0;
    Scripted& s = m_scripted[ch - m_channels];
    // The scripted record comes first because the return below is taken whenever there is no
    // device. Stops are counted even if nothing plays.
    ++s.stops;
    s.lastStopFade = seconds;
    if (s.playing) {
        if (seconds > 0.0f) {
            s.target = 0.0f;
            s.remaining = seconds;
            // The scripted flag stays true until update has run the fade out, so isPlaying keeps
            // answering true during it. A device stream reports false straight after the stop.
            s.stopAtFadeEnd = true;
        } else {
            s.playing = false;
            s.remaining = 0.0f;
        }
    }
    if (ch->current < 0 || library(*ch) == nullptr || ch->streamSet == nullptr) return 0;
    const std::int32_t result = mgfx::streamPlayerStop(library(*ch), fadeMs(seconds), kStopCurve);
    // Cleared while the stream may still be fading, so a second stop returns 0 and does not
    // restart the fade. The set stays loaded.
    ch->current = -1;
    return result;
}

std::int32_t BgmChannelSet::stopNow(int c) {
    BgmChannel* ch = channel(c);
    if (ch == nullptr) return 0;
    Scripted& s = m_scripted[ch - m_channels];
    // Ends a scripted fade on its target level. Unlike stop, this leaves the stop count and the
    // last fade time alone.
    s.playing = false;
    s.stopAtFadeEnd = false;
    s.level = s.target;
    s.remaining = 0.0f;
    if (ch->current < 0 || library(*ch) == nullptr || ch->streamSet == nullptr) return 0;
    const std::int32_t result = mgfx::streamPlayerStop(library(*ch), 0, kStopCurve);
    ch->current = -1;
    return result;
}

void BgmChannelSet::setPaused(bool paused, int c) {
    BgmChannel* ch = channel(c);
    if (ch == nullptr || library(*ch) == nullptr || ch->streamSet == nullptr) return;
    ch->paused = paused ? 1 : 0;
    if (paused) {
        mgfx::streamPlayerPause(library(*ch), 0);
    } else {
        mgfx::streamPlayerResume(library(*ch), 0);
    }
}

void BgmChannelSet::setPitchNow(float pitch, int c) {
    BgmChannel* ch = channel(c);
    if (ch == nullptr || !isPlaying(c)) return;
    // Sent to the running stream only; the stored pitch, which the next start uses, does not
    // change.
    mgfx::streamPlayerSetPitch(library(*ch), clampPitch(pitch), 0);
}

void BgmChannelSet::setLoop(bool loop, int c) {
    BgmChannel* ch = channel(c);
    if (ch != nullptr && library(*ch) != nullptr) mgfx::streamPlayerSetLoop(library(*ch), loop);
}

void BgmChannelSet::setMasterLevel(float level) {
    for (int i = 0; i < 2; ++i) {
        // Indexed directly, as both music channels get the same level and the swap makes no
        // difference. It is stored even without a player.
        BgmChannel& ch = m_channels[i];
        ch.masterLevel = level;
        if (library(ch) != nullptr) mgfx::streamPlayerSetOuterVolume(library(ch), level, 0);
    }
}

void BgmChannelSet::setChannel2Volume(float level) {
    BgmChannel& ch = m_channels[2];
    ch.masterLevel = level;
    if (library(ch) != nullptr) mgfx::streamPlayerSetOuterVolume(library(ch), level, 0);
}

// ---------------------------------------------------------------------------------------------
// Queries

bool BgmChannelSet::isPlaying(int c) {
    BgmChannel* ch = channel(c);
    if (ch == nullptr) return false;
    // A scripted track answers before any device check, so it counts as playing with no player at
    // all.
    if (m_scripted[ch - m_channels].playing) return true;
    if (ch->current < 0 || library(*ch) == nullptr || ch->streamSet == nullptr) return false;
    // A play waiting for the device's update counts.
    return (mgfx::streamPlayerGetState(library(*ch)) & msnd::STR_STATE_PLAYING) != 0;
}

bool BgmChannelSet::getStatus(int c, msnd::SStrPlayerStatus* status) {
    BgmChannel* ch = channel(c);
    if (ch == nullptr || library(*ch) == nullptr || status == nullptr) return false;
    return mgfx::streamPlayerGetStatus(library(*ch), status) == 0;
}

float BgmChannelSet::getProgress(int c) {
    msnd::SStrPlayerStatus status{};
    return getStatus(c, &status) ? status.progress : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// The record of the game's music calls without a device

void BgmChannelSet::play(int c, std::int32_t number, bool audible) {
    BgmChannel* ch = channel(c);
    if (ch == nullptr) return;
    Scripted& s = m_scripted[ch - m_channels];
    // The stop count and last fade outlive the change of track. All else returns to its defaults,
    // so a fade-out left from the previous track cannot end the new one.
    const int stops = s.stops;
    const float lastFade = s.lastStopFade;
    s = Scripted{};
    s.number = number;
    s.playing = audible;
    s.stops = stops;
    s.lastStopFade = lastFade;
}

std::int32_t BgmChannelSet::number(int c) const {
    const int p = physicalChannel(c);
    return p >= 0 && p < kChannels ? m_scripted[p].number : -1;
}

int BgmChannelSet::stopCount(int c) const {
    const int p = physicalChannel(c);
    return p >= 0 && p < kChannels ? m_scripted[p].stops : 0;
}

float BgmChannelSet::lastStopFade(int c) const {
    const int p = physicalChannel(c);
    return p >= 0 && p < kChannels ? m_scripted[p].lastStopFade : 0.0f;
}

void BgmChannelSet::update(float dt) {
    for (Scripted& s : m_scripted) {
        if (!(s.remaining > 0.0f)) continue;
        // Linear towards the target, landing on it exactly at the end.
        if (s.remaining - dt > 0.0f) {
            // Each step covers the share dt / remaining of the distance left, which gives a
            // straight line. From 0 to 1 over 2 s with steps of 0.5, the level goes to 0.25, then
            // 0.25 + 0.75 x (0.5 / 1.5) = 0.5.
            s.level += (s.target - s.level) * (dt / s.remaining);
            s.remaining -= dt;
            continue;
        }
        s.level = s.target;
        s.remaining = 0.0f;
        if (s.stopAtFadeEnd) {
            s.playing = false;
            s.stopAtFadeEnd = false;
        }
    }
}

void BgmChannelSet::reset() {
    // Must come first: overwriting the records would lose the only pointers through which the
    // players and sets are released. Category volumes are 1.0 afterwards until initialize sets
    // them again.
    finalize();
    for (BgmChannel& ch : m_channels) ch = BgmChannel{};
    for (Scripted& s : m_scripted) s = Scripted{};
    m_swap = 0;
}
