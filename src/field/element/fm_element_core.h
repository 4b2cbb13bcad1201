// Provisional: the least element core of one field world. It owns the character manager, the
// gimmick manager and the HUD advertise core (made in its constructor, deleted in its
// destructor) and its own event-command adapter, which accepts nothing. The event-command steps
// fan out over the elements that exist: the adapter first, then the player, people and enemy
// symbols, none of which has an executor yet, so no command is taken. Its other calls are
// recorded in `calls` and forwarded to what exists.
//
// Made by the field world with it; null outside a field. Game thread only.
#pragma once

#include <cstdint>

#include "app/memory/singleton.h"
#include "app/modes/core/event_exec.h"
#include "field/world/fm_call_log.h"

class EventQueryResult;
class FMAdvertiseCore;
class FMCharacterCore;
class FMGimmickCore;

class FMElementCore : public vantor::VNSingleton<FMElementCore> {
public:
    FMElementCore();
    ~FMElementCore() override;

    // The advertise core's layouts and logs.
    void prepare();
    void releaseElements();
    void onSuspend();
    void onResume();
    // The enemy symbols wait while an event runs.
    void onEventStart();
    void onEventEnd();
    void placePeople(std::int32_t map);

    // The event-command steps (the first element that takes a step answers).
    bool acceptsCommand(const EventCommand& cmd);
    bool dispatchStart(const EventCommand& cmd);
    bool dispatchContinue(float dt, const EventCommand& cmd);
    void runQueue(float dt);
    bool queryWait(const EventCommand& cmd, bool& done);
    bool queryValue(const EventCommand& cmd, EventQueryResult* result);

    FMCharacterCore* characterCore() const { return m_characters; }
    FMGimmickCore* gimmickCore() const { return m_gimmicks; }
    FMAdvertiseCore* advertiseCore() const { return m_advertise; }

    FMCallLog calls;

private:
    EventExec* m_adapter = nullptr;  // owned
    FMAdvertiseCore* m_advertise = nullptr;
    FMCharacterCore* m_characters = nullptr;
    FMGimmickCore* m_gimmicks = nullptr;  // the gimmick manager's own instance
};
