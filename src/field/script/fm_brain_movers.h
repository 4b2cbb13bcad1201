// The brain's three movers: the position mover (a Move with the brain position), the rotation
// tween (Rot, FMRotation with its owner) and the scale tween (Scale, FMScale).
//
// Tweens carry four floats from a value to a target at a constant step per second; a tween with
// no time left reaches its target on the step that passes the end and reports running for one
// more step. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/modes/core/event_exec.h"
#include "camera/effect/move_data.h"
#include "gfx/model/gfx_math.h"

class FMICharacter;

// The brain position and its current move (owned by the Move base).
class FMPositionMover : public Move {
public:
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
};

class Rot {
public:
    Rot() = default;
    virtual ~Rot() = default;
    Rot(const Rot&) = delete;
    Rot& operator=(const Rot&) = delete;

    // Nothing when time <= 0; else value = start, step = (target - start) / time, running.
    virtual void start(const Vector4& start, const Vector4& target, float time);
    virtual bool isMoving() const { return running != 0; }
    virtual Vector4 getValue() const { return value; }
    // One tween step of dt.
    virtual void update(float dt);
    // Adds 2 pi while below -pi, subtracts 2 pi while above pi.
    virtual float wrapAngle(float angle) const;

    float remaining = 0.0f;
    Vector4 value{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 target{0.0f, 0.0f, 0.0f, 0.0f};
    std::uint8_t running = 0;
    Vector4 step{0.0f, 0.0f, 0.0f, 0.0f};
};

class FMRotation : public Rot {
public:
    explicit FMRotation(FMICharacter* owner) : owner(owner) {}
    // As Rot's, but time <= 0 sets value = start at once (not running).
    void start(const Vector4& start, const Vector4& target, float time) override;

    FMICharacter* owner;
};

class Scale {
public:
    Scale() = default;
    virtual ~Scale() = default;
    Scale(const Scale&) = delete;
    Scale& operator=(const Scale&) = delete;

    // As Rot::start, also storing mode.
    virtual void start(const Vector4& start, const Vector4& target, float time, std::int32_t mode);
    // Target (three words / 100, zero unless all three are there), time (word / 100, 0 when
    // missing), mode (0 when missing) from words[index] on, index advanced over what was read;
    // then start(startValue, target, time, mode).
    void startFromWords(const EventCommand& words, std::size_t& index, const Vector4& startValue);
    virtual bool isMoving() const { return running != 0; }
    virtual Vector4 getValue() const { return value; }
    virtual void update(float dt);

    Vector4 value{1.0f, 1.0f, 1.0f, 0.0f};
    Vector4 target{1.0f, 1.0f, 1.0f, 0.0f};
    std::int32_t mode = 0;
    float remaining = 0.0f;
    Vector4 step{0.0f, 0.0f, 0.0f, 0.0f};
    std::uint8_t running = 0;
};

class FMScale : public Scale {
public:
    // Time <= 0 sets the value at once, as FMRotation::start.
    void start(const Vector4& start, const Vector4& target, float time, std::int32_t mode) override;
};
