// Kinds 5 and 6: the battle camera's parameter holders. Neither places the camera: they answer
// their eye, target and heading, take their commands and store the pad's speeds; the battle
// decides what to do with them. Game thread only.
#pragma once

#include "camera/camera/camera_c_preset.h"
#include "camera/camera/util_move.h"

class CameraBattleScene;

// Kind 5: an orbit around a target point with pitch, yaw and distance eases and script-set
// angle offsets. Creating one asks for a 0.25 s cross-fade on the current game mode.
class CameraCBattlePlayer : public CameraC {
public:
    CameraCBattlePlayer();

    std::int32_t getKind() const override { return 5; }
    // True; the camera is not changed.
    bool update(float /*dt*/, Camera& /*camera*/) override { return true; }
    // 0 the eye on the orbit, 1 the target; zero otherwise.
    Vector4 getPoint(std::int32_t index) const override;
    // The yaw plus the yaw offset clamped to +-15 degrees.
    float getHeading() const override;
    // Stores the rotation input's speeds in the offsets (nothing here advances them).
    bool handlePadControl() override;
    // True for 0x74000001 (nothing is read).
    bool setupFromCommand(const EventCommand& cmd) override;
    // 0x74000009, 0x74000011, 0x74000014 taken as they are; 0x74000012 [v] third = v;
    // 0x74000013 [a h, b h] pitch and yaw offsets in degrees.
    bool executeCommand(const EventCommand& cmd) override;

    CameraBattleScene* scene = nullptr;  // not owned
    float scale = 1.0f;
    std::int32_t reserved[3] = {0, 0, 0};
    AccelData<float> pitchOffset;
    AccelData<float> yawOffset;
    AccelData<float> third;
    AccelData<float> fourth;
    SpringData<Vector4> pointSpring;
    SpringData<float> lengthSpring;
    LinerInc<Vector4> target;
    LinerInc<float> pitch;
    LinerInc<float> yaw;
    SpringData<float> springA;
    SpringData<float> springB;
    LinerInc<float> distance;
};

// Kind 6 (reporting 4): a preset camera with its own start values that never places the camera.
class CameraCBattlePlayer2 : public CameraCPreset {
public:
    CameraCBattlePlayer2();

    // Whether the preset would be active; the camera is not changed.
    bool update(float /*dt*/, Camera& /*camera*/) override { return isPresetActive(); }
    // Stores the rotation input's speeds in the first two extra values, 0 in the third.
    bool handlePadControl() override;

    AccelData<float> extraA;
    AccelData<float> extraB;
    AccelData<float> extraC;
    SpringData<float> extraSpringA;
    SpringData<float> extraSpringB;
    SpringData<float> extraSpringC;
    LinerInc<float> extraEase;
};
