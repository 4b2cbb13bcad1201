// The game's animated character over the engine character: transform curves, a movement, a
// transform-driving effect, a motion queue, motion-frame sounds, root follow, part groups, the
// attachments, a weapon holder, bone chains, bone offsets and two event receivers.
//
// The engine drives a Chara each frame through its virtual operations: update (scene),
// advance (dt), updateBones (dt, which runs postUpdateBones) and updateWorldMatrix (which runs
// updateAttachedWorldMatrix on the children). A Chara owns its receivers, effects, trail,
// weapon holder, bone chains and bone offsets, not its parent or children. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/modes/core/event_exec.h"
#include "camera/effect/move_data.h"
#include "event/chara/chara_attach.h"
#include "event/chara/event_exec_chara.h"
#include "gfx/model/gfx_math.h"
#include "scene/chara/chara_base.h"
#include "scene/chara/part_switch.h"
#include "scene/curve/envelope.h"

namespace mgfx {
class CScene;
}

class CharaBoneChains;
class CharaBoneOffsets;
class CharaWeaponHolder;
class EffectBase;
class EffectManager;
class TimeEffect;
struct CharaSoundEffectEntry;

inline constexpr std::int32_t kCharaPartGroupCount = 32;

class Chara : public vantor::VNCharacterBase {
public:
    struct QueueEntry {
        std::int32_t motion = -1;
        std::int32_t division = -1;
        float blend = 0.0f;
    };

    // scene: the scene whose shaders the character binds when stepped (may be null). charaId
    // sets charaId and rowCharaId; nothing is loaded.
    explicit Chara(std::int32_t charaId = -1, mgfx::CScene* scene = nullptr);
    ~Chara() override;

    // ---- Engine virtual operations -----------------------------------------------------------
    void advance(float dt) override;
    // The engine's bone update, then postUpdateBones (dt).
    void updateBones(float dt) override;
    void updateWorldMatrix() override;
    // The engine's colour write, then the alpha to the effects that follow it and the shadow
    // flag from alpha > 0.
    void setColor(const Vector4& value) override;
    // The engine's model hooks, in their order: the model object exists with its bone names
    // (the package's extra data), its parts are bound, an update has run with the resources
    // loaded.
    void onExtraData() override { onModelCreated(); }
    void onModelsBound() override { onPartsBound(); }
    void onPoseApplied() override { onResourcesLoaded(); }

    // ---- Own virtual operations --------------------------------------------------------------
    virtual void onModelCreated();
    virtual void onPartsBound();
    virtual void onResourcesLoaded();
    // Leaves the scene: attachments torn down, effects, curves, queue and transforms cleared.
    // Model, motions, identities and receivers stay.
    virtual void reset();
    // Run by the parent for a child bound to one of its bones.
    virtual void updateAttachedWorldMatrix();
    // The two receivers, bound to this Chara; clears both eventWait flags.
    virtual void createEventExecs();
    virtual void postUpdateBones(float dt);
    virtual void updateFaceLookUV();

    // ---- Frame helpers -------------------------------------------------------------------------
    // One frame for a character outside a scene manager: advance, then update (scene).
    void step(float dt);
    // The receiver that takes event commands now (activeExec), or null before createEventExecs.
    EventExecChara* currentEventExec() const { return eventExecs[activeExec != 0 ? 1 : 0]; }
    mgfx::CScene* parentScene() const { return m_scene; }

    // ---- Placement of transform record 0 ------------------------------------------------------
    void setPosition(const Vector4& position);
    const Vector4& position() const { return transforms[0].translation; }
    void setYaw(float radians);
    float yaw() const { return transforms[0].rotation.y; }

    // ---- Parts ---------------------------------------------------------------------------------
    // Part tracks, then part groups, then the weapon holder.
    void applyPartStates();
    // Keeps variant 'selection' of the group and hides its other variants; nothing below 0.
    void applyPartGroup(std::int32_t group, std::int32_t selection);
    // Groups outside 0..31 are ignored; applied at the next post-bone update.
    void setPartGroupSelection(std::int32_t group, std::int32_t selection);
    // -1 outside 0..31.
    std::int32_t getPartGroupSelection(std::int32_t group) const;
    // Mouth-flap parts of a group stay shown (built with the face).
    void ensurePakaPakaVisible(std::int32_t group);
    // Visibility of the parts whose name contains the pattern, or of the whole model for null;
    // then the follow-alpha attached effects get alpha 1 or 0.
    void setPartVisible(bool visible, const char* pattern);
    void setWeaponNo(std::int32_t number);
    void setWeaponNodesVisible(bool visible);
    void setWeaponNodeVisible(bool visible, std::int32_t node);
    // Sets the model id and reattaches the weapon holder.
    void setModelId(std::int32_t id);

