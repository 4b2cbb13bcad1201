// The stream player's command record: what a caller asks of one stream in one post (play, stop,
// pause, resume, fades, pan, loops, track volumes, send level, filters, channel matrix), and the
// bits of the player's state word. Plain data.
#pragma once

#include <cstdint>

#include "sound/msnd/msnd_listener.h"
#include "sound/msnd/msnd_types.h"

namespace msnd {

class CMsndStrFile;

// Command flags.
enum : std::uint32_t {
    STR_CMD_PLAY = 0x1,
    STR_CMD_STOP = 0x2,
    STR_CMD_PAUSE = 0x4,
    STR_CMD_RESUME = 0x8,
    STR_CMD_OUTER_VOLUME = 0x10,
    STR_CMD_VOLUME = 0x20,
    STR_CMD_PITCH = 0x40,
    STR_CMD_PAN = 0x80,
    STR_CMD_LOOP_COUNT = 0x100,
    STR_CMD_TRACK_VOLUMES = 0x200,
    STR_CMD_SEND_LEVEL = 0x400,
    STR_CMD_FILTERS = 0x2000,
    STR_CMD_MATRIX = 0x4000,
    STR_CMD_QUIT = 0x40000000,  // the player's own
};

// Play options.
enum : std::uint32_t {
    STR_OPT_START_PAUSED = 0x1,
    STR_OPT_FRONT_CENTRE = 0x2,  // the voice's start flag bit 1
    STR_OPT_LEVEL_METER = 0x4,   // the voice's start flag bit 2
    STR_OPT_VOLUME = 0x8,
    STR_OPT_PITCH = 0x10,
    STR_OPT_SEND_LEVEL = 0x20,
    STR_OPT_CUTOFF = 0x40,  // read by the public players only
    STR_OPT_POSITION_MASK = 0xC000,
    STR_OPT_POSITION_FRAMES = 0x0,
    STR_OPT_POSITION_MILLISECONDS = 0x4000,
    STR_OPT_POSITION_FRACTION = 0x8000,
    STR_OPT_POSITION_ZERO = 0xC000,
};

// State word bits of a stream player.
enum : std::uint32_t {
    STR_STATE_PLAYING = 0x1,
    STR_STATE_PLAY_PENDING = 0x2,
    STR_STATE_LOOPS = 0x4,
    STR_STATE_PAUSED = 0x8,
    STR_STATE_FADING_IN = 0x100,
    STR_STATE_FADING_OUT = 0x200,
    STR_STATE_VOLUME_FADE = 0x400,
    STR_STATE_PITCH_FADE = 0x800,
    STR_STATE_PAUSING = 0x1000,
    STR_STATE_RESUMING = 0x2000,
    STR_STATE_FAILED = 0x8000,
};

constexpr std::uint32_t kStrTracks = 6;

struct SStrTrackVolume {
    std::uint32_t track;  // 0..5
    float volume;
};

// A positional stream's emitter: position and velocity (four-float vectors) and the two
// distances.
struct SStrEmitter {
    SVector4 position;
    SVector4 velocity;
    float minDistance;
    float maxDistance;
};

struct SStrCommand {
    std::uint32_t flags;
    // Play.
    CMsndStrFile* file;  // the command holds one use on it
    std::uint32_t offset;
    std::uint32_t options;
    std::uint8_t outputSelector;  // 0: the player's default
    std::uint32_t position;       // in the unit of the position mode (float bits for fractions)
    std::uint32_t fadeInTime;
    std::uint32_t fadeInCurve;
    float initialVolume;
    float initialPitch;
    float initialSendLevel;
    std::uint32_t cutoff;         // public players only
    std::uint32_t playLoopCount;  // 0 none, 0xFFFFFFFF endless
    std::uint32_t trackCount;
    // Points at trackRoom of the same record: copyStrCommand re-points the copy at its own room.
    const SStrTrackVolume* tracks;
    SStrTrackVolume trackRoom[kStrTracks];
    // Stop, pause, resume.
    std::uint32_t stopFade;
    std::uint32_t stopCurve;
    std::uint32_t pauseFade;
    std::uint32_t resumeFade;
    // Values.
    float outerVolume;
    std::uint32_t outerVolumeFade;
    float volume;
    std::uint32_t volumeFade;
    std::uint32_t trackMask;
    float trackVolumes[kStrTracks];
    std::uint32_t trackFades[kStrTracks];
    float pitch;
    std::uint32_t pitchFade;
    float pan;
    std::uint32_t loopCount;
    float sendLevel;
    std::uint32_t filterMask;
    SFilterDesc filters[2];
    float matrix[64];
};

// Copies a command; the copy's track pairs are its own (at most six, taken from where the
// source's pointer leads).
void copyStrCommand(SStrCommand& to, const SStrCommand& from);

}  // namespace msnd
