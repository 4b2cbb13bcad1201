// Texture frame animations: the five kinds' operation rows and the record check.
#include "gfx/effect/particle/frame_animation.h"

#include <cmath>
#include <cstring>

namespace mgfx {
namespace frame_animation_impl {

// The remainder in double precision on single-precision inputs, kept as a float.
float remainderOf(float x, float y) {
    // The result takes the sign of x, so -1.5 against 8 stays -1.5 and a negative frame can come
    // out. A y of 0 gives NaN, which is why the callers need a non-zero period.
    return static_cast<float>(std::fmod(static_cast<double>(x), static_cast<double>(y)));
}

float frameCountOf(const S_FRAME_ANIMATION* animation) {
    return static_cast<float>(animation->frameCount);
}

// Integer arithmetic keeps large counts exact, and the test of count avoids a division by 0.
std::uint32_t wrapCount(std::uint32_t n, std::uint32_t count) { return count ? n % count : 0; }

// Truncation toward zero into a word. NaN and negative values give 0 and values past the word
// its largest value, where a plain conversion would be undefined.
std::uint32_t truncateToWord(float v) {
    // Written as a negated comparison because every comparison with NaN is false, so NaN takes
    // this return too. Fractions below 1 also end here.
    if (!(v >= 1.0f)) return 0;
    // The constant is 2^32, which a float holds exactly. The next float below it is 4294967040,
    // which fits the word, so the cast below is defined.
    if (v >= 4294967296.0f) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(v);
}

std::uint32_t lastFrame(const S_FRAME_ANIMATION* animation) {
    // Without the test a count of 0 would wrap to the largest word and clampIndex would let every
    // index through.
    return animation->frameCount ? animation->frameCount - 1 : 0;
}

std::uint32_t clampIndex(const S_FRAME_ANIMATION* animation, std::int32_t index) {
    // Has to come before the cast: -1 as an unsigned word would be huge and clamp to the last
    // rectangle instead of the first.
    if (index < 0) return 0;
    const auto i = static_cast<std::uint32_t>(index);
    const std::uint32_t last = lastFrame(animation);
    return i < last ? i : last;
}

float* copyRect(const S_FRAME_ANIMATION* animation, float* out4, std::uint32_t i) {
    // The index is not checked here, so callers clamp it first.
    std::memcpy(out4, animation->rect(i), 4 * sizeof(float));
    return out4;
}

void initWrapped(const S_FRAME_ANIMATION* animation, S_FRAME_STATE* state, std::uint32_t n) {
    // Only startFrame and frame are set; life and age are left for the caller to fill.
    state->startFrame = wrapCount(n, animation->frameCount);
    state->frame = static_cast<float>(state->startFrame);
}

float* rectAt(const S_FRAME_ANIMATION* animation, float* out4, std::int32_t index, float) {
    return copyRect(animation, out4, clampIndex(animation, index));
}

std::uint32_t wrapIndexPlain(const S_FRAME_ANIMATION* animation, std::uint32_t n) {
    return wrapCount(n, animation->frameCount);
}

float keepFrame(const S_FRAME_ANIMATION*, float frame, std::uint32_t, float, float) {
    return frame;
}

void updateNothing(const S_FRAME_ANIMATION*, S_FRAME_STATE*) {}

// Kind 1: speed frames a second from the start frame.
float evaluateLoopTime(const S_FRAME_ANIMATION* animation, float, std::uint32_t startFrame,
                       float age, float) {
    // With speed 10, start frame 3, age 0.45 and 8 frames this is 4.5 + 3 = 7.5.
    return remainderOf(animation->speed * age + static_cast<float>(startFrame),
                       frameCountOf(animation));
}

void updateLoopTime(const S_FRAME_ANIMATION* animation, S_FRAME_STATE* state) {
    // Recomputed from the age and the untouched start frame, not added to the last frame, so
    // rounding does not build up over many updates.
    state->frame =
        remainderOf(state->age * animation->speed + static_cast<float>(state->startFrame),
                    frameCountOf(animation));
}

// Kind 2: speed frames over the whole life.
float evaluateLoopLife(const S_FRAME_ANIMATION* animation, float, std::uint32_t startFrame,
                       float age, float life) {
    // With speed 4, age 0.75 and life 2 the frame is 1.5 past the start frame.
    return remainderOf(animation->speed * age / life + static_cast<float>(startFrame),
                       frameCountOf(animation));
}

void updateLoopLife(const S_FRAME_ANIMATION* animation, S_FRAME_STATE* state) {
    state->frame = remainderOf(
        state->age * animation->speed / state->life + static_cast<float>(state->startFrame),
        frameCountOf(animation));
}

// Kind 3: the state counts steps, each frame held for speed steps.
float stepPeriod(const S_FRAME_ANIMATION* animation) {
    // One full cycle in steps: 4 frames at speed 2 make 8. A speed of 0 would make the period 0
    // and the remainder NaN, hence the refusal in checkFrameAnimation.
    return frameCountOf(animation) * animation->speed;
}

float evaluateHeldSteps(const S_FRAME_ANIMATION* animation, float frame, std::uint32_t, float,
                        float) {
    return remainderOf(frame + 1.0f, stepPeriod(animation));
}

void updateHeldSteps(const S_FRAME_ANIMATION* animation, S_FRAME_STATE* state) {
    // Each call is one step whatever time has passed, so the pace follows the number of updates.
    // Step 7 of a period of 8 goes back to 0.
    state->frame = remainderOf(state->frame + 1.0f, stepPeriod(animation));
}

void initHeldSteps(const S_FRAME_ANIMATION* animation, S_FRAME_STATE* state, std::uint32_t n) {
    // Frame n begins at step n x speed: n = 5 at speed 2 with 4 frames is 10, wrapped at 8 to step
    // 2, which rectHeldSteps shows as rectangle 1.
    const float v = remainderOf(static_cast<float>(n) * animation->speed, stepPeriod(animation));
    state->startFrame = truncateToWord(v);
    state->frame = static_cast<float>(state->startFrame);
}

float* rectHeldSteps(const S_FRAME_ANIMATION* animation, float* out4, std::int32_t index, float) {
    // The index is a step here, not a frame: step 7 at speed 2 is 3.5 and shows rectangle 3.
    const float step = static_cast<float>(index) / animation->speed;
    std::uint32_t i = truncateToWord(step);
    const std::uint32_t last = lastFrame(animation);
    // Only the upper end needs clamping, since truncateToWord has already turned negative and NaN
    // quotients into 0.
    if (i > last) i = last;
    return copyRect(animation, out4, i);
}

std::uint32_t wrapIndexHeldSteps(const S_FRAME_ANIMATION* animation, std::uint32_t n) {
    // Wraps the frame first and scales it to steps afterwards, so n = 5 with 4 frames at speed 2
    // gives 1 x 2 = 2.
    return truncateToWord(static_cast<float>(wrapCount(n, animation->frameCount)) *
                          animation->speed);
}

// Kind 4: the rectangle moves by speed/1024 texture units a second, wrapped by its size rounded
// up. A zero-sized side has no period to wrap in and stays put.
float scrollShift(std::int16_t speed, float age, float side) {
    // The absolute value lets a mirrored rectangle, whose maximum lies below its minimum, scroll
    // like a plain one.
    const float period = std::ceil(std::fabs(side));
    if (period == 0.0f) return 0.0f;
    // The shift keeps the sign of the speed: -256 for 3 s is -0.75, not wrapped up to a positive
    // value.
    return remainderOf(static_cast<float>(speed) * age / 1024.0f, period);
}

float* rectScroll(const S_FRAME_ANIMATION* animation, float* out4, std::int32_t index, float age) {
    // Copied first because the periods come from the sides in out4; the record's own rectangle is
    // not written.
    copyRect(animation, out4, clampIndex(animation, index));
    std::int16_t scroll[2];
    std::memcpy(scroll, reinterpret_cast<const std::uint8_t*>(animation) + 8, sizeof scroll);
    const float du = scrollShift(scroll[0], age, out4[2] - out4[0]);
    const float dv = scrollShift(scroll[1], age, out4[3] - out4[1]);
    // Both edges of an axis move by the same shift, so the rectangle keeps its size.
    out4[0] += du;
    out4[2] += du;
    out4[1] += dv;
    out4[3] += dv;
    return out4;
}

// Indexed by kind, so the rows have to stay in the order of the FRAME_ANIMATION values, and the
// columns in the order update, evaluate, init, getRect, wrapIndex.
constexpr S_FRAME_ANIMATION_OPS kRows[kFrameAnimationKindCount] = {
    {updateNothing, keepFrame, initWrapped, rectAt, wrapIndexPlain},
    {updateLoopTime, evaluateLoopTime, initWrapped, rectAt, wrapIndexPlain},
    {updateLoopLife, evaluateLoopLife, initWrapped, rectAt, wrapIndexPlain},
    {updateHeldSteps, evaluateHeldSteps, initHeldSteps, rectHeldSteps, wrapIndexHeldSteps},
    {updateNothing, keepFrame, initWrapped, rectScroll, wrapIndexPlain},
};

}  // namespace frame_animation_impl

const S_FRAME_ANIMATION_OPS& frameAnimationOps(std::uint32_t kind) {
    // A kind past the table gets the fixed row instead of a read beyond the array.
    return frame_animation_impl::kRows[kind < kFrameAnimationKindCount ? kind
                                                                       : FRAME_ANIMATION_FIXED];
}

bool checkFrameAnimation(const void* record, std::uint32_t available) {
    // The head has to be present before the three reads below, which reach up to byte 16.
    if (!record || available < kFrameAnimationHeadBytes) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(record);
    std::uint32_t kind = 0;
    float speed = 0.0f;
    std::uint32_t count = 0;
    std::memcpy(&kind, bytes, 4);
    std::memcpy(&speed, bytes + 8, 4);
    std::memcpy(&count, bytes + 12, 4);
    if (kind >= kFrameAnimationKindCount || count == 0) return false;
    // Other kinds only multiply by the speed or, for kind 4, hold scroll values in that word. -0
    // compares equal to 0 and is refused as well.
    if (kind == FRAME_ANIMATION_HELD_STEPS && speed == 0.0f) return false;
    // Summed in 64 bits because 16 x 2^28 would wrap to 0 in 32 and pass. Two rectangles need 16 +
    // 32 = 48 bytes.
    return std::uint64_t{kFrameAnimationHeadBytes} + std::uint64_t{16} * count <= available;
}

}  // namespace mgfx