    // ---- Motions -------------------------------------------------------------------------------
    // True when the clip plays; false (and motion -1 unless the model id is -1) otherwise.
    bool playMotion(std::int32_t motion, std::int32_t division = -1, float blend = 0.0f);
    bool playMotionDefault(std::int32_t motion, float blend = 0.0f) {
        return playMotion(motion, -1, blend);
    }
    bool playMotionNoBlend(std::int32_t motion, std::int32_t division);
    void setMotionRange(float start, float end);
    void setMotionDiv(std::int32_t division);
    bool loadMotion(std::int32_t motion, bool noWait);
    bool hasMotionFile(std::int32_t motion);
    // FileHead + "_" + motion column, or "" when the model or motion has none.
    std::string motionClipName(std::int32_t motion) const;
    // The play result for the first entry of an empty queue, else the new entry count.
    std::int32_t queueMotion(std::int32_t motion, std::int32_t division, float blend);
    void clearMotionQueue() { motionQueue.clear(); }
    void setMotionQueueMode(std::int32_t mode) { queueMode = mode; }
    void advanceMotionQueue();
    void setMotionSpeedCurve(float target, float factor, std::int32_t curve);
    // Forwards a segment (start, end, speed, weight) to the motion controller's overlay.
    void playMotionSegment(float start, float end, float speed, float weight);
    std::int32_t getMotionNames(std::vector<std::string>& names) const;
    float getMotionTime() const { return motionController.current().frame; }
    void setMotionTime(float seconds) { motionController.current().frame = seconds; }

    // ---- Curves, effects, movement
    // ---------------------------------------------------------------
    void setRotCurve(const Vector4& target, float factor, std::int32_t curve);
    void setRotCurveWithoutSortRot(const Vector4& target, float factor, std::int32_t curve);
    void setScaleCurve(const Vector4& target, float factor, std::int32_t curve);
    void setRotCurveToward(const Vector4& point, float factor, std::int32_t curve);
    void setTimeScaleCurve(float from, float to, float time, std::int32_t curve, bool immediate);
    void setTransformEffect(std::int32_t effectBaseId, std::int32_t startArgument);
    void clearTransformEffect();
    void startMove(const EventCommand& command, std::size_t operandIndex);
    void setMoveNoticeTime(float seconds);
    void setRootFollowOff(std::uint8_t value);

    // ---- Effect pack
    // -----------------------------------------------------------------------------
    void acquireEffectPack(bool noWait);
    void releaseEffectPack();

    // ---- Attachments ----------------------------------------------------------------------------
    // Once per stay in a scene: attached effects, trail, bone chains; attachmentsReady = 1.
    void setupAttachments();
    // One record per CharaEffect row of charaId, bound to the bone named by the row's Node (bone
    // 0 without one); started when the current mode has an effect manager.
    void buildAttachedEffects();
    // With a bone table and no trail: a trail over the bones named "xxEFF_TRACExx".
    void buildEffectTrace();
    void startAttachedEffects(EffectManager* manager);
    // Starts record index when it exists and its autoStart is set; otherwise nothing.
    void startAttachedEffect(std::int32_t index, EffectManager* manager,
                             const CharaEffectParams* newParameters = nullptr);
    // Kills (when a manager is present) and deletes every record.
    void deleteAttachedEffects();
    // Rides child on the bone of attached effect index; nothing outside the records.
    void attachChild(std::int32_t index, Chara* child);
    // Run on a child: keeps its world placement in record 0 and leaves the parent's node.
    void detachFromParent();
    void removeChild(Chara* child);
    void leaveParent();
    // The follower's trail follows the node of attached effect index from now on.
    void setTrailSource(std::int32_t index, Chara* follower, float spacing,
                        const Vector4& offsetPosition, const Vector4& offsetRotation,
                        const Vector4& offsetScale);
    void clearTrailSource(Chara* follower);
    bool redoAttachments(std::int32_t from, std::int32_t to, std::int32_t third);
    bool rebuildAttachments(std::int32_t from, std::int32_t to, std::int32_t third);
    bool resetAttachments(std::int32_t a, std::int32_t b, bool flag);
    std::int32_t getAttachedEffectHandle(std::size_t index) const;

