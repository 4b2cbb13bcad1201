// The player's brain (kind 0): the left stick relative to the camera, walk and run with their
// motions and motion speeds, a limited turn rate, the five-phase jump and the fall, the wand's
// swing through the script function "wandAttack", and the idle motions. It runs inside
// FMICharacter::input (input, once a frame with the camera's yaw) and FMICharacter::preUpdate
// (update). Game thread only.
#pragma once

#include <cstdint>

#include "field/chara/fm_character.h"
#include "field/script/fm_brain.h"

class FMBrainUser : public FMIBrain {
public:
    explicit FMBrainUser(FMICharacter* chara = nullptr) : FMIBrain(chara) {}

    void initialize(const Vector4& position, const Vector4& rotation, const Vector4& scale,
                    std::int32_t ignored) override;
    bool input(float dt, float cameraYaw) override;
    bool update(float dt) override;
    bool canInteract() const override { return actionState < 2; }
    bool isActionState1() const override { return actionState == 1; }
    bool isJumpStarting() const override { return jumping != 0 && jumpPhase == 0; }
    bool isSwinging() const override { return actionState == 2; }
    float getSwingProgress() const override { return swingTween.current; }
    void setJumping(bool on) override { jumping = on ? 1 : 0; }
    bool isJumping() const override { return jumping != 0; }
    void onMotionChanged() override { idleTime = 0.0f; }
    void setJumpTime(float t) override { jumpTime = t; }
    float getJumpTime() const override { return jumpTime; }
    void resetState() override;
    // Slot 38.
    void wandAttack();

    // The maximum speed in cm/s: max(500, fieldMoveSpeedPercent * 7.5).
    static float maxSpeed();
    // The raw direction of a stick read after its dead zone: (x, 0, -y, 0) when at least 0.2
    // long, else zero.
    static Vector4 stickDirection(float x, float y);

    std::int32_t actionState = 0;
    float idleTime = 0.0f;
    float jumpTime = 0.0f;
    std::uint8_t jumping = 0;
    std::int32_t jumpVoiceChance = 5;
    float idleBlend = 0.45f;
    std::int32_t jumpPhase = 0;
    UtilMove<float> jumpTween{0.0f, 1.0f, 1.0f, 0.0f};
    UtilMove<float> swingTween{0.0f, 1.0f, 1.0f, 0.0f};
    float buttonHelpHideTime = 0.0f;

private:
    void readStick(float dt, Vector4& m, Vector4& r);
    void moveStep(float dt, float cameraYaw);
    void jumpStep(float dt, Vector4& m, bool grounded, bool& canAct);
    void idleMotion();
    void playLandingSound();
};
