// The enemy brain (kind 3): it runs the symbol's behaviour script whole every frame, chosen by
// the AI mode, the alert flag and the wait byte, keeps the movers stepping, and answers the
// scripts' questions (home, range, speeds, sight) from the symbol's placement and behaviour
// records.
//
// A brain made by a script has no character and no records; one whose records are missing
// (either of the two: it then keeps neither) keeps encounter row -1, loads no script, is not
// placed and answers neutrally (zero vectors, wait 0, speed 0, never in range). Positions are
// centimetres; the records hold metres and degrees. Game thread only.
#pragma once

#include <cstdint>

#include "field/script/fm_brain.h"

struct EnemyBehaviour;
struct EnemyPlacement;

class FMBrainEnemy : public FMIBrain {
public:
    // The brain scripts build: no character, no records.
    FMBrainEnemy();
    // The records of the symbol's id on the current map and period, the encounter row drawn by
    // key, the forced-encounter flag (kind 1), resetState, and the two behaviour scripts with
    // "ai_move" and "ai_break_out" loaded (a script that does not load, or whose file is
    // missing, is named on standard error once per name).
    explicit FMBrainEnemy(FMICharacter* symbol);
    ~FMBrainEnemy() override = default;

    // ---- slots
    // As the base; aiMode 0.
    void initialize(const Vector4& position, const Vector4& rotation, const Vector4& scale,
                    std::int32_t ignored) override;
    // Timer, the running move (moveDelta), rotation and scale; then, after the start delay and
    // only with a character, the script of the AI mode (0 behaviour or "ai_wait" while halted,
    // 1 "ai_move" until its state is 2, 2 "ai_break_out"). True.
    bool update(float dt) override;
    std::int32_t getEncounterId() const override { return encounterId; }
    bool canInteract() const override { return !query13(); }
    bool query12() const override { return false; }
    bool query13() const override { return false; }
    // Placed at the placement (x 100, facing in radians), scaled by the behaviour, start delay
    // drawn from [0, 2.5] s. Nothing without both records.
    void resetState() override;
    void applyDataScale() override;
    // Keyed by the symbol's iconKey.
    void setEmotionIcon(std::int32_t kind) override;
    void unsetEmotionIcon() override;
    Vector4 getPositionToPlayerBehind() const override;
    Vector4 getPositionToPlayerEscape(float spreadDegrees) const override;
    // distance metres from the symbol, straight away from the player; needs only the character.
    Vector4 getPositionToPlayerLeave(float distance) const override;
    // A change of mode of a brain with a character is traced; then the base's.
    void setAiMode(std::int32_t mode) override;
    Vector4 getRandomRangePosition() const override;
    float getWaitTime() const override;
    // Centimetres per second: running while isRange, else walking.
    float getMoveSpeed() const override;
    bool isRangeIn(const Vector4& point) const override;
    bool isMaxRangeIn(const Vector4& point) const override;
    // The placement's position in metres (w 0).
    Vector4 getOriginPosition() const override;
    // The rotation mover's value with y the placement's facing in degrees.
    Vector4 getOriginRotation() const override;

    // ---- sight and points
    // Horizontal only: false at distance 0, outside halfAngle degrees of the facing (unless
    // ignoreAngle), beyond range metres, or when the path is blocked (mask 7).
    bool viewTest(const Vector4& point, float range, float halfAngle, bool ignoreAngle) const;
    // Up to 65 draws within moveRange of the placement on both sides of it, kept inside maxRange
    // (the 65th untested).
    Vector4 pickRangePoint() const;
    // Up to 65 draws in the spread behind the facing, moveRange x 50 .. x 100 away, within
    // maxRange of from (the last one untested).
    Vector4 pickEscapePoint(const Vector4& from, float spreadDegrees, float moveRange,
                            float maxRange) const;
    // Beyond the player, away from the symbol, by 1 to 3 m.
    Vector4 pointBehindPlayer() const;

    // ---- fields
    std::int32_t encounterId = -1;
    const EnemyPlacement* placement = nullptr;  // not owned
    const EnemyBehaviour* behaviour = nullptr;  // not owned
    float startDelay = 0.0f;
};
