// The curved curves: a circle or spiral about a tilted centre, and a thrown arc under gravity.
#include <cmath>
#include <new>

#include "camera/effect/move_data.h"
#include "camera/effect/move_data_math.h"

namespace mdm = move_data_math;

namespace {

constexpr float kMdDegreesToRadians = 0.017453292f;
// Only a starting value: computeLaunch replaces it with the gravity that fits the arc.
constexpr float kMdGravity = 9.8f;
constexpr float kMdHalfPi = 1.57079633f;

}  // namespace

// ---- MdCircle

MdCircle* MdCircle::create(const Vector4& centre, const Vector4& tiltDegrees, float startRadius,
                           float endRadius, float heightChange, float startAngle, float endAngle,
                           float startAngularSpeed, float endAngularSpeed) {
    return new (std::nothrow) MdCircle(centre, tiltDegrees, startRadius, endRadius, heightChange,
                                       startAngle, endAngle, startAngularSpeed, endAngularSpeed);
}

MdCircle::MdCircle(const Vector4& centre, const Vector4& tiltDegrees, float startRadius,
                   float endRadius, float heightChange, float startAngle, float endAngle,
                   float startAngularSpeed, float endAngularSpeed)
    : m_centre(centre),
      m_tilt(mdm::scale(tiltDegrees, kMdDegreesToRadians)),
      m_radius(startRadius),
      m_startRadius(startRadius),
      m_endRadius(endRadius),
      m_heightChange(heightChange),
      m_angle(startAngle * kMdDegreesToRadians),
      m_startAngle(startAngle * kMdDegreesToRadians),
      m_endAngularSpeed(endAngularSpeed * kMdDegreesToRadians),
      m_angularSpeed(startAngularSpeed * kMdDegreesToRadians),
      m_endAngle(endAngle * kMdDegreesToRadians) {
    // Equal angles leave the curve not moving, as does a zero time below; update divides by the
    // angle span without a test and relies on this.
    if (startAngle == endAngle) return;
    // An evenly changing speed covers the span in span / mean speed: 360 degrees at 10 rising to
    // 30 degrees per second takes 18 s. The mean needs the sign of the span; going from 360 to 0
    // at positive speeds gives a negative time and a curve that is finished at once.
    const float mean = (m_angularSpeed + m_endAngularSpeed) * 0.5f;
    float time = 0.0f;
    if (mean != 0.0f) {
        time = (m_endAngle - m_startAngle) / mean;
        if (time > 0.0f) m_angularAcceleration = (m_endAngularSpeed - m_angularSpeed) / time;
    }
    if (!(time > 0.0f) || !std::isfinite(time)) return;
    m_remaining = time;
    m_radiusRate = (endRadius - startRadius) / time;
    m_heightRate = heightChange / time;
    m_moving = 1;
}

Vector4 MdCircle::pointAt(float angle) const {
    const float span = m_endAngle - m_startAngle;
    // Progress follows the angle, not the time. With radius 100 to 200, height 50 and angles 0 to
    // 360, an angle of 180 degrees gives radius 150 and height 25.
    const float progress = span != 0.0f ? (angle - m_startAngle) / span : 0.0f;
    const float radius = m_startRadius + (m_endRadius - m_startRadius) * progress;
    const float height = m_heightChange * progress;
    // Along the circle's own x at the radius and its y at the height, turned about its y, the
    // circle tilted about x then z, turned about y and placed at the centre.
    Vector4 p{radius, height, 0.0f, 0.0f};
    p = matrixRotationY(angle).rotateVector(p);
    p = matrixRotationX(m_tilt.x).rotateVector(p);
    p = makeRotationZ(m_tilt.z).rotateVector(p);
    p = matrixRotationY(m_tilt.y).rotateVector(p);
    return {m_centre.x + p.x, m_centre.y + p.y, m_centre.z + p.z, m_centre.w};
}

void MdCircle::update(float dt) {
    if (!beginFrame(dt)) return;
    // The speed changes before the angle moves. predict repeats this order and the end clamp to
    // give the value the next update would reach, so the two must change together.
    m_angularSpeed += m_angularAcceleration * dt;
    m_angle += m_angularSpeed * dt;
    if (m_remaining <= 0.0f) {
        const bool forward = m_endAngle > m_startAngle;
        // Only an angle past the end is pulled back, with the comparison turned round for a circle
        // that runs downwards.
        if (forward ? m_angle > m_endAngle : m_angle < m_endAngle) m_angle = m_endAngle;
        m_remaining = 0.0f;
    }
    const float span = m_endAngle - m_startAngle;
    const float progress = (m_angle - m_startAngle) / span;
    m_radius = m_startRadius + (m_endRadius - m_startRadius) * progress;
    m_height = m_heightChange * progress;
    m_current = pointAt(m_angle);
    followAndNotice();
}

