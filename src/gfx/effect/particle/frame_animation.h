// Texture frame animations: which rectangle of a texture sheet a particle shows and how it
// scrolls, five kinds each a row of five operations, and the per-particle frame state.
//
// Records are used in place in the effect data: kind, a word not read, the speed (kind 4: two
// signed 16-bit scroll speeds in 1/1024 texture units a second), the frame count N and N
// rectangles (uMin, vMin, uMax, vMax). checkFrameAnimation guards what the operations rely on:
// kind 0..4, N >= 1, a non-zero kind-3 speed and the rectangles within the record. getRect
// reads only rectangles 0..N-1. Pure functions of their arguments, any thread.
#pragma once

#include <cstdint>

namespace mgfx {

constexpr std::uint32_t kFrameAnimationKindCount = 5;
constexpr std::uint32_t kFrameAnimationHeadBytes = 16;

enum : std::uint32_t {
    FRAME_ANIMATION_FIXED = 0,
    FRAME_ANIMATION_LOOP_TIME = 1,
    FRAME_ANIMATION_LOOP_LIFE = 2,
    FRAME_ANIMATION_HELD_STEPS = 3,
    FRAME_ANIMATION_SCROLL = 4,
};

// Kind 4's scroll speeds, in place of the speed.
struct S_FRAME_SCROLL {
    std::int16_t scrollU;
    std::int16_t scrollV;
};

struct S_FRAME_ANIMATION {
    std::uint32_t kind;
    std::uint32_t unused;
    union {
        float speed;
        S_FRAME_SCROLL scroll;
    };
    std::uint32_t frameCount;

    const float* rect(std::uint32_t i) const {
        return reinterpret_cast<const float*>(reinterpret_cast<const std::uint8_t*>(this) + 16) +
               4 * i;
    }
};
static_assert(sizeof(S_FRAME_ANIMATION) == kFrameAnimationHeadBytes);

// Kept per particle by the particle groups.
struct S_FRAME_STATE {
    std::uint32_t startFrame;
    float frame;
    float life;  // seconds
    float age;   // seconds since birth
};
static_assert(sizeof(S_FRAME_STATE) == 16);

struct S_FRAME_ANIMATION_OPS {
    void (*update)(const S_FRAME_ANIMATION* animation, S_FRAME_STATE* state);
    float (*evaluate)(const S_FRAME_ANIMATION* animation, float frame, std::uint32_t startFrame,
                      float age, float life);
    void (*init)(const S_FRAME_ANIMATION* animation, S_FRAME_STATE* state, std::uint32_t n);
    // Copies the rectangle into out4 (the index clamped to 0..N-1) and answers out4.
    float* (*getRect)(const S_FRAME_ANIMATION* animation, float* out4, std::int32_t index,
                      float age);
    std::uint32_t (*wrapIndex)(const S_FRAME_ANIMATION* animation, std::uint32_t n);
};

// The row of a checked record's kind.
const S_FRAME_ANIMATION_OPS& frameAnimationOps(std::uint32_t kind);
// True when a record of available bytes may be used (see above).
bool checkFrameAnimation(const void* record, std::uint32_t available);

}  // namespace mgfx
