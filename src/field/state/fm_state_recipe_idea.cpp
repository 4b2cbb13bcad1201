// The least recipe-idea state: one frame of the field world.
#include "field/state/fm_state_recipe_idea.h"

#include "field/world/fm_world.h"

bool FMStateRecipeIdea::update(float dt) {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    finished = true;
    return true;
}

bool FMStateRecipeIdea::draw() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
    return true;
}

void FMStateCore::requestRecipeIdea() {
    record("requestRecipeIdea", {});
    push(new FMStateRecipeIdea());
}