Vector4 MdCircle::predict(float dt) const {
    // A circle that never moved reports its value (the zero vector).
    if (m_moving == 0) return m_current;
    const float speed = m_angularSpeed + m_angularAcceleration * dt;
    float angle = m_angle + speed * dt;
    if (m_remaining - dt <= 0.0f) {
        const bool forward = m_endAngle > m_startAngle;
        if (forward ? angle > m_endAngle : angle < m_endAngle) angle = m_endAngle;
    }
    return pointAt(angle);
}

// ---- MdAbsh

MdAbsh* MdAbsh::create(const Vector4& start, const Vector4& end, float speed, float apexHeight) {
    return new (std::nothrow) MdAbsh(start, end, speed, apexHeight);
}

MdAbsh::MdAbsh(const Vector4& start, const Vector4& end, float speed, float apexHeight)
    : m_start(start), m_horizontalSpeed(speed), m_apexHeight(apexHeight) {
    m_end = end;
    if (!(speed > 0.0f)) return;
    m_current = start;
    m_remaining = 0.0f;
    m_gravity = kMdGravity;
    if (apexHeight != 0.0f) {
        computeLaunch(speed);
        // Set even when computeLaunch found no arc; the remaining time is then 0, so the first
        // update clears it and the value stays at the start.
        m_moving = 1;
    }
}

// Finds the launch angle, flight time and gravity with which the given launch speed peaks at the
// apex height and lands on the end. For e = 400, level ends, apex 100 and speed 100, theta is 45
// degrees, both speeds are 70.7, the flight lasts 5.66 s and gravity comes out as 25.
void MdAbsh::computeLaunch(float speed) {
    const Vector4 d = mdm::sub(m_end, m_start);
    const float e = std::sqrt(d.x * d.x + d.z * d.z);
    const float ux = e > 0.0f ? d.x / e : 0.0f;
    const float uz = e > 0.0f ? d.z / e : 0.0f;
    m_velocity.w = m_end.w - m_start.w;
    const float h = m_apexHeight;
    // The end above the apex, or an apex below the start: no arc, it stops at once.
    if (h - d.y < 0.0f || h < 0.0f) {
        m_remaining = 0.0f;
        return;
    }
    const float g = std::sqrt(h);
    const float k = std::sqrt(h - d.y);
    const float theta = e > 0.0f ? std::atan((k * g + h) * 2.0f / e) : kMdHalfPi;
    m_horizontalSpeed = std::cos(theta) * speed;
    m_verticalSpeed = std::sin(theta) * speed;
    // No horizontal distance leaves the time at 0, so such a curve does not rise at all.
    if (e == 0.0f) return;
    m_remaining = e / m_horizontalSpeed;
    // Rise and fall times go as the square roots of their heights, so g / (k + g) is the rising
    // share of the flight, and gravity must use up the vertical speed in that time.
    m_gravity = m_verticalSpeed / (m_remaining * g / (k + g));
    m_velocity = {ux * m_horizontalSpeed, m_verticalSpeed, uz * m_horizontalSpeed,
                  (m_end.w - m_start.w) * m_horizontalSpeed};
}

void MdAbsh::update(float dt) {
    if (!beginFrame(dt)) return;
    m_velocity.y -= m_gravity * dt;
    m_current = mdm::add(m_current, mdm::scale(m_velocity, dt));
    followAndNotice();
    // The falling test matters when the end lies above the start: the value begins below the end
    // height, and without the test the curve would land while still rising. The heading is taken
    // before the snap, so the jump to the end does not turn it.
    if (m_end.y >= m_current.y && m_velocity.y <= 0.0f) snapToEnd();
    if (m_remaining <= 0.0f) m_current = m_end;
}

// Takes the same step as update and answers the end under the same two conditions. With no time
// left it answers the end even for a curve that never moved.
Vector4 MdAbsh::predict(float dt) const {
    const float vy = m_velocity.y - m_gravity * dt;
    const Vector4 next{m_current.x + m_velocity.x * dt, m_current.y + vy * dt,
                       m_current.z + m_velocity.z * dt, m_current.w + m_velocity.w * dt};
    if (m_remaining - dt <= 0.0f) return m_end;
    if (next.y <= m_end.y && vy <= 0.0f) return m_end;
    return next;
}
