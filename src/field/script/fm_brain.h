// The field brain base: the replaceable controller of one field character.
//
// A brain carries its character's position (the position mover and its current move), rotation
// and scale (two tweens), the values behaviour scripts read and write, and 38 virtual slots whose
// base answers are neutral; the kinds override them. Every operation of a brain without a
// character answers the neutral value of its slot (zero vectors, 0, false, (1, 1, 1, 0) for the
// scale) or does nothing. Brains are not copyable.
//
// Each brain gets a generation from one process-wide counter at construction and is listed as
// live until destroyed, so that a script holding a brain after it died can tell (isLive never
// reads the brain). Movers come from the default heap with tag 45. Game thread only.
#pragma once

#include <cstdint>

#include "field/script/fm_brain_movers.h"
#include "field/script/script_values.h"
#include "gfx/model/gfx_math.h"

class FMICharacter;
class MoveData;

class FMIBrain {
public:
    // chara may be null. Movers: position zero with no move, rotation zero, scale (1, 1, 1, 0).
    explicit FMIBrain(FMICharacter* chara = nullptr);
    virtual ~FMIBrain();
    FMIBrain(const FMIBrain&) = delete;
    FMIBrain& operator=(const FMIBrain&) = delete;

    // ---- virtual slots 1 to 37, in order (base answers)
    // Position mover to position (no move), rotation and scale set at once.
    virtual void initialize(const Vector4& position, const Vector4& rotation, const Vector4& scale,
                            std::int32_t ignored);
    virtual void hook2() {}
    virtual void hook3() {}
    virtual bool input(float dt, float value);
    // Counts timer down to 0; true.
    virtual bool update(float dt);
    virtual std::int32_t getEncounterId() const { return -1; }
    virtual bool canInteract() const { return true; }
    virtual bool isActionState1() const { return false; }
    virtual bool isJumpStarting() const { return false; }
    virtual bool isSwinging() const { return false; }
    virtual float getSwingProgress() const { return 0.0f; }
    virtual bool query12() const { return false; }
    virtual bool query13() const { return false; }
    virtual void setJumping(bool on) { (void)on; }
    virtual bool isJumping() const { return false; }
    virtual void onMotionChanged() {}
    virtual void setJumpTime(float t) { (void)t; }
    virtual float getJumpTime() const { return 0.0f; }
    virtual void resetState() {}
    virtual void applyDataScale() {}
    // Emotion icon kind over the character keyed by its charaId (owner it, flag 1); nothing
    // without the advertise core or a character.
    virtual void setEmotionIcon(std::int32_t kind);
    virtual void unsetEmotionIcon();
    virtual Vector4 getPositionToPlayerBehind() const { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    virtual Vector4 getPositionToPlayerEscape(float spreadDegrees) const;
    virtual Vector4 getPositionToPlayerLeave(float distance) const;
    virtual void setAiMode(std::int32_t mode) { aiMode = mode; }
    virtual std::int32_t getAiMode() const { return aiMode; }
    virtual Vector4 getRandomRangePosition() const { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    virtual float getWaitTime() const { return 0.0f; }
    virtual float getMoveSpeed() const { return 1.0f; }
    virtual bool isRangeIn(const Vector4& position) const;
    virtual bool isMaxRangeIn(const Vector4& position) const;
    virtual Vector4 getOriginPosition() const { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    virtual Vector4 getOriginRotation() const { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    virtual bool isForceEncount() const { return forceEncount != 0; }
    virtual void onTalkStart(FMICharacter* target, bool immediate);
    virtual void onTalkEnd() {}

    // ---- values
    void setState(std::int32_t value) { state = value; }
    std::int32_t getState() const { return state; }
    void setTimer(float value) { timer = value; }
    float getTimer() const { return timer; }
    void setIsRange(bool on) { isRange = on ? 1 : 0; }
    bool getIsRange() const { return isRange != 0; }
    void setIsJudgeRange(bool on) { isJudgeRange = on ? 1 : 0; }
    bool getIsJudgeRange() const { return isJudgeRange != 0; }
    void setCustomParam(std::int32_t value) { customParam = value; }
    std::int32_t getCustomParam() const { return customParam; }
    void setCustomPos(const Vector4& value) { customPos = value; }
    Vector4 getCustomPos() const { return customPos; }
    void setCustomRot(const Vector4& value) { customRot = value; }
    Vector4 getCustomRot() const { return customRot; }

    // ---- character queries
    std::int32_t getCharaTag() const;      // charaId
    std::int32_t getCharaBaseTag() const;  // modelId
    std::int32_t getMotionTag() const;
    std::int32_t getOldMotionTag() const;
    // The character's position (the engine character's).
    Vector4 getPosition() const;
    // The movers of the character's current brain: zero and (1, 1, 1, 0) without one.
    Vector4 getRotation() const;
    Vector4 getScale() const;
    // This brain's own movers.
    Vector4 getRotationValue() const;
    Vector4 getScaleValue() const;
    Vector4 getMoverPosition() const;
    bool isEndMotin() const;
    bool isAlphaCurve() const;
    // A ray over the running move's next second (both ends raised by 60, mask 7) in the stage
    // core's collision scene; false without a running move, a stage core, or when both ends
    // coincide.
    bool isHitCollision() const;
    // The player within 35 degrees of the facing and 120 units; false at distance 0.
    bool isHitPreCollision() const;

    // ---- motion and appearance
    void setMotionTag(std::int32_t tag, std::int32_t variant, float blend, float speed, bool loop,
                      bool force);
    void setRandomMotion();
    void setColor(float r, float g, float b, float a, float time, std::int32_t mode);
    // The character's alpha curve from curve entry `curve`, from the engine character's alpha
    // (1 without one) to target, key times scaled by time / 60.
    void setAlpha(float target, float time, std::int32_t curve);
    void enableMapSymbol(bool on);

    // ---- position mover
    // A new linear move (MdNormal::create(from, target, time, zero)) from the character's
    // position replaces the current one.
    void movePosition(const Vector4& target, float time);
    void movePositionXYZ(float x, float y, float z, float time);
    bool isMovePosition() const;
    void stopMovePosition();
    void setPosition(const Vector4& position);
    void setPositionMoverTarget(const Vector4& position);
    void setPositionMoverTargetKeepY(const Vector4& position);
    void setMoveData(MoveData* data);
    void setMoveNoticeTime(float seconds);
    bool isPreWaitRunning() const;

    // ---- rotation and scale movers
    void moveRotation(const Vector4& target, float time);
    void moveRotationY(float degrees, float time);
    bool isMoveRotation() const;
    void setRotationAtOnce(const Vector4& rotation);
    void moveScale(const Vector4& target, float time);
    void setScaleAtOnce(const Vector4& scale);

    // ---- script-facing forms of the operations above (the FMChara methods)
    nspSQ::ScriptVector3 scriptGetCustomPos() const;
    void scriptSetCustomPos(const nspSQ::ScriptVector3& value);
    nspSQ::ScriptVector3 scriptGetCustomRot() const;
    void scriptSetCustomRot(const nspSQ::ScriptVector3& value);
    nspSQ::ScriptVector3 scriptGetPosition() const;
    nspSQ::ScriptVector3 scriptGetRotation() const;
    nspSQ::ScriptVector3 scriptGetScale() const;
    void scriptMovePosition(const nspSQ::ScriptVector3& target, float time);
    void scriptMoveRotation(const nspSQ::ScriptVector3& target, float time);
    void scriptMoveScale(const nspSQ::ScriptVector3& target, float time);
    void scriptSetPosition(const nspSQ::ScriptVector3& position);
    // Virtual slots through the virtual table.
    nspSQ::ScriptVector3 scriptGetPositionToPlayerBehind() const;
    nspSQ::ScriptVector3 scriptGetPositionToPlayerEscape(float spreadDegrees) const;
    nspSQ::ScriptVector3 scriptGetPositionToPlayerLeave(float distance) const;
    nspSQ::ScriptVector3 scriptGetRandomRangePosition() const;
    nspSQ::ScriptVector3 scriptGetOriginPosition() const;
    nspSQ::ScriptVector3 scriptGetOriginRotation() const;
    bool scriptIsRangeIn(const nspSQ::ScriptVector3& position) const;
    bool scriptIsMaxRangeIn(const nspSQ::ScriptVector3& position) const;

    // moveDelta zeroed; a running position move steps by dt into the mover, and moveDelta becomes
    // its velocity times dt when that is finite (a move asked for at an unbounded speed gives no
    // step).
    void stepPositionMove(float dt);

    // ---- liveness
    std::uint32_t generation() const { return m_generation; }
    // Whether brain is a live brain made with that generation; never reads *brain.
    static bool isLive(const FMIBrain* brain, std::uint32_t generation);
    static std::uint32_t generationOf(const FMIBrain* brain) { return brain->generation(); }

    // ---- fields
    FMPositionMover* positionMover = nullptr;
    FMRotation* rotationMover = nullptr;
    FMScale* scaleMover = nullptr;
    FMICharacter* chara;
    std::uint8_t halted = 0;
    std::int32_t state = 0;
    float timer = 0.0f;
    std::uint8_t isRange = 0;
    std::uint8_t isJudgeRange = 1;
    std::uint8_t forceEncount = 0;
    std::int32_t customParam = 0;
    Vector4 customPos{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 customRot{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 moveDelta{0.0f, 0.0f, 0.0f, 0.0f};
    std::uint8_t landing = 0;
    std::uint8_t talking = 0;
    float talkTime = 0.0f;
    std::int32_t aiMode = -1;

private:
    std::uint32_t m_generation = 0;
};

// The rotation facing from `from` toward `to`, nearest to current: y from angleYFromTo (default
// current y) moved by 2 pi when more than pi from current y; x and z 0, or -2 pi / 2 pi when
// current's is below -pi / above pi; w 0.
Vector4 computeFacingRotation(const Vector4& current, const Vector4& from, const Vector4& to);

// Kind 1, the brain of a character an event script moves: it only carries the position mover's
// move. Rotation and scale stay with the engine character; the timer is not counted.
class FMBrainEvent : public FMIBrain {
public:
    FMBrainEvent() : FMIBrain(nullptr) {}
    explicit FMBrainEvent(FMICharacter* chara) : FMIBrain(chara) {}
    // A running move steps by dt and its position becomes the mover's; true.
    bool update(float dt) override;
};
