// The brain's rotation and scale tweens.
#include "field/script/fm_brain_movers.h"

namespace fm_brain_movers_detail {

// The tween step shared by Rot and Scale: running is cleared one step after the end passes.
void stepTween(float dt, float& remaining, Vector4& value, const Vector4& target,
               const Vector4& step, std::uint8_t& running) {
    // This test comes before the step, so isMoving still reports true after the step that lands on
    // the target. With time 1.0 and dt 0.4, remaining goes 0.6, 0.2, -0.2; the third call sets the
    // target and the fourth clears running.
    if (remaining < 0.0f) running = 0;
    if (running == 0) return;
    remaining -= dt;
    value.x += step.x * dt;
    value.y += step.y * dt;
    value.z += step.z * dt;
    value.w += step.w * dt;
    // The last step usually overshoots, 1.2 times the distance in the example above, so the target
    // replaces the sum and rounding errors go with it.
    if (remaining < 0.0f) value = target;
}

// Divides by time, so it must not be zero; both callers return first when time <= 0.
Vector4 stepOver(const Vector4& start, const Vector4& target, float time) {
    return {(target.x - start.x) / time, (target.y - start.y) / time, (target.z - start.z) / time,
            (target.w - start.w) / time};
}

Vector4 difference(const Vector4& start, const Vector4& target) {
    return {target.x - start.x, target.y - start.y, target.z - start.z, target.w - start.w};
}

}  // namespace fm_brain_movers_detail

void Rot::start(const Vector4& startValue, const Vector4& targetValue, float time) {
    // Returning before any field is written leaves a tween already under way untouched.
    if (time <= 0.0f) return;
    value = startValue;
    target = targetValue;
    remaining = time;
    step = fm_brain_movers_detail::stepOver(startValue, targetValue, time);
    running = 1;
}

void Rot::update(float dt) {
    fm_brain_movers_detail::stepTween(dt, remaining, value, target, step, running);
}

// Neither start nor update wraps, so a tween from 3.0 to -3.0 turns back through 0.
float Rot::wrapAngle(float angle) const { return wrapAnglePi(angle); }

void FMRotation::start(const Vector4& startValue, const Vector4& targetValue, float time) {
    if (time > 0.0f) {
        // The qualified name calls the base version; a plain start would call this override again
        // without end.
        Rot::start(startValue, targetValue, time);
        return;
    }
    // No time: the value is there at once and the tween stands still.
    value = startValue;
    target = targetValue;
    remaining = time;
    step = fm_brain_movers_detail::difference(startValue, targetValue);
    // Also stops an earlier tween. With running 0, stepTween returns before it applies step, which
    // here holds the whole undivided difference.
    running = 0;
}

void Scale::start(const Vector4& startValue, const Vector4& targetValue, float time,
                  std::int32_t modeValue) {
    if (time <= 0.0f) return;
    value = startValue;
    target = targetValue;
    mode = modeValue;
    remaining = time;
    step = fm_brain_movers_detail::stepOver(startValue, targetValue, time);
    running = 1;
}

void Scale::startFromWords(const EventCommand& words, std::size_t& index,
                           const Vector4& startValue) {
    const std::size_t count = words.size();
    Vector4 targetValue{0.0f, 0.0f, 0.0f, 0.0f};
    // The index is checked first because count - index is unsigned and would wrap to a huge number
    // past the end. Words 150, 200, 100, 50, 2 give target (1.5, 2, 1), time 0.5 and mode 2.
    if (index < count && count - index >= 3) {
        targetValue.x = static_cast<float>(words[index]) / 100.0f;
        targetValue.y = static_cast<float>(words[index + 1]) / 100.0f;
        targetValue.z = static_cast<float>(words[index + 2]) / 100.0f;
        index += 3;
    }
    float time = 0.0f;
    if (index < count) time = static_cast<float>(words[index++]) / 100.0f;
    std::int32_t modeValue = 0;
    if (index < count) modeValue = words[index++];
    // A virtual call: with time 0, an FMScale sets its value at once while a plain Scale changes
    // nothing.
    start(startValue, targetValue, time, modeValue);
}

void Scale::update(float dt) {
    fm_brain_movers_detail::stepTween(dt, remaining, value, target, step, running);
}

void FMScale::start(const Vector4& startValue, const Vector4& targetValue, float time,
                    std::int32_t modeValue) {
    if (time > 0.0f) {
        Scale::start(startValue, targetValue, time, modeValue);
        return;
    }
    value = startValue;
    target = targetValue;
    mode = modeValue;
    remaining = time;
    step = fm_brain_movers_detail::difference(startValue, targetValue);
    running = 0;
}
