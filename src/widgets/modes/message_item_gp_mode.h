// The item-received game mode (type 13): two item windows, ids 0 and 1, created hidden, that
// take the event commands addressed to them, in id order. While it lives the mode is in slot 9
// of the live-object registry and in the current sequence's list of event-receiving modes.
// Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/game_mode.h"

class MessageItemGp;

class MessageItemGpGameMode : public GameModeBase {
public:
    static constexpr std::int32_t kDrawPriority = 1000;

    explicit MessageItemGpGameMode(GameModeManager* manager);
    ~MessageItemGpGameMode() override;

    bool preUpdate(float dt) override;
    bool update(float dt) override;
    // Animates both windows.
    bool postUpdate(float dt) override;
    bool draw() override;
    std::int32_t drawPriority() override { return kDrawPriority; }

    bool dispatchCommand(const EventCommand& cmd) override;
    bool continueCommand(float dt, const EventCommand& cmd) override;
    bool acceptsCommand(const EventCommand& cmd) override;
    void runCommandQueue(float dt) override;
    // Both windows are asked; the answer is window 1's.
    bool queryWait(const EventCommand& cmd, bool& done) override;
    bool queryValue(const EventCommand& cmd, EventQueryResult* result) override;

    // Window 0 or 1; null for another id or when it could not be made.
    MessageItemGp* window(std::int32_t id) const;

private:
    static constexpr int kWindows = 2;
    MessageItemGp* m_windows[kWindows] = {nullptr, nullptr};  // owned
};
