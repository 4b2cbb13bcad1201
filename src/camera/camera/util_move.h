// The small value templates of the cameras, fades and widgets, each for a float and for a
// 4-float vector: UtilMove (a timed linear tween), LinerInc (a constant-rate approach),
// SpringData (a damped spring) and AccelData (a value with a speed). Distances of the vector
// forms are taken over x, y and z; their steps move all four components.
//
// UtilMove holds start, target, current and the seconds remaining.
// update(dt): when the time remaining is not above 0, or would not stay above 0 after dt, the
// current value becomes the target and nothing remains; otherwise current += (target - current)
// x dt / remaining and remaining -= dt. The motion is linear in time and ends exactly on the
// target. The vector form applies the same factor to all four components. A tween belongs to one
// thread at a time.
#pragma once

#include <cmath>

#include "gfx/model/gfx_math.h"

namespace util_move_detail {

inline float approach(float current, float target, float k) {
    return current + (target - current) * k;
}

inline Vector4 approach(const Vector4& current, const Vector4& target, float k) {
    return {approach(current.x, target.x, k), approach(current.y, target.y, k),
            approach(current.z, target.z, k), approach(current.w, target.w, k)};
}

inline float distance(float a, float b) { return std::fabs(b - a); }

inline float distance(const Vector4& a, const Vector4& b) {
    const float x = b.x - a.x, y = b.y - a.y, z = b.z - a.z;
    return std::sqrt(x * x + y * y + z * z);
}

inline float length(float v) { return std::fabs(v); }

inline float length(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// (velocity + (target - current) x stiffness) x damping.
inline float springVelocity(float velocity, float current, float target, float stiffness,
                            float damping) {
    return (velocity + (target - current) * stiffness) * damping;
}

inline Vector4 springVelocity(const Vector4& velocity, const Vector4& current,
                              const Vector4& target, float stiffness, float damping) {
    return {springVelocity(velocity.x, current.x, target.x, stiffness, damping),
            springVelocity(velocity.y, current.y, target.y, stiffness, damping),
            springVelocity(velocity.z, current.z, target.z, stiffness, damping),
            springVelocity(velocity.w, current.w, target.w, stiffness, damping)};
}

inline float plus(float a, float b) { return a + b; }

inline Vector4 plus(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

}  // namespace util_move_detail

template <class T>
class UtilMove {
public:
    UtilMove() : UtilMove(T{}) {}
    explicit UtilMove(const T& value) : start(value), target(value), current(value) {}
    // Start, target, current and the seconds remaining as given.
    UtilMove(const T& from, const T& to, const T& now, float seconds)
        : start(from), target(to), current(now), remaining(seconds) {}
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

// Approaches the target at a constant rate (units per second) and stops on it.
//
// update(dt): with d the distance to the target, a step of rate x dt that reaches or passes it
// lands on the target; otherwise the value moves that far along the way (the vector form moves
// w by the same fraction).
template <class T>
class LinerInc {
public:
    LinerInc() : LinerInc(T{}) {}
    explicit LinerInc(const T& value, float unitsPerSecond = 0.1f)
        : target(value), current(value), rate(unitsPerSecond) {}
    virtual ~LinerInc() = default;

    // The rate that brings the current value to the target in the seconds; a time that is not
    // positive puts it there at once.
    void setDuration(float seconds) {
        if (!(seconds > 0.0f)) {
            current = target;
            return;
        }
        rate = util_move_detail::distance(current, target) / seconds;
    }
    void update(float dt) {
        const float d = util_move_detail::distance(current, target);
        const float step = rate * dt;
        // No distance left: on the target (also keeps the fraction below finite).
        if (step >= d || !(d > 0.0f)) {
            current = target;
            return;
        }
        current = util_move_detail::approach(current, target, step / d);
    }

    T target;
    T current;
    float rate = 0.1f;
};

// A damped spring toward the target, one step per update whatever the frame time:
// velocity = (velocity + (target - current) x stiffness) x damping, then the value lands on the
// target when the step would reach it (the velocity is kept), else moves by the velocity. At
// the target nothing changes.
template <class T>
class SpringData {
public:
    SpringData() : SpringData(T{}) {}
    explicit SpringData(const T& value) : target(value), current(value), velocity{} {}
    virtual ~SpringData() = default;

    void update() {
        const float d = util_move_detail::distance(current, target);
        if (d == 0.0f) return;
        velocity = util_move_detail::springVelocity(velocity, current, target, stiffness, damping);
        if (d <= util_move_detail::length(velocity)) {
            current = target;
        } else {
            current = util_move_detail::plus(current, velocity);
        }
    }

    T target;
    T current;
    T velocity;
    float stiffness = 0.05f;
    float damping = 0.8f;
};

// A value with a speed: plain fields that the camera kinds set (the value from commands, the
// speed from the pad) and read.
template <class T>
class AccelData {
public:
    AccelData() : AccelData(T{}) {}
    explicit AccelData(const T& initial) : value(initial), second{}, speed{} {}
    virtual ~AccelData() = default;

    T value;
    T second;
    T speed;
};