    // ---- Reference points and directions --------------------------------------------------------
    // Kinds 0..27 from the Chara.xml row of rowCharaId (see the reference-point table in
    // chara_face.cpp); any other kind answers the world position of record 0.
    Vector4 getReferencePoint(std::int32_t kind);
    // The three direction angles (getDirAll) from the foot point (kind 1) to the position.
    Vector4 directionTo(const Vector4& position);
    // (0, yaw, 0, 0), yaw = atan2(dx, dz) from the foot point; 0 when dx and dz are both 0.
    Vector4 yawTo(const Vector4& position);
    // (pitch, yaw relative to the character's yaw, 0, 0) from the eye point, clamped to the head's
    // range (pitch -pi/4..pi/6, yaw -pi/2..pi/2).
    Vector4 lookAnglesTo(const Vector4& position);
    // Vector rotated by the Euler rotation (x, y, z) of record 0.
    Vector4 rotateVector(const Vector4& vector) const;

    // ---- Look-at --------------------------------------------------------------------------------
    // Look-at on with the angles set at once.
    void setLookAngles(const Vector4& angles);
    // Without a look bone nothing; else look-at on and the look curve runs from the current
    // angles to the target (stored curve or easing by number, key times scaled by factor).
    void setLookTgtCurve(const Vector4& target, float factor, std::int32_t curve);
    // Refused (false) for kinds 1, 3 and 5 when the target resolves to this Chara; else stores
    // the target and values, look-at on, velocity zeroed.
    bool setLookFollowTarget(std::int32_t kind, std::int32_t id, std::int32_t point,
                             const Vector4& offset, float gain, float damping, float snap);
    // The followed target cleared (id -1, offset and velocity zero); the look curve runs back to
    // rest over one second.
    void resetLookAt();
    void updateLookAt(float dt);
    // The look bone's world matrix; null without a look bone.
    const Matrix4* getLookBoneMatrix() const;
    bool isLookActive() const { return lookActive != 0; }
    bool isLookFollowing() const { return lookFollowing != 0; }
    bool isLookCurveRunning() const { return lookCurve.isRunning(); }

    // ---- Face
    // ------------------------------------------------------------------------------------- The
    // facial part name of the expression for the model plays on its face layer from its start;
    // without one the layer is set by its bare tag ("_Brw_", "_Eye_", "_Mth_").
    void setBrowExpression(std::int32_t expression);
    void setEyeExpression(std::int32_t expression);
    void setMouthExpression(std::int32_t expression);
    // The face layer of the tag ("_Brw_", "_Eye_", "_Mth_") plays at the speed.
    void setFaceLayerSpeed(const char* tag, float speed);

    // ---- Attached-effect operations (no-ops outside the list or without a running handle) -----
    void stopAttachedEffect(std::int32_t index);     // emission limit 0, stopped, handle forgotten
    void killAttachedEffect(std::int32_t index);     // deleted, handle forgotten
    void fadeOutAttachedEffect(std::int32_t index);  // emission stopped, handle kept
    void stopAllAttachedEffects();
    void killAllAttachedEffects();
    void fadeOutAllAttachedEffects();
    // The range first..min(last, count - 1).
    void stopAttachedEffectRange(std::int32_t first, std::int32_t last);
    void killAttachedEffectRange(std::int32_t first, std::int32_t last);
    void fadeOutAttachedEffectRange(std::int32_t first, std::int32_t last);
    // Kills every attached effect through the manager and forgets the handles.
    void stopAttachedEffects(EffectManager* manager);
    // Effect commands for other receivers: run through the current effect manager from word
    // cursor on, and its completion test; both true without a manager.
    bool execEffectCommand(const EventCommand& command, std::size_t cursor);
    bool isEffectCommandDone(const EventCommand& command, std::size_t cursor);
    // Appends the attached child characters to out.
    void copyChildren(std::vector<Chara*>& out) const;

    // ---- State accessors
    // --------------------------------------------------------------------------
    const Vector4& getRootOffset() const { return rootOffset; }
    Vector4 getRootOffsetDelta() const;
    bool hasTransformEffect() const { return transformEffect != nullptr; }
    bool isMoveNoticePending();
    bool isColor2Running() const { return colorCurve2.isRunning(); }

