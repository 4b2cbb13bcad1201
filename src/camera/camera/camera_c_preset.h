// Kind 4: the battle's framing camera. A preset id chooses a view direction and an offset; each
// frame the camera measures the battle actors the preset selects in its own view space and moves
// its eye so that they fit, by one of eight transition modes. The battle camera hands it the
// battle scene. Game thread only.
#pragma once

#include <cstdint>

#include "app/memory/std_allocator.h"
#include "camera/camera/camera_controller.h"
#include "camera/camera/util_move.h"

class BtlField;
class CameraBattleScene;
struct CameraBattleSceneInfo;

// The fitting record: the four extents (right, left, top, bottom; -1000000 when nothing was
// measured) and the points that produced them.
struct CameraPresetExtents {
    static constexpr float kUnset = -1000000.0f;
    float right = kUnset;
    float left = kUnset;
    float top = kUnset;
    float bottom = kUnset;
    Vector4 rightPoint{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 leftPoint{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 topPoint{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 bottomPoint{0.0f, 0.0f, 0.0f, 0.0f};
    // Whether any point was measured.
    bool measured = false;
};

class CameraCPreset : public CameraC {
public:
    CameraCPreset();

    std::int32_t getKind() const override { return 4; }
    // With preset id -1, 0 or 1, no scene or dt not above 0: false and the camera stays.
    // Otherwise fits, moves base by the transition mode, places the camera and answers true.
    bool update(float dt, Camera& camera) override;
    // 0 base, 1 the point 500 ahead of base along the view; zero otherwise.
    Vector4 getPoint(std::int32_t index) const override;
    float getHeading() const override { return rotation.y; }
    void setBasePosition(const Vector4& position) override { base = position; }
    void takeOver(const Vector4& eyePoint, const Vector4& targetPoint) override;
    // 0x74000015 [id] setPreset; 0x74000016 [x, y, z degrees] rotation; 0x74000017 [mode, t h]
    // transition mode and time.
    bool executeCommand(const EventCommand& cmd) override;

    void setPreset(std::int32_t id);
    // The battle's characters and its field (neither owned; the field may be null); the scene
    // info comes from the characters.
    void setBattleScene(CameraBattleScene* battleScene, const BtlField* field);
    const CameraBattleSceneInfo* sceneInfo() const;
    // True when update would run: a preset other than -1, 0 and 1 and a scene.
    bool isPresetActive() const;
    // The flag word of a preset id (which actors it frames); 0 outside 0..24.
    static std::uint32_t presetFlags(std::int32_t id);
    // Measures the selected actors in the view space of base and rotation (field of view and
    // aspect as given) and answers the eye that frames them; base when nothing can be measured.
    Vector4 fit(float fovY, float aspect);

    std::int32_t presetId = 11;
    std::int32_t transitionMode = 4;
    float transitionTime = 1.0f;
    std::int32_t transitionStarted = 0;
    std::uint8_t keepDirty = 1;
    std::uint8_t dirty = 1;
    CameraBattleScene* scene = nullptr;  // not owned
    const BtlField* battleField = nullptr;  // not owned; read by nothing here
    CameraPresetExtents extents;
    vantor::Vector<Vector4> points;
    // x pitch, y yaw (radians).
    Vector4 rotation;
    Vector4 base{0.0f, 200.0f, 0.0f, 0.0f};
    Vector4 fitted{0.0f, 200.0f, 600.0f, 0.0f};
    Vector4 rotationSpeed{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 viewOffset{0.0f, 0.0f, 200.0f, 0.0f};
    // Goals of transition mode 7: x pitch, y yaw, z the view offset's depth.
    Vector4 rotationGoal{0.0f, 0.0f, 0.0f, 0.0f};
    AccelData<Vector4> accel;
    SpringData<Vector4> spring;
    LinerInc<Vector4> approach;
    LinerInc<float> pitchEase;
    LinerInc<float> yawEase;
    LinerInc<float> offsetEase;

private:
    void transition(float dt);
};
