// UtilMove: the timed linear tween of a float or a 4-float vector (start, target, current and
// the seconds remaining), which fades, cursor lines and camera moves use.
//
// update(dt): when the time remaining is not above 0, or would not stay above 0 after dt, the
// current value becomes the target and nothing remains; otherwise current += (target - current)
// x dt / remaining and remaining -= dt. The motion is linear in time and ends exactly on the
// target. The vector form applies the same factor to all four components. A tween belongs to one
// thread at a time.
#pragma once

#include "gfx/model/gfx_math.h"

namespace util_move_detail {

inline float approach(float current, float target, float k) {
    return current + (target - current) * k;
}

inline Vector4 approach(const Vector4& current, const Vector4& target, float k) {
    return {approach(current.x, target.x, k), approach(current.y, target.y, k),
            approach(current.z, target.z, k), approach(current.w, target.w, k)};
}

}  // namespace util_move_detail

template <class T>
class UtilMove {
public:
    UtilMove() : UtilMove(T{}) {}
    explicit UtilMove(const T& value) : start(value), target(value), current(value) {}
    virtual ~UtilMove() = default;

    // Everything at the value, nothing remaining.
    void set(const T& value) {
        start = target = current = value;
        remaining = 0.0f;
    }
    // At the value at once, starting from the current one.
    void jump(const T& value) {
        start = current;
        target = current = value;
        remaining = 0.0f;
    }
    // Towards the value over the seconds; at once when not positive.
    void moveTo(const T& value, float seconds) {
        start = current;
        target = value;
        remaining = seconds;
        if (seconds <= 0.0f) {
            current = value;
            remaining = 0.0f;
        }
    }
    void update(float dt) {
        if (!(remaining > 0.0f) || remaining - dt <= 0.0f) {
            current = target;
            remaining = 0.0f;
            return;
        }
        current = util_move_detail::approach(current, target, dt / remaining);
        remaining -= dt;
    }
    bool isRunning() const { return remaining > 0.0f; }

    T start;
    T target;
    T current;
    float remaining = 0.0f;
};
