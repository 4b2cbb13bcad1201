// The frame and the drawing of a field state run by a step sequencer. Game thread only.
#pragma once

#include "app/modes/core/util_mode.h"
#include "field/state/fm_state_core.h"
#include "field/world/fm_world.h"

// The field world moves on, then the sequencer runs; a state without its sequencer finishes at
// once.
template <class T>
bool updateWorldAndSteps(FMIState& state, UtilMode<T>* mode, float dt) {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    if (mode == nullptr) {
        state.finished = true;
        return true;
    }
    mode->run(dt);
    return true;
}

// The sequencer's draw hook, when there is a sequencer.
template <class T>
bool drawSteps(UtilMode<T>* mode) {
    if (mode != nullptr) mode->draw();
    return true;
}
