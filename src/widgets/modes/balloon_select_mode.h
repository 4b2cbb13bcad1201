// The choice-list game mode: event scripts show a choice group through it (whole, or only the
// options whose story events have run), wait for the player and read back the chosen value.
//
// Commands 0x7500001a (a group, cancel optional) and 0x75000091 (the group's first five texts
// filtered by executed events, no cancel) fill and show the list and wait until it is decided;
// the wait hides it. Query 0x7600000f answers the chosen option's position in its group, or the
// cancel value when the player cancelled. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "app/modes/game_mode.h"

class BalloonSelect;

class BalloonSelectMode : public EventExecGameModeBase {
public:
    static constexpr std::int32_t kCommandShowGroup = 0x7500001a;
    static constexpr std::int32_t kCommandShowEventOptions = 0x75000091;
    static constexpr std::int32_t kQuerySelected = 0x7600000f;
    // Pad button that holds the list until the first up or down press.
    static constexpr std::uint32_t kStartSelectionButton = 29;

    explicit BalloonSelectMode(GameModeManager* manager);
    ~BalloonSelectMode() override;

    bool preUpdate(float dt) override;
    bool postUpdate(float dt) override;
    bool draw() override;
    std::int32_t drawPriority() override { return 200; }

    bool acceptsEventCommand(const EventCommand& cmd) override;
    bool waitsOnCommand(const EventCommand& cmd) override;
    bool answersQuery(const EventCommand& cmd) override;
    bool executeNow(const EventCommand& cmd) override;
    bool execute(const EventCommand& cmd) override;
    bool isFinished(float dt, const EventCommand& cmd) override;
    bool answerQuery(const EventCommand& cmd, EventQueryResult* result) override;

    // Whether the list is shown and not yet decided.
    bool isListOpen() const;
    BalloonSelect& getList() { return *m_list; }

private:
    void showGroup(const EventCommand& cmd);
    void showEventOptions(const EventCommand& cmd);

    std::unique_ptr<BalloonSelect> m_list;
};
