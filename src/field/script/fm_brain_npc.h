// The person brain (kind 2): it runs the person's own behaviour script each frame and makes the
// person call out when the player comes near and in front of it (a look at the player, the
// calling motion, the talk balloon turning its pages every 3 s).
//
// A brain made by a script, or one whose character is not a person with a people record, keeps
// no record: it runs no script, never reacts and answers zero for its origin; without a character
// every slot answers neutrally and does nothing. Positions are centimetres; the record holds
// metres and degrees. Game thread only.
#pragma once

#include <cstdint>

#include "field/script/fm_brain.h"

class FMBrainEnemy;
struct FieldNpcData;

class FMBrainNpc : public FMIBrain {
public:
    // The brain scripts build: no character, no record.
    FMBrainNpc();
    // The record of the person (an FMNpc's placement, else none); its script loaded with keep 0.
    // The person's collisionActive is cleared, and its mapSymbolShown too without a record or
    // with the record's talk flag clear.
    explicit FMBrainNpc(FMICharacter* person);
    ~FMBrainNpc() override;

    // ---- slots
    // Timer, the running move (moveDelta), the talk reaction, rotation and scale; then with a
    // record, while isRange "ai_wait_npc" only for the wait motion MOTION_F_WAIT, else the
    // record's script. True.
    bool update(float dt) override;
    // The record's position x 100 (w 0); zero without a record.
    Vector4 getOriginPosition() const override;
    // The character's brain rotation with y the record's facing in degrees; zero without a
    // record.
    Vector4 getOriginRotation() const override;
    // Nothing without a record, for an id no person has, or for a person already listed as
    // talking. Otherwise talking; unless noFacing a look at the target (skipped without one) and
    // MOTION_CALL; the balloon opened and the person listed as talking.
    void onTalkStart(FMICharacter* target, bool noFacing) override;
    // Not talking; the look-at reset and the balloon closed.
    void onTalkEnd() override;

    // Target -1 none, 0 the player, 593 any direction without looking, else a person: within the
    // record's range (metres) and 80 degrees of the facing, and on screen, the reaction starts
    // and the balloon advances every 3 s; out of either it ends.
    void updateTalkReaction(float dt);

    const FieldNpcData* record = nullptr;  // not owned

private:
    // The symbols' sight test on this brain's character, made on the first reaction test.
    FMBrainEnemy* m_sight = nullptr;  // owned
};
