// Motion curves: a 4-float value (usually a position) carried from a start to an end over time
// by one of five laws (straight line with a bulge, accelerating line, circle or spiral, thrown
// arc, timed ease), with an optional facing along the travel and a notice time. A Move owns one
// curve. Event scripts build curves from command words (buildMoveDataFromEvent).
//
// Times are seconds, angles radians unless a line says otherwise, distances world units. Curves
// come from the default heap (plain new, nothrow) and are deleted with delete. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/modes/core/event_exec.h"
#include "gfx/model/gfx_math.h"

// Curve kinds and look modes as the event scripts name them.
enum : std::int32_t {
    MOVE_NORMAL = 0,
    MOVE_CIRCLE = 1,
    MOVE_ACCEL = 2,
    MOVE_ABSH = 3,
    MOVE_FIX_ACCEL = 4,
};
enum : std::int32_t {
    MOVE_LOOK_NONE = 0,
    MOVE_LOOK_Y = 1,
    MOVE_LOOK_ALL = 2,
};

class MoveData {
public:
    virtual ~MoveData() = default;
    MoveData(const MoveData&) = delete;
    MoveData& operator=(const MoveData&) = delete;

    // The common frame: remaining time <= 0 clears moving and notice; while moving, the
    // remaining time falls by dt, the kind's law advances the value, the heading follows (with
    // a look mode), the notice clears once the remaining time is at or below the notice time,
    // and the kind's end test may snap to the end.
    virtual void update(float dt) = 0;
    // MdNormal only (empty for the others): only above 0.033333335 s left.
    virtual void jumpTo(const Vector4& point) { (void)point; }
    virtual void jumpToKeepTime(const Vector4& point) { (void)point; }
    // MdAccel answers and sets its speed; the others 0 and nothing.
    virtual float getSpeed() const { return 0.0f; }
    virtual void setSpeed(float speed) { (void)speed; }
    // MdNormal answers its velocity; the others zero.
    virtual Vector4 getVelocity() const { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    // The value one step of dt later; changes nothing. Base: zero.
    virtual Vector4 predict(float dt) const {
        (void)dt;
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }

    void setNoticeTime(float seconds);
    void setRemainingTime(float seconds) { m_remaining = seconds; }
    // Moves the end the curve heads for (the law's own state is left alone).
    void setEnd(const Vector4& end) { m_end = end; }
    // (pitch, yaw, 0, 0); the answer is whether the heading is valid.
    bool getHeading(Vector4& out) const;
    // Distance from the point to the end x 0.01 / remaining time; half of it unless full.
    float getTravelSpeed(const Vector4& point, bool full) const;

    const Vector4& getCurrent() const { return m_current; }
    const Vector4& getEnd() const { return m_end; }
    float getRemainingTime() const { return m_remaining; }
    bool isMoving() const { return m_moving != 0; }
    bool isNoticePending() const { return m_notice != 0; }
    float getNoticeTime() const { return m_noticeTime; }
    std::int32_t getLookMode() const { return m_lookMode; }
    void setLookMode(std::int32_t mode) { m_lookMode = mode; }

protected:
    MoveData() = default;
    // Heading from a travel direction, by the look mode.
    void computeHeading(const Vector4& direction);
    // The opening of the common frame: clears moving and notice once no time remains, and
    // answers whether the curve advances this time (then the remaining time has fallen by dt).
    bool beginFrame(float dt);
    // After the kind's law: the heading follows the travel (with a look mode) and the notice
    // clears once the remaining time is at or below the notice time.
    void followAndNotice();
    // The end test's snap: at the end value, nothing remaining.
    void snapToEnd();

    Vector4 m_current{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_end{0.0f, 0.0f, 0.0f, 0.0f};
    float m_remaining = 0.0f;
    std::uint8_t m_moving = 0;
    float m_noticeTime = 0.0f;
    std::uint8_t m_notice = 0;
    std::int32_t m_lookMode = MOVE_LOOK_NONE;
    std::uint8_t m_headingValid = 0;
    Vector4 m_previous{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_heading{0.0f, 0.0f, 0.0f, 0.0f};
};

// Straight line from start to end at a speed, bent by an acceleration given in the path's own
// frame; arrives exactly at the end.
class MdNormal : public MoveData {
public:
    static MdNormal* create(const Vector4& start, const Vector4& end, float speed,
                            const Vector4& acceleration);
    void update(float dt) override;
    void jumpTo(const Vector4& point) override;
    void jumpToKeepTime(const Vector4& point) override;
    Vector4 getVelocity() const override { return m_velocity; }
    Vector4 predict(float dt) const override;
    const Vector4& getAcceleration() const { return m_acceleration; }

private:
    MdNormal(const Vector4& start, const Vector4& end, float speed, const Vector4& acceleration);
    Vector4 m_velocity{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_acceleration{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_start{0.0f, 0.0f, 0.0f, 0.0f};
};

// Straight line whose speed changes evenly from a start speed to an end speed. A mean speed of
// 0 or below (both speeds 0 included) gives a curve that stays at the start and is finished.
class MdAccel : public MoveData {
public:
    static MdAccel* create(const Vector4& start, const Vector4& end, float startSpeed,
                           float endSpeed, bool clamp);
    void update(float dt) override;
    float getSpeed() const override { return m_speed; }
    void setSpeed(float speed) override { m_speed = speed; }
    Vector4 predict(float dt) const override;
    virtual void restart();
    float getAcceleration() const { return m_acceleration; }

private:
    MdAccel(const Vector4& start, const Vector4& end, float startSpeed, float endSpeed, bool clamp);
    Vector4 m_start{0.0f, 0.0f, 0.0f, 0.0f};
    float m_speed = 0.0f;
    float m_endSpeed = 0.0f;
    float m_acceleration = 0.0f;
    std::uint8_t m_clamp = 0;
};

// Circle or spiral about a centre, tilted; angles in degrees and angular speeds in degrees per
// second at creation.
class MdCircle : public MoveData {
public:
    static MdCircle* create(const Vector4& centre, const Vector4& tiltDegrees, float startRadius,
                            float endRadius, float heightChange, float startAngle, float endAngle,
                            float startAngularSpeed, float endAngularSpeed);
    void update(float dt) override;
    Vector4 predict(float dt) const override;

private:
    MdCircle(const Vector4& centre, const Vector4& tiltDegrees, float startRadius, float endRadius,
             float heightChange, float startAngle, float endAngle, float startAngularSpeed,
             float endAngularSpeed);
    // The point for an angle at the current radius and height rules.
    Vector4 pointAt(float angle) const;
    Vector4 m_centre{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_tilt{0.0f, 0.0f, 0.0f, 0.0f};
    float m_radius = 0.0f;
    float m_radiusRate = 0.0f;
    float m_startRadius = 0.0f;
    float m_endRadius = 0.0f;
    float m_height = 0.0f;
    float m_heightRate = 0.0f;
    float m_heightChange = 0.0f;
    float m_angle = 0.0f;
    float m_startAngle = 0.0f;
    float m_endAngularSpeed = 0.0f;
    float m_angularSpeed = 0.0f;
    float m_angularAcceleration = 0.0f;
    float m_endAngle = 0.0f;
};

// Thrown arc under gravity that rises to an apex height above the start and lands on the end.
class MdAbsh : public MoveData {
public:
    static MdAbsh* create(const Vector4& start, const Vector4& end, float speed, float apexHeight);
    void update(float dt) override;
    Vector4 predict(float dt) const override;
    const Vector4& getLaunchVelocity() const { return m_velocity; }
    float getGravity() const { return m_gravity; }

private:
    MdAbsh(const Vector4& start, const Vector4& end, float speed, float apexHeight);
    void computeLaunch(float speed);
    Vector4 m_start{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_velocity{0.0f, 0.0f, 0.0f, 0.0f};
    float m_horizontalSpeed = 0.0f;
    float m_verticalSpeed = 0.0f;
    float m_apexHeight = 0.0f;
    float m_gravity = 0.0f;
};

// Timed ease from start to end: rate 0 linear, 100 fast then slow, -100 slow then fast.
class MdFixAccel : public MoveData {
public:
    static MdFixAccel* create(const Vector4& start, const Vector4& end, float time,
                              std::int32_t ratePercent);
    void update(float dt) override;
    Vector4 predict(float dt) const override;

private:
    MdFixAccel(const Vector4& start, const Vector4& end, float time, std::int32_t ratePercent);
    Vector4 m_start{0.0f, 0.0f, 0.0f, 0.0f};
    float m_totalTime = 0.0f;
    std::int32_t m_rate = 0;
};

// Builds a curve from event words at words[cursor] on: the end position (readEventPosition),
// the look mode (read only for 0x73000012, 0x73000014 and 0x73000029, the command being
// words[0]), the kind word (default 0) and the kind's words; each absent word takes its default.
// A kind above 4 (or below 0) builds none: true with out null. Otherwise true with out the new
// curve (the caller owns it). Never reads past the last word.
bool buildMoveDataFromEvent(const EventCommand& words, std::size_t& cursor, const Vector4& start,
                            MoveData*& out);

// The owner of at most one curve.
class Move {
public:
    Move() = default;
    virtual ~Move() { delete m_data; }
    Move(const Move&) = delete;
    Move& operator=(const Move&) = delete;

    // Deletes the old curve and keeps the new one (null allowed).
    void setMoveData(MoveData* data);
    MoveData* getMoveData() const { return m_data; }
    void setNoticeTime(float seconds);
    // buildMoveDataFromEvent; the curve is replaced only when one was built.
    bool setFromEvent(const EventCommand& words, std::size_t& cursor, const Vector4& start);

private:
    MoveData* m_data = nullptr;
};

// The heading about y from a to b: atan2(b.x - a.x, b.z - a.z), 0 when both differences are 0.
float getDirY(const Vector4& a, const Vector4& b);
// Adds 2 pi while below -pi and subtracts 2 pi while above pi.
float wrapAnglePi(float angle);
