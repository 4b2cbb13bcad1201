// Kind 8: the field camera, orbiting the followed point by the map's settings.
//
// Every parameter is a tween, so event commands (0x741000xx) can move any of them over a time.
// Before setupForMap it has no settings and orbits followPoint at distance -1500. Settings are
// owned (made by the field services, deleted with the controller or on the next load). The
// controller registers with the field's talk camera in setupForMap and unregisters when it dies.
// Game thread only.
#pragma once

#include <cstdint>

#include "camera/camera/camera_controller.h"
#include "camera/camera/util_move.h"

class CameraMapSettings;
struct FieldCameraRecord;

class CameraCFieldMap : public CameraC {
public:
    CameraCFieldMap();
    ~CameraCFieldMap() override;

    bool isAlive() const override { return true; }
    bool handleInput(float dt, Camera& camera) override;
    bool handlePadControl() override { return true; }
    bool update(float dt, Camera& camera) override;
    Vector4 getPoint(std::int32_t index) const override;
    float getHeading() const override { return yaw.current; }
    void setBasePosition(const Vector4& position) override { followPoint.jump(position); }
    void takeOver(const Vector4& /*eye*/, const Vector4& /*target*/) override {}
    std::int32_t getKind() const override { return 8; }
    void setupForMap(std::int32_t mapId) override;
    float getFov() const override { return fov.current; }
    float getYaw() const override { return yaw.current; }
    void setYaw(float radians) override;
    float getPitch() const override { return pitch.current; }
    void setPitch(float radians) override;
    float getSpareAngle() const override { return spare.current; }
    float getDistance() const override { return distance.current; }
    Vector4 getTargetOffset() const override { return targetOffset.current; }
    void setTargetId(std::int32_t id) override;
    std::int32_t getTargetId() const override { return targetId; }
    void setEnabled(bool on) override { enabled = on; }
    bool isEnabled() const override { return enabled; }
    void adjustFov(float a, float b) override;
    void resetFov() override { fov.jump(baseFov.current); }
    void setUserFlag(bool flag) override { userFlag = flag; }
    bool getUserFlag() const override { return userFlag; }
    bool isFreeCamera() const override;
    void setKeepYaw(bool keep) override { keepYaw = keep; }
    bool setupFromCommand(const EventCommand& /*cmd*/) override { return false; }
    bool executeCommand(const EventCommand& cmd) override;
    bool isCommandFinished(float dt, const EventCommand& cmd) override;
    void loadMapCamera(std::int32_t mapId) override;

    // Each component wrapped into [-pi, pi); the yaw jumps to y and is kept for the next update.
    void setRotation(const Vector4& angles);
    // Frames lookAt from eye: followPoint, distance (|lookAt - eye| when not positive), yaw and
    // pitch (raised to the floor when asked) all jump.
    void placeLookAt(const Vector4& eye, const Vector4& lookAt, float distanceValue,
                     bool usePitchFloor, float pitchFloor);
    // The camera-area selection: -1 leaves the area records unused (the talk camera holds its
    // view so); any other value lets them apply. Area tracking is the enabled switch.
    std::int32_t getAreaSelection() const { return areaSelection; }
    void setAreaSelection(std::int32_t selection) { areaSelection = selection; }

    const CameraMapSettings* settings() const { return mapSettings; }
    std::int32_t mapIdValue() const { return mapId; }

    struct HeightFollow {
        float height = 0.0f;
        bool reset = true;
        bool firstGround = true;
        UtilMove<float> followSpeed{-1.0f};
        UtilMove<float> maxDeviation{1.0f};
        Vector4 savedTarget{0.0f, 0.0f, 0.0f, 0.0f};
        float groundBase = 0.0f;
    };
    struct Dolly {
        Vector4 lastTarget{0.0f, 0.0f, 0.0f, 0.0f};
        bool zoomed = false;
        bool moving = false;
        float timer = 0.0f;
        float amount = 0.0f;
        std::int32_t mode = 0;
        UtilMove<float> zoomTime{2.0f};
        UtilMove<float> zoomDistance{0.0f};
    };

    UtilMove<float> yaw{0.0f};
    UtilMove<float> pitch{0.0f};
    UtilMove<float> roll{0.0f};
    UtilMove<float> fov{0.39269908f};
    UtilMove<float> baseFov{0.39269908f};
    UtilMove<float> spare{0.0f};
    UtilMove<float> distance{-1500.0f};
    UtilMove<Vector4> followPoint{Vector4{0.0f, 0.0f, 0.0f, 0.0f}};
    UtilMove<Vector4> targetOffset{Vector4{0.0f, 150.0f, 0.0f, 0.0f}};
    std::int32_t targetId = -1;
    std::int32_t areaSelection = 0;
    CameraMapSettings* mapSettings = nullptr;
    bool enabled = true;
    bool userFlag = false;
    std::int32_t mapId = -1;
    HeightFollow heightFollow;
    Dolly dolly;
    Vector4 clampMin{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 clampMax{0.0f, 0.0f, 0.0f, 0.0f};
    float fovOffset = 0.0f;
    float yawInput = 0.0f;
    float pitchInput = 0.0f;
    float pitchMax = 0.0f;
    float pitchMin = 0.0f;
    bool keepYaw = false;

private:
    void applyInput(float dt);
    void applyArea(const FieldCameraRecord& rec, Camera& camera, const Vector4& lookAt);
    void place(float dt, Camera& camera, float heightLowerLimit);
    void followHeight(float dt, const Camera& camera, Vector4& target, Vector4& eye);
    void runDolly(float dt, Vector4& eye, Vector4& target);
    // Any of the tweens the commands wait on still moves.
    bool anyTweenRunning() const;
};
