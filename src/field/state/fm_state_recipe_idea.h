// Provisional: the least recipe-idea state (type 43), pushed by the field world's recipe-idea
// check. It finishes at its first update; the learning and its result screen come later.
// Game thread only.
#pragma once

#include "field/state/fm_state_core.h"

class FMStateRecipeIdea : public FMIState {
public:
    FMStateRecipeIdea() : FMIState("FMStateRecipeIdea") {}

    void begin() override { stateType = FMStateCore::kTypeContainerOrIdea; }
    bool update(float dt) override;
    bool draw() override;
};
