// Records of the sound-effect manager: its creation and play parameters, the 3D, group, handle
// and cue-query records callers pass, and what the manager, its engine and the cue instances
// share inside (the request a handle carries, pending bits, the engine's random generator).
// Plain data and small inline helpers; no locking.
#pragma once

#include <cstdint>

#include "sound/msnd/msnd_listener.h"

namespace msnd {

// Creation parameters, in this order.
struct SSeManagerParams {
    std::uint32_t reserved;
    std::uint32_t groupCount;     // 1..64
    std::uint32_t banksPerGroup;  // 1..16
    std::uint32_t voiceCount;     // 1..128
    std::uint32_t handles2D;      // 0..240
    std::uint32_t handles3D;      // 0..240; 2D + 3D in 1..240
};

constexpr std::uint32_t kSeMaxGroups = 64;
constexpr std::uint32_t kSeMaxBanksPerGroup = 16;
constexpr std::uint32_t kSeMaxVoices = 128;
constexpr std::uint32_t kSeMaxHandles = 240;

// Play flags of play and play3D.
enum : std::uint32_t {
    SE_PLAY_DISTANCES = 0x1,   // 3D: the request's distances replace the cue's
    SE_PLAY_NO_3D_PAN = 0x2,   // 3D: not panned by position
    SE_PLAY_SEND_LEVEL = 0x4,  // the request's send level is used
};

// The fields both play records begin with.
struct SSePlayParams {
    std::uint8_t group;
    std::uint8_t bank;
    std::uint8_t cue;
    std::uint8_t note;  // 60 = the cue's own pitch
    float volume;
    float pitch;                // octaves
    float sendLevel;            // 0..10, with SE_PLAY_SEND_LEVEL
    std::uint32_t lowPass;      // Hz, 0 none
    std::uint32_t category;     // category mask
    std::uint8_t outputKind;    // 0 = the bank's
    std::uint32_t startOffset;  // ms into the cue, its delays included
    float pan;
};

struct SSePlayParams3D {
    std::uint8_t group;
    std::uint8_t bank;
    std::uint8_t cue;
    std::uint8_t note;
    float volume;
    float pitch;
    float sendLevel;
    std::uint32_t lowPass;
    std::uint32_t category;
    std::uint8_t outputKind;
    std::uint32_t startOffset;
    SVector4 position;
    SVector4 velocity;
    float minDistance;  // with SE_PLAY_DISTANCES
    float maxDistance;
};

// set3DParams' record and flags.
struct SSe3DParams {
    SVector4 position;
    SVector4 velocity;
    float minDistance;
    float maxDistance;
};
enum : std::uint32_t {
    SE_3D_POSITION = 0x1,
    SE_3D_VELOCITY = 0x2,
    SE_3D_MIN_DISTANCE = 0x4,
    SE_3D_MAX_DISTANCE = 0x8,  // with 0x4: both distances
};

// setGroupParams' record and flags.
struct SSeGroupParams {
    std::uint32_t priority;    // 0..100
    std::uint32_t voiceLimit;  // 0 none, at most the voice count
    float volume;              // 0..1
};
enum : std::uint32_t {
    SE_GROUP_PRIORITY = 0x1,
    SE_GROUP_VOICE_LIMIT = 0x2,
    SE_GROUP_VOLUME = 0x4,
};

// getHandleInfo's record; kind 1 = 2D, 2 = 3D.
struct SSeHandleInfo {
    std::uint32_t handle;
    std::uint32_t kind;
    std::uint32_t index;
    std::uint32_t updateCount;
    std::uint8_t group;
    std::uint8_t bank;
    std::uint8_t cue;
    std::uint8_t note;
    float volume;
    float pitch;
    std::uint32_t lowPass;
    std::uint8_t outputKind;
    float pan;          // 2D
    SVector4 position;  // 3D
    SVector4 velocity;
    float minDistance;
    float maxDistance;
};

// getCueLoopFlags' entries: in the cue index, out 255 (no cue), 1 (loops without a stop
// time) or 0.
struct SSeCueState {
    std::uint8_t cue;
    std::uint8_t answer;
};

// Cue name queries; flags 1 name wanted, 2 family wanted.
enum : std::uint32_t {
    SE_CUE_NAME_WANTED = 0x1,
    SE_CUE_FAMILY_WANTED = 0x2,
};
constexpr std::uint32_t kSeCueNameChars = 256;
struct SSeCueName {
    std::uint32_t flags;
    char name[kSeCueNameChars];
    std::uint8_t family;
};
struct SSeCueNameW {
    std::uint32_t flags;
    char16_t name[kSeCueNameChars];
    std::uint8_t family;
};

// getState's bits.
enum : std::uint32_t {
    SE_STATE_PLAYING = 0x1,
    SE_STATE_START_PENDING = 0x2,
    SE_STATE_PAUSED = 0x4,
};

// Stop modes.
enum : std::uint32_t {
    SE_STOP_NOW = 0x1,
    SE_STOP_FADE = 0x2,
};

namespace impl::se {

// A handle's request as the setters leave it; the engine starts, changes and stops cue
// instances from it. A 2D request uses pan, a 3D one the position, velocity and distances.
struct SSeRequest {
    std::uint32_t index;  // the handle record's index
    std::uint8_t group;
    std::uint8_t bank;
    std::uint8_t cue;
    std::uint8_t note;
    std::uint32_t flags;  // SE_PLAY_*
    float volume;
    float pitch;
    float pan;
    SVector4 position;
    SVector4 velocity;
    float minDistance;
    float maxDistance;
    float sendLevel;
    std::uint32_t lowPass;
    std::uint32_t category;
    std::uint32_t startOffset;
    std::uint8_t outputKind;
};

// A handle record's pending bits: what the next apply pass hands the engine.
enum : std::uint16_t {
    REQ_VOLUME = 0x0001,
    REQ_PITCH = 0x0002,
    REQ_PAN = 0x0004,
    REQ_POSITION = 0x0008,
    REQ_VELOCITY = 0x0010,
    REQ_MIN_DISTANCE = 0x0020,
    REQ_MAX_DISTANCE = 0x0040,
    REQ_LOW_PASS = 0x0080,
    REQ_PAUSE = 0x0100,
    REQ_RESUME = 0x0200,
    REQ_SEND_LEVEL = 0x0400,
    REQ_CHANGES = 0x07FF,  // what the engine applies to playing instances
    REQ_START = 0x4000,
    REQ_STOP = 0x8000,
};

// A cue instance's pending bits.
enum : std::uint16_t {
    INST_START = 0x0001,
    INST_STOP = 0x0002,
    INST_PAUSE = 0x0004,
    INST_RESUME = 0x0008,
    INST_VOLUME = 0x0010,
    INST_PITCH = 0x0020,
    INST_PAN = 0x0040,
    INST_CUTOFF = 0x0080,
    INST_SEND_LEVEL = 0x0100,
};

// The engine's generator: seed = seed x 214013 + 2531011, each step yields (seed >> 16) & 0x7fff.
class CSeRandom {
public:
    std::uint32_t seed = 1;

