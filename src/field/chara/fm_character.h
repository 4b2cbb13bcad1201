// The field character base: one engine character, a replaceable brain, an optional collision
// body in the stage core's collision scene and an embedded event-command receiver.
//
// A frame is preUpdate (brain), update (collision move, alpha), lateUpdate (body position back
// to the brain and the engine character, engine advance, camera fade, footsteps). update runs
// preUpdate itself unless preUpdated is set and lateUpdate unless lateUpdated is set, clearing
// both. The collision move needs the body (createCollision): with collision on it walks the
// brain's movement delta, or jumps by the velocity (m/s) under the acceleration, or falls by
// the gravity probe; without a body, or with collision off, the character follows its brain.
// Positions are centimetres, angles radians, dt seconds.
//
// Without an engine character (tests, a character whose model failed) the character keeps its
// own position, anchors and the motions asked of it in the least-form fields at the end; every
// operation that needs the engine character does nothing. Without a brain the character keeps
// still and the brain getters answer zero vectors ((1, 1, 1, 0) for the scale).
//
// The registry maps event ids to characters it does not own. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "camera/camera/camera_chara.h"
#include "camera/camera/util_move.h"
#include "field/chara/fm_character_event.h"
#include "field/chara/fm_element.h"
#include "scene/curve/envelope.h"

class Chara;
class FMIBrain;
namespace vantor {
class VNCollisionObject;
class VNCollisionScene;
}  // namespace vantor

// Brain kinds of setBrain.
enum : std::int32_t {
    kBrainKindUser = 0,
    kBrainKindEvent = 1,
    kBrainKindNpc = 2,
    kBrainKindEnemy = 3,
    kBrainKindDefault = 5,
};

// Character ids 391..439 (the enemy symbols' event characters) stand and fade by their model's
// data row rather than their own.
inline bool isModelRowCharaId(std::int32_t charaId) { return charaId >= 391 && charaId <= 439; }

// Motion tags the field characters use (MOTION_ constants of the scripts).
enum : std::int32_t {
    kMotionFWait = 47,  // MOTION_F_WAIT
};

// A pending raw motion request of the raw-motion stack (kept for callers outside the field).
struct FMRawMotion {
    float frame = 0.0f;
    float speed = 1.0f;
    std::uint8_t loop = 0;
};

class FMICharacter : public FMIElement, public CameraFieldChara {
public:
    // Creates no brain and no engine character.
    FMICharacter(std::int32_t charaId = -1, std::int32_t modelId = -1, std::int32_t motionTag = -1,
                 std::int32_t brainKind = kBrainKindNpc);
    // release().
    ~FMICharacter() override;
    FMICharacter(const FMICharacter&) = delete;
    FMICharacter& operator=(const FMICharacter&) = delete;

    // ---- virtual slots 3 to 15
    virtual bool preUpdate(float dt);
    virtual bool update(float dt);
    virtual bool lateUpdate(float dt);
    virtual bool updateVisibility(float /*dt*/) { return true; }
    // Kinds attach the engine character to the scene once and set activated.
    virtual void activate(bool /*immediate*/) {}
    virtual bool isReady() const { return true; }
    // False and nothing when tag and variant are current, tag not negative and not force; else
    // prevMotionTag = motionTag, the tags move on, lastFoot = -1, Chara::playMotion and its loop
    // byte, true.
    virtual bool setMotion(std::int32_t tag, std::int32_t variant, float blend, bool loop,
                           bool force);
    virtual bool setMotionDirect(std::int32_t index, std::int32_t ignored, float blend, bool loop,
                                 bool force);
    virtual bool updateFootsteps(float /*dt*/) { return true; }
    // The body in the stage core's collision scene from the CharaBase.xml row of modelId
    // (FMrad, FMhig, FMslp; the map entry's slope limit when it is greater or equal). A row
    // whose FMrad is not above 0 clears collisionEnabled and gravityEnabled.
    virtual void createCollision();
    virtual bool isPlayer() const { return false; }

    // ---- camera view (CameraFieldChara)
    // Chara::getReferencePoint(kind) with an engine character; else the least-form anchors.
    Vector4 getAnchorPosition(std::int32_t kind) const override;
    // The brain's rotation (zero without a brain), as every camera and event reader takes it.
    Vector4 getModelVector() const override { return getBrainRotation(); }
    bool hasBrain() const override { return brain != nullptr; }
    bool brainGroundFlag() const override;

