// Provisional: the least field character, the owner of one replaceable brain.
//
// It keeps its ids, motion tags, icon key, minimap flag and `updating` byte, owns its brain
// (`setBrain` replaces it, carrying the custom value over), holds its position (the engine
// character's when one is attached), an alpha curve, and records the motions asked of it. The
// engine character, when set, is not owned. There is no collision body, frame order or event
// receiver yet. The registry maps event ids to characters it does not own. Game thread only.
#pragma once

#include <cstdint>

#include "camera/camera/camera_chara.h"
#include "scene/curve/envelope.h"

namespace vantor {
class VNCharacterBase;
}

class FMIBrain;

// Brain kinds of setBrain.
enum : std::int32_t {
    kBrainKindUser = 0,
    kBrainKindEvent = 1,
    kBrainKindNpc = 2,
    kBrainKindEnemy = 3,
    kBrainKindDefault = 5,
};

class FMICharacter : public CameraFieldChara {
public:
    FMICharacter(std::int32_t charaId = -1, std::int32_t modelId = -1, std::int32_t motionTag = -1,
                 std::int32_t brainKind = kBrainKindNpc);
    ~FMICharacter() override;
    FMICharacter(const FMICharacter&) = delete;
    FMICharacter& operator=(const FMICharacter&) = delete;

    // Camera view: the anchors below, the brain's rotation, whether a brain exists, and the
    // brain's jumping state.
    Vector4 getAnchorPosition(std::int32_t kind) const override;
    Vector4 getModelVector() const override { return getBrainRotation(); }
    bool hasBrain() const override { return brain != nullptr; }
    bool brainGroundFlag() const override;

    // Replaces the brain by one of kind (0 and 1 are the base brain until their kinds exist; 5
    // the default kind). Nothing when kind is the current one and not force, or kind 5 with the
    // default kind current. With an old brain, the new one takes its custom value, is
    // initialised with the kept position, rotation and scale and gets its in-range flag from
    // isHitPreCollision. The character is then placed at its position. False when memory fails
    // (the character is then without a brain).
    bool setBrain(std::int32_t kind, bool force);
    // Installs a brain made by the caller (vantor::newObject), deleting the current one; the
    // custom value carries over as in setBrain. Tests and the kinds' constructors use it.
    void adoptBrain(FMIBrain* newBrain);

    // The engine character's position when one is attached, else the character's own.
    Vector4 getPosition() const;
    // Sets the brain's position mover (when a brain exists), the position and positionSet.
    void setPosition(const Vector4& position);
    // Sets the brain's rotation at once (when a brain exists) and the engine character's.
    void setRotation(const Vector4& rotation);
    void setRotationY(float angle);
    // The brain's mover position (zero without a brain), rotation (zero) and scale ((1, 1, 1, 0)).
    Vector4 getBrainPosition() const;
    Vector4 getBrainRotation() const;
    Vector4 getBrainScale() const;

    // Motion (recorded): false and nothing when tag and variant are current, tag not negative
    // and not force; else the tags move on and true.
    virtual bool setMotion(std::int32_t tag, std::int32_t variant, float blend, bool loop,
                           bool force);
    void setMotionSpeed(float speed) { motionSpeed = speed; }
    void randomizeMotionFrame() { ++randomizedFrames; }
    bool isMotionEnd() const { return motionEnded; }
    virtual bool isPlayer() const { return false; }

    // Whether the alpha curve runs.
    bool isAlphaCurveRunning() const { return alphaCurve.isRunning(); }

    std::int32_t iconKey = -1;
    std::int32_t charaId;
    std::int32_t modelId;
    std::int32_t motionTag;
    std::int32_t prevMotionTag = -1;
    std::int32_t motionVariant = -1;
    std::uint8_t mapSymbolShown = 1;
    std::uint8_t updating = 0;
    std::uint8_t positionSet = 0;
    FMIBrain* brain = nullptr;  // owned; default heap, tag 45
    std::int32_t brainKind;
    std::int32_t defaultBrainKind;
    vantor::VNCurve<float> alphaCurve;
    vantor::VNCharacterBase* chara = nullptr;  // not owned

    // Least-form state: the position without an engine character, the camera anchors, the
    // motion answers tests script, and the last motion asked.
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 anchor1{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 anchor2{0.0f, 0.0f, 0.0f, 1.0f};
    bool motionEnded = true;
    float motionSpeed = 1.0f;
    float motionBlend = 0.0f;
    bool motionLoop = false;
    std::int32_t motionCalls = 0;
    std::int32_t randomizedFrames = 0;
};

// The character must outlive its registration; a second one with the id replaces the first.
void registerFieldCharacter(std::int32_t eventId, FMICharacter* character);
void unregisterFieldCharacter(std::int32_t eventId);
void clearFieldCharacters();
// The character with the event id; null for none (and for -1).
FMICharacter* findFieldCharacter(std::int32_t eventId);