    std::uint32_t next() {
        seed = seed * 214013u + 2531011u;
        return (seed >> 16) & 0x7fffu;
    }
    // a + integer part of r x 2^-15 x (b - a + 1).
    std::int64_t integer(std::int64_t a, std::int64_t b) {
        const double r = static_cast<double>(next()) * (1.0 / 32768.0);
        return a + static_cast<std::int64_t>(r * static_cast<double>(b - a + 1));
    }
    // r times 3.0518509e-05 (about 1/32767).
    float fraction() { return static_cast<float>(next()) * 3.0518509e-05f; }
    // fraction x (b - a) + a.
    float real(float a, float b) { return fraction() * (b - a) + a; }
    // base + an integer 0..range, saturated; a range of 0 draws nothing.
    std::uint32_t add(std::uint32_t base, std::uint32_t range) {
        if (range == 0) return base;
        const std::int64_t sum = static_cast<std::int64_t>(base) + integer(0, range);
        return sum > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<std::uint32_t>(sum);
    }
};

// Which entries of a cue play: bit i for entry i (entry counts go up to 255).
struct SSeEntryMask {
    std::uint64_t bits[4] = {};

    void set(std::uint32_t i) { bits[i >> 6] |= std::uint64_t{1} << (i & 63); }
    bool has(std::uint32_t i) const { return (bits[i >> 6] >> (i & 63)) & 1u; }
};

}  // namespace impl::se
}  // namespace msnd
