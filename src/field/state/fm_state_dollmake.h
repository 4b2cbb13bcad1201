// Doll making (type 46), offered by a person: a choice list of "Doll Making" and "Quit". The
// first opens the doll-making mode (38) on layer 0 and, once it has closed, runs the
// CHARA_TALK_AFTER event of character 1; "Quit" or cancel ends the state. Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/util_mode.h"
#include "field/state/fm_state_core.h"

class BalloonSelect;
namespace mgfx {
class IMemoryAllocator;
}

class FMStateDollmake : public FMIState {
public:
    // The character whose after-talk event follows the doll making.
    static constexpr std::int32_t kTalkCharacter = 1;

    FMStateDollmake();
    ~FMStateDollmake() override;

    // The choice list made, the question asked, the player's standing motion.
    void begin() override;
    // The field world, the sequencer, then the choice list's input and update.
    bool update(float dt) override;
    // The field world and, while the question is asked, the choice list.
    bool draw() override;

    // 0 the question, 1 the doll-making mode, 2 quit, 3 the after-talk event.
    std::int32_t step() const;
    // Null before begin (or without memory).
    BalloonSelect* choiceList() const { return m_select; }

private:
    void enterQuestion();
    std::int32_t updateQuestion(float dt);
    void enterDollmake();
    std::int32_t updateDollmake(float dt);
    void enterQuit();
    void enterTalkAfter();
    std::int32_t finish(float dt);
    void drawWorld();

    UtilMode<FMStateDollmake>* m_mode = nullptr;
    mgfx::IMemoryAllocator* m_modeHeap = nullptr;
    BalloonSelect* m_select = nullptr;  // owned (vantor::newObject)
};
