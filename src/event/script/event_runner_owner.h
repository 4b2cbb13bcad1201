// What an event runner asks of the game-mode manager that owns it: the modes of the top groups,
// opening and closing the event's display modes, the balloon of the event balloon mode, the four
// event-period notifications and the mode requests of event commands. The manager implements it;
// the event area sees modes only as opaque pointers. Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/event_exec.h"
#include "app/modes/core/event_query_result.h"

class IGameMode;
class Balloon;

// A game-mode request of an event command, which the owner turns into its own request record.
struct EventModeRequest {
    // Mirrors the manager's request commands.
    enum Command : std::int32_t {
        kAdd = 0,
        kPopGroup = 1,
        kReplaceGroup = 2,
        kClearLayer = 3,
        kPushGroup = 4,
        kRemoveType = 5,
    };
    std::int32_t layer = 0;
    std::int32_t command = kAdd;
    std::int32_t type = -1;  // game-mode type

    // The parameters event commands give; the owner copies those of the type.
    // Main menu (16) and synthesis (21).
    std::int32_t menuParam = 0;
    std::int32_t mixParam = 0;
    // Movie (11).
    std::int32_t movieId = -1;
    bool movieFlag = false;
    // Calendar menu (17): its variant and three values.
    std::int32_t calendarVariant = 0;
    std::int32_t calendarValues[3] = {0, 0, 0};
    // Container (29): the discard flag and the second flag.
    bool containerDiscard = false;
    bool containerSecond = false;
    // World map (12): the position pair and the entry pair.
    std::int32_t worldPosition[2] = {-1, -1};
    std::int32_t worldEntry[2] = {-1, -1};
    // Field map (0): the map index.
    std::int32_t fieldMapIndex = -1;
};

class EventRunnerOwner {
public:
    virtual ~EventRunnerOwner() = default;

    // The first mode of the type in the top group of a layer (0, 1, or 2 and above for both,
    // layer 0 first), or null.
    virtual IGameMode* findMode(int type, int layers) const = 0;
    // Builds a mode of the type and adds it to the layer's top group (made when the layer has
    // none); false when no mode of that type is built.
    virtual bool addModeToTopGroup(int layer, std::int32_t type) = 0;
    // Takes the mode out of the layer's groups and deletes it.
    virtual void removeMode(int layer, IGameMode* mode) = 0;
    // The balloon of an event balloon mode (type 2), or null for any other mode.
    virtual Balloon* balloonOfMode(IGameMode* mode) = 0;
    // Queues the request and carries out the queued requests at once.
    virtual void requestMode(const EventModeRequest& request) = 0;
    // Asks the value query (a 0x76 command list) of whoever answers it; the empty record when
    // nobody does (the default).
    virtual EventQueryResult queryEvent(const EventCommand& /*cmd*/) { return EventQueryResult{}; }

    // The event period's notifications to every mode of both layers' top groups.
    virtual void notifyEventsBegin() = 0;
    virtual void notifyEventStarted(int count) = 0;
    virtual void notifyEventFinished(int count) = 0;
    virtual void notifyEventsEnd() = 0;
};
