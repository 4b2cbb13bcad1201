// The item-received game mode: its two windows and the routing of commands to them.
#include "widgets/modes/message_item_gp_mode.h"

#include "app/framework/active_object_registry.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/event_receiver_modes.h"
#include "widgets/balloon/message_item_gp.h"

// Registers the mode first, then makes the windows. A window that could not be made stays null,
// which is why every loop over the windows tests for it.
MessageItemGpGameMode::MessageItemGpGameMode(GameModeManager* manager)
    : GameModeBase(manager, GAME_MODE_TYPE_INFO_MESSAGE_ITEM_GP) {
    activeObjectRegistry().push(kSlotMessageItem, this);
    addEventReceiverMode(this);
    for (int i = 0; i < kWindows; ++i) {
        // The window's id equals its index, which lets window() look it up directly.
        m_windows[i] = vantor::newObject<MessageItemGp>(i);
        if (m_windows[i] != nullptr) m_windows[i]->setShown(false);
    }
}

// Undoes the constructor in reverse: the windows go first, then the receiver entry, then the
// registry slot.
MessageItemGpGameMode::~MessageItemGpGameMode() {
    // Taken by reference so that the member itself becomes null, not a copy of it.
    for (MessageItemGp*& w : m_windows) {
        vantor::deleteObject(w);
        w = nullptr;
    }
    removeEventReceiverMode(this);
    activeObjectRegistry().remove(kSlotMessageItem, this);
}

// The range test comes first, so an id straight from a script, negative or 2 and above, never
// indexes the array.
MessageItemGp* MessageItemGpGameMode::window(std::int32_t id) const {
    return id >= 0 && id < kWindows ? m_windows[id] : nullptr;
}

bool MessageItemGpGameMode::preUpdate(float) { return true; }

bool MessageItemGpGameMode::update(float) { return true; }

bool MessageItemGpGameMode::postUpdate(float dt) {
    for (MessageItemGp* w : m_windows) {
        if (w != nullptr) w->update(dt);
    }
    return true;
}

bool MessageItemGpGameMode::draw() {
    for (MessageItemGp* w : m_windows) {
        if (w != nullptr) w->draw();
    }
    return true;
}

// Stops at the first window that takes the command. For id 1, window 0 refuses and window 1 takes
// it; for id 2 both refuse and the result is false. A taken command waits in that window's queue
// until runCommandQueue().
bool MessageItemGpGameMode::dispatchCommand(const EventCommand& cmd) {
    for (MessageItemGp* w : m_windows) {
        if (w != nullptr && w->dispatchStart(cmd)) return true;
    }
    return false;
}

// The same routing as dispatchCommand(), with the frame time passed along.
bool MessageItemGpGameMode::continueCommand(float dt, const EventCommand& cmd) {
    for (MessageItemGp* w : m_windows) {
        if (w != nullptr && w->dispatchContinue(dt, cmd)) return true;
    }
    return false;
}

bool MessageItemGpGameMode::acceptsCommand(const EventCommand& cmd) {
    for (MessageItemGp* w : m_windows) {
        if (w != nullptr && w->acceptsCommand(cmd)) return true;
    }
    return false;
}

// Does not stop early: each window has its own queue, and both must advance in every call.
void MessageItemGpGameMode::runCommandQueue(float dt) {
    for (MessageItemGp* w : m_windows) {
        if (w != nullptr) w->runQueue(dt);
    }
}

bool MessageItemGpGameMode::queryWait(const EventCommand& cmd, bool& done) {
    bool answer = false;
    for (MessageItemGp* w : m_windows) {
        answer = w != nullptr && w->queryWait(cmd, done);
    }
    return answer;
}

// The first window to answer wins, and later ones are not asked.
bool MessageItemGpGameMode::queryValue(const EventCommand& cmd, EventQueryResult* result) {
    for (MessageItemGp* w : m_windows) {
        if (w != nullptr && w->queryValue(cmd, result)) return true;
    }
    return false;
}
