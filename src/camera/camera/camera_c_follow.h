// Kinds 2 and 3: follow an event character with a lagging eye (follow) or look-at point
// (follow-dir). The character is kept as its kind and id and looked up again every frame; while
// it cannot be found the followed point stays where it last was.
//
// The lag step moves a follower toward its goal with a damped velocity: within threshold / 100
// it snaps; otherwise velocity = (velocity + unit(goal - follower) x speed x |gap| / 100) x
// damping, and the follower moves by it unless that would reach the goal, where it snaps. Game
// thread only.
#pragma once

#include "camera/camera/camera_controller.h"
#include "camera/effect/move_data.h"
#include "scene/curve/envelope.h"

class CameraChara;

// One lag step of follower toward goal with the velocity (x, y, z and w alike).
void cameraFollowLagStep(Vector4& follower, const Vector4& goal, Vector4& velocity, float speed,
                         float damping, float threshold);

// The hundredths word at the cursor, or the value when the word is absent.
float readFollowHundredths(const EventCommand& cmd, std::size_t& cursor, float value);

// The set-up words both follow kinds read from the cursor on: character kind and id, reference
// point, offset x, y, z (world units), speed and damping (hundredths) and threshold. An absent
// word keeps the value; the cursor ends past the words read.
void readCameraFollowSetup(const EventCommand& cmd, std::size_t& cursor, std::int32_t& charKind,
                           std::int32_t& charId, std::int32_t& pointKind, Vector4& offset,
                           float& speed, float& damping, float& threshold);

class CameraCFollow : public CameraC {
public:
    std::int32_t getKind() const override { return 2; }
    bool update(float dt, Camera& camera) override;
    // 0 the eye, 1 the target.
    Vector4 getPoint(std::int32_t index) const override;
    float getHeading() const override { return rotation.y; }
    void setBasePosition(const Vector4& position) override { anchor = position; }
    void takeOver(const Vector4& eyePoint, const Vector4& targetPoint) override;
    // 0x74000001: character kind, id, point, offset x, y, z, speed h, damping h, threshold,
    // keepEye, followRotation, rotateOffset (each only when present); then placed.
    bool setupFromCommand(const EventCommand& cmd) override;
    // 0x74000009 / 0x74000011 re-target, 0x7400000c offset length ease, 0x74000012 (taken,
    // nothing), 0x74000013 offset pitch and yaw, 0x74000014 lag parameters.
    bool executeCommand(const EventCommand& cmd) override;

    // Rotation from the character (with followRotation), target and anchor from its point, and
    // the eye at the anchor unless keepEye.
    void place();

    std::int32_t charKind = 0;
    std::int32_t charId = 0;
    std::int32_t pointKind = 0;
    Vector4 offset{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 rotation{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 eye{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 target{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 anchor{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 up{0.0f, 1.0f, 0.0f, 0.0f};
    vantor::VNCurve<float> lengthCurve;
    Vector4 velocity{0.0f, 0.0f, 0.0f, 0.0f};
    bool keepEye = false;
    bool followRotation = true;
    bool rotateOffset = true;
    float damping = 0.8f;
    float speed = 5.0f;
    float threshold = 5.0f;
    // The followed point of the last frame the character was found.
    Vector4 lastPoint{0.0f, 0.0f, 0.0f, 0.0f};

private:
    // The character's point (remembered), or the last one when it cannot be found.
    Vector4 followedPoint(CameraChara*& chara);
    // target, anchor and the eye's goal for this frame; R the offset's rotation.
    Vector4 computeGoal(CameraChara* chara, const Vector4& point, Matrix4& r);
    void readRetarget(const EventCommand& cmd);
};

class CameraCFollowDir : public CameraC {
public:
    // The eye curve starts still at (0, 200, 600).
    CameraCFollowDir();

    std::int32_t getKind() const override { return 3; }
    bool update(float dt, Camera& camera) override;
    // 0 the eye curve's position, 1 the target.
    Vector4 getPoint(std::int32_t index) const override;
    // acos of the dot of the unit view direction with (0, 0, -1) (clamped at +-0.999999, beyond
    // which it counts as -1 or 1); pi/2 while eye and target coincide.
    float getHeading() const override;
    void setBasePosition(const Vector4& position) override { desiredTarget = position; }
    void takeOver(const Vector4& eyePoint, const Vector4& targetPoint) override;
    // 0x74000001: character kind, id, point, offset x, y, z, speed h, damping h, threshold,
    // noPlacement; unless noPlacement the target goes to the character's point plus the offset.
    bool setupFromCommand(const EventCommand& cmd) override;
    // 0x74000003 eye jump, 0x74000004 eye curve command, 0x74000005 (wait), 0x74000009 and
    // 0x74000011 re-target, 0x7400000c distance ease, 0x74000014 lag parameters.
    bool executeCommand(const EventCommand& cmd) override;
    // 0x74000005 waits for the eye curve; everything else is finished.
    bool isCommandFinished(float dt, const EventCommand& cmd) override;

    std::int32_t charKind = 0;
    std::int32_t charId = 0;
    std::int32_t pointKind = 0;
    Vector4 offset{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 target{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 velocity{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 desiredTarget{0.0f, 0.0f, 0.0f, 0.0f};
    Move eyeMove;
    vantor::VNCurve<float> lengthCurve;
    bool noPlacement = false;
    float damping = 0.8f;
    float speed = 5.0f;
    float threshold = 2.0f;

private:
    Vector4 eyePosition() const;
    void placeEye(const Vector4& point);
    // The character's point plus the offset (turned by its yaw for points outside 14..27);
    // false without the character.
    bool characterGoal(Vector4& out) const;
};
