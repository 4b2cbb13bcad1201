// The enemy symbol character: a field character under the enemy brain whose icon key is its
// symbol id and whose charaId is its character number; it shows its model character's model and
// attached effects, fades in from grey when the base activates it, and lets go of its effects
// while the field is suspended for a battle. Game thread only.
#pragma once

#include <cstdint>

#include "field/chara/fm_character.h"

class FMEnemy : public FMICharacter {
public:
    // Base (charaNumber, model -1, motionTag, brainKind); setupChara(modelChara, spare1, spare2,
    // deferred), deferred unless an event with an id runs and the world is not re-placing its
    // characters, never for kind 5; charaId, iconKey and the model character set; attached at
    // once when not deferred; the enemy brain when none.
    FMEnemy(std::int32_t symbolId, std::int32_t charaNumber, std::int32_t modelChara,
            std::int32_t motionTag = -1, std::int32_t brainKind = kBrainKindEnemy,
            std::int32_t spare1 = 0, std::int32_t kind = 0, std::int32_t spare2 = -1);
    ~FMEnemy() override = default;

    // Camera fade (0.1), true.
    bool updateVisibility(float dt) override;
    // Once: attach; unless immediate a fade from (0.3, 0.3, 0.3) to white over 0.2 s.
    void activate(bool immediate) override;
    // The engine character is loaded (true without one).
    bool isReady() const override;

    // To the stage core's node and scene list 0, the brain and its start hook, motion 0 looped
    // from a random frame, white, the engine character's number back to charaId.
    void attach();
    // Only when activated: camera fade undecided, fully opaque, attached effects released.
    void suspend();
    // Only when activated: attached effects rebuilt under the model character, attached again.
    void resume();

    std::int32_t getSymbolId() const { return iconKey; }
    // The brain's encounter row; -1 without a brain.
    std::int32_t getEncounterKey() const;
    std::int32_t getKind() const { return kind; }
    std::int32_t getModelChara() const { return modelChara; }

    std::int32_t kind;
    std::int32_t modelChara = -1;
};