    // ---- set-up and life
    // Stores charaId; modelId from charaModelIdOf when -1; chara = acquireCharaSimple; unless
    // deferActivate, activate(true); name = getCharaEnumName(charaId).
    void setupChara(std::int32_t charaId, std::int32_t placementA, std::int32_t placementB,
                    bool deferActivate);
    // Emotion and second icons, seHandle, collision body, scene manager entry, brain, pending
    // raw motions, engine character (releaseChara). Safe to call twice.
    void release();
    // Kind 0 FMBrainUser, 1 FMBrainEvent, 2 FMBrainNpc, 3 FMBrainEnemy, 5 the default kind.
    // Nothing when kind is current and not force, or kind 5 with the default kind current.
    // Keeps the position, and the rotation and scale (the engine character's when leaving the
    // event brain); a new brain that replaces one takes the custom value, is initialised with
    // them and judged in range; the character is then placed. False when memory fails (the
    // character is then without a brain).
    bool setBrain(std::int32_t kind, bool force);
    // Installs a brain made by the caller (vantor::newObject), deleting the current one; the
    // custom value carries over as in setBrain. Tests use it.
    void adoptBrain(FMIBrain* newBrain);
    void clearActivated() { activated = 0; }

    // ---- position and orientation
    // The engine character's position (w as held) when one exists, else the least-form one.
    Vector4 getPosition() const;
    // Brain position mover, collision body, engine character (dirty, bounds), positionSet = 1.
    void setPosition(const Vector4& position);
    void setRotation(const Vector4& rotation);
    void setRotationY(float angle);
    Vector4 getBrainPosition() const;
    Vector4 getBrainRotation() const;
    Vector4 getBrainScale() const;
    // Down 10 units from point through the collision scene (mask 0): the hit's y, else point.y;
    // point.y with collision disabled or without a scene.
    float groundHeightAt(const Vector4& point) const;
    // True with collision disabled; else a horizontal ray from anchor 1 at height 50 toward
    // target over the horizontal distance with mask.
    bool isPathBlocked(const Vector4& target, std::uint32_t mask) const;
    // The body's position (w 0) plus its foot offset; getPosition without a body.
    Vector4 collisionBodyPosition() const;
    // The second accessor of the position, the one the world's camera follow and the event
    // position query read.
    Vector4 getPositionForCamera() const { return getPosition(); }

    // ---- collision and gravity switches
    void setCollisionEnabled(bool on);
    void setGravityEnabled(bool on) { gravityEnabled = on ? 1 : 0; }
    bool isCollisionEnabled() const { return collisionEnabled != 0; }
    bool isGravityEnabled() const { return gravityEnabled != 0; }
    // grounded while collision is enabled, else true.
    bool isGrounded() const;
    // The body's ground contact; true without a body.
    bool isBodyGrounded() const;
    void refreshGrounded();
    // refreshGrounded, the brain's landing (skip-ground) byte cleared, then FMIBrain::input;
    // true without a brain.
    bool input(float dt, float value);

    // ---- motion
    // Clears the brain's moveDelta, then setMotion. A brain must exist (nothing without one).
    bool changeMotion(std::int32_t tag, std::int32_t variant, float blend, bool loop, bool force);
    // The engine character's motion list is empty or its current motion ended; the least-form
    // motionEnded without one.
    bool isMotionEnd() const;
    // When the speed differs: sets it and moves the current frame to the start of its play
    // range (clamped at 0).
    void setMotionSpeed(float speed);
    float getMotionSpeed() const;
    void randomizeMotionFrame();
    // The engine character's current motion frame (seconds); 0 without one.
    float getMotionFrame() const;
    void setMotionFrame(float seconds);

    // ---- brain forwarding (neutral without a brain)
    std::int32_t getAiMode() const;
    void setAiMode(std::int32_t mode);
    void setBrainState(std::int32_t n);
    void setBrainHint(bool on) { brainHint = on ? 1 : 0; }

    // ---- appearance and HUD
    float getAlpha() const { return alphaMove.current; }
    // The engine character's colour (white without one); setColor keeps alpha as given.
    Vector4 getColor() const;
    void setColor(const Vector4& colour);
    void resetColor();
    // The eased alpha curve's value: start + (end - start) * easing(type, elapsed, 0, 1, length)
    // for types 0..30, the raw fraction otherwise.
    float alphaCurveValue() const;
    bool isAlphaCurveRunning() const { return alphaCurve.isRunning(); }
    void showEmotionIcon(std::int32_t kind);
    void stopFootstepSe();
    // fadeState 0 decides at once (shown; or alpha 0, hidden, 2 too near / 3 too far); 1 hides
    // within CamR + 30 of the eye (alpha to 0 in 0.001 s, state 2) or beyond the world's far
    // distance (0.2 s, state 3); 2 shows again once outside CamR + 30; 3 once within far - 300.
    // The player hides its parts, the others set the hidden byte. Nothing without a camera,
    // during an event with an id, in the event state or while the eye is on its target.
    void updateCameraFade();
    // kind 0 talk, 1 present: facing within 75 degrees below 100 units horizontally (or force)
    // shows the talk help and answers whether the talk (2) or present (0) button was pressed;
    // otherwise hides the talk help and answers false.
    bool checkTalk(const FMICharacter& player, std::int32_t kind, bool force);

