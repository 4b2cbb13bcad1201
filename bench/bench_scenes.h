// The screens the whole-program benchmarks time or record: the title's screen, and free walking
// on the field after a new game (which the pad's periodic confirm presses reach).
#pragma once

#include <cstring>

#include "app/entry/entry.h"
#include "app/framework/active_object_registry.h"
#include "app/modes/game_mode_manager.h"
#include "event/script/event_runner.h"
#include "field/chara/fm_player.h"
#include "field/state/fm_state_core.h"

namespace z64bench {

enum class Scene { kTitle, kField };

// A new game reaches the field at about frame 600 with a confirm press every this many frames.
constexpr const char* kPressEvery = "60";

inline bool onTitle() {
    const char* screen = currentGameModeTypeName();
    return screen != nullptr && std::strcmp(screen, "GAME_MODE_TYPE_INFO_TITLE") == 0;
}

// The default state on top, no event running and the leader there.
inline bool freeWalking() {
    const FMStateCore* states = FMStateCore::instance();
    if (states == nullptr || states->getCurrentStateType() != FMStateCore::kTypeNormal)
        return false;
    const GameModeManager* manager = currentSequence();
    const EventRunner* runner = manager != nullptr ? manager->getEventRunner() : nullptr;
    return runner != nullptr && !runner->isRunning() && FMPlayer::instance() != nullptr;
}

}  // namespace z64bench