    // ---- Plain accessors
    // -------------------------------------------------------------------------
    std::int32_t getMotionDiv() const { return motionState[1]; }
    std::int32_t getCurrentMotion() const { return motionState[0]; }
    std::int32_t getTransformSlot() const { return transformSlot; }
    void setTransformSlot(std::int32_t slot) { transformSlot = slot; }
    std::int32_t getRowCharaId() const { return rowCharaId; }
    void setRowCharaId(std::int32_t row) { rowCharaId = row; }
    std::uint8_t getEventWait(std::int32_t i) const { return eventWait[i & 1]; }
    void setEventWait(std::int32_t i, std::uint8_t value) { eventWait[i & 1] = value; }
    std::uint8_t getAttachmentsReady() const { return attachmentsReady; }
    CharaFollowNode* getTrail() const { return trail; }
    CharaBoneOffsets* getBoneOffsets() const { return boneOffsets; }
    Vector4 getRecord2WorldPosition();
    void backupPosition() { backupPos = transforms[0].translation; }
    void restorePosition();

    // ---- Members -------------------------------------------------------------------------------
    Move move;
    EffectBase* transformEffect = nullptr;
    TimeEffect* timeScaleEffect = nullptr;
    EventExecChara* eventExecs[2] = {nullptr, nullptr};
    std::uint8_t eventWait[2] = {0, 0};
    std::uint8_t activeExec = 0;
    std::int32_t eventWord = 0;
    vantor::VNCurve<vantor::Vector3> rotationCurve;
    vantor::VNCurve<vantor::Vector3> scaleCurve;
    vantor::VNCurve<vantor::Vector3> lookCurve;
    Vector4 lookAngles{0.0f, 0.0f, 0.0f, 0.0f};
    vantor::VNCurve<float> speedCurve;
    std::uint8_t lookActive = 0;
    std::uint8_t lookBoneMode = 0;
    // Look-at target: kind, id (-1 none), point, offset, gain, damping, snap, velocity and the
    // angles last applied.
    std::int32_t lookTargetKind = 0;
    std::int32_t lookTargetId = -1;
    std::int32_t lookTargetPoint = 0;
    Vector4 lookTargetOffset{0.0f, 0.0f, 0.0f, 0.0f};
    float lookGain = 0.0f;
    float lookDamping = 0.0f;
    float lookSnap = 0.0f;
    Vector4 lookVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 lookAppliedAngles{0.0f, 0.0f, 0.0f, 0.0f};
    std::uint8_t lookFollowing = 0;
    float lastMotionTime = 0.0f;
    std::vector<const CharaSoundEffectEntry*> soundRows;
    std::vector<QueueEntry> motionQueue;
    std::int32_t queuePos = 0;
    std::int32_t queueMode = 0;
    std::int32_t charaId = -1;
    std::int32_t rowCharaId = -1;
    std::int32_t modelId = -1;
    std::int32_t motionState[2] = {-1, -1};
    std::int32_t lookBone = -1;
    // Left and right face-look bones and their "g_UVOffsetScale" material parameters.
    std::int32_t faceLookBones[2] = {-1, -1};
    std::vector<vantor::MaterialParameterRef> faceLookParams[2];
    std::int32_t rootBone = -1;
    Vector4 rootOffset{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 prevRootOffset{0.0f, 0.0f, 0.0f, 0.0f};
    std::uint8_t rootFollowOff = 1;
    std::vector<CharaAttachedEffect*> attachedEffects;
    std::vector<Chara*> children;
    // The character this one rides on (hides the engine's node parent, which is reached as
    // VNCharacterBase::parent).
    Chara* parent = nullptr;
    CharaFollowNode* trail = nullptr;
    std::uint8_t attachmentsReady = 0;
    std::int32_t partSelection[kCharaPartGroupCount];
    std::int32_t transformSlot = 0;
    // Per part group, parts whose visibility follows a motion track (vantor::newObject).
    std::vector<vantor::VNPartSwitch*> partTracks[kCharaPartGroupCount];
    CharaWeaponHolder* weaponHolder = nullptr;
    CharaBoneChains* boneChains = nullptr;
    CharaBoneOffsets* boneOffsets = nullptr;
    // The engine character's reference and backup positions.
    Vector4 referencePosition{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 backupPos{0.0f, 0.0f, 0.0f, 0.0f};
    // The effect pack this Chara holds a reference to (-1: none).
    std::int32_t heldEffectPack = -1;

private:
    // The look turn of the world-matrix steps on the given look bone matrix.
    void applyLookTurn(Matrix4* boneMatrix);
    void updateRootOffsets();
    void playMotionSounds();
    void deletePartTracks();
    bool startMotion(std::int32_t motion, std::int32_t division, float blend, bool blended);

    mgfx::CScene* m_scene = nullptr;
    // The frame time of the last post-bone update, for the bone chains of the world pass.
    float m_frameDt = 0.0f;
};