    // ---- events
    // The receiver's onEventEnd (default brain back), then the brain's setJumping(false).
    void onEventEnd();
    FMCharacterEvent& eventExec() { return event; }
    // Forwarders to the receiver; the start and continue ones refuse while eventBlocked.
    bool eventAcceptsCommand(const EventCommand& cmd);
    bool eventDispatchStart(const EventCommand& cmd);
    bool eventDispatchContinue(float dt, const EventCommand& cmd);
    void eventRunQueue(float dt);
    bool eventQueryWait(const EventCommand& cmd, bool& done);
    bool eventQueryValue(const EventCommand& cmd, EventQueryResult* result);
    bool eventExecuteNow(const EventCommand& cmd);

    // The collision scene of the stage core; null outside a field.
    static vantor::VNCollisionScene* collisionScene();

    // ---- fields
    FMCharacterEvent event;
    Chara* chara = nullptr;  // from setupChara (released by release) or set by a kind
    std::int32_t iconKey = -1;
    std::int32_t charaId;
    std::int32_t modelId;
    std::int32_t motionTag;
    std::int32_t prevMotionTag = -1;
    std::int32_t motionVariant = -1;
    std::int32_t directMotion = -1;
    float collisionRadius = 0.0f;
    float collisionHeight = 0.0f;
    vantor::VNCollisionObject* collisionBody = nullptr;  // owned by the collision scene
    std::string name;
    std::uint8_t brainEnabled = 1;
    std::int32_t lastFoot = -1;
    std::uint8_t preUpdated = 0;
    std::uint8_t moved = 0;
    std::uint8_t lateUpdated = 0;
    std::uint8_t active = 0;
    std::int32_t seHandle = -1;
    UtilMove<float> alphaMove{1.0f, 1.0f, 1.0f, 0.0f};
    vantor::VNCurve<float> alphaCurve;
    std::uint8_t collisionEnabled = 1;
    std::uint8_t gravityEnabled = 1;
    std::uint8_t positionSet = 0;
    std::uint8_t brainBusy = 0;
    std::uint8_t collisionActive = 1;
    std::uint8_t brainHint = 0;
    std::uint8_t grounded = 0;
    std::uint8_t activated = 0;
    FMIBrain* brain = nullptr;  // owned; default heap, tag 45
    std::int32_t brainKind;
    std::int32_t defaultBrainKind;
    std::int32_t fadeState = 0;
    std::uint8_t footstepsEnabled = 1;
    std::uint8_t updating = 0;
    Vector4 velocity{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 acceleration{0.0f, 14.709975f, 0.0f, 0.0f};
    float groundProbe = 0.0f;
    std::vector<FMRawMotion*> pendingRawMotions;  // owned entries (vantor::newObject)
    std::uint8_t mapSymbolShown = 1;
    std::uint8_t eventBlocked = 0;
    // The group event commands fade and tint characters by (0 until an addition sets it).
    std::int32_t eventGroup = 0;
    // A person's talk bytes: talked to (set when a talk with it ends), keeps its pose when
    // talked to (no facing, no look reset), and its model forbids turning. Provisional: only
    // the talk states read or write them yet.
    std::uint8_t talked = 0;
    std::uint8_t fixedPose = 0;
    std::uint8_t modelNoTurn = 0;
    // Provisional: 1 when the character is on the alert (the party remarks on it after a map
    // change); nothing sets it yet.
    std::int32_t alertWord = 0;

    // ---- least-form state, used only without an engine character: the position, the camera
    // anchors (1 and 2; others the position), the motion answers tests script, and what the last
    // motion call asked.
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 anchor1{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 anchor2{0.0f, 0.0f, 0.0f, 1.0f};
    bool motionEnded = true;
    float motionSpeed = 1.0f;
    float motionBlend = 0.0f;
    bool motionLoop = false;
    std::int32_t motionCalls = 0;
    std::int32_t randomizedFrames = 0;

protected:
    // The last pending raw motion played and dropped.
    void playPendingRawMotion();
    // The engine character's colour with alpha max(alpha, 0.001).
    void writeAlpha(float alpha);
    // One step of the alpha tween (written while it ran) and of the alpha curve (while it runs).
    void stepAlpha(float dt);

private:
    // The collision move of update: the jump's two steps, or the walk and the gravity probe.
    void moveBody(float dt);
    // Hidden parts (the player) or the hidden byte.
    void hideForCamera(bool parts);
    void showForCamera(bool parts);
};

// (a . b) over x, y and z, snapped to 1 above 0.999999 and -1 below -0.999999.
float vector3DotClamped(const Vector4& a, const Vector4& b);

// The character must outlive its registration; a second one with the id replaces the first.
void registerFieldCharacter(std::int32_t eventId, FMICharacter* character);
void unregisterFieldCharacter(std::int32_t eventId);
void clearFieldCharacters();
// The character with the event id; null for none (and for -1).
FMICharacter* findFieldCharacter(std::int32_t eventId);
