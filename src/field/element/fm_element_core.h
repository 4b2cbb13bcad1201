// The element core of one field world. It owns the character manager, the gimmick core and the
// HUD advertise core (made in its constructor, deleted in its destructor) and its own
// event-command adapter, and fans every step of the event-command protocol out over the
// elements in a fixed order: the adapter, the placed gimmicks' receivers in placement order
// (they take no command and never block one), the player, the people, the enemy symbols and the
// object characters. Characters whose event-exclusion byte is set are left out of the start,
// continue, accepts and value steps. Preparing resets the gimmick core's hint; releasing the
// elements releases the placed gimmicks before the characters.
//
// Provisional: of the adapter's commands only the two character additions (0x71000004 and
// 0x71000028, passed to the character of their id, a person made for it when none has it) exist
// yet (its gimmick commands come later); the people's talk pages (buildTalkPages) and today's
// person entries (findTodayPerson) come with the people's talk, until then buildTalkPages
// answers the pages tests set in talkPages and findTodayPerson answers null. The other calls are
// recorded in `calls` and forwarded to what exists.
//
// Made by the field world with it; null outside a field. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/memory/singleton.h"
#include "app/modes/core/event_exec.h"
#include "field/world/fm_call_log.h"
#include "widgets/balloon/balloon_message.h"

class EventQueryResult;
class FMAdvertiseCore;
class FMCharacterCore;
class FMGimmick;
class FMGimmickCore;
class FMICharacter;
struct FieldNpcData;

class FMElementCore : public vantor::VNSingleton<FMElementCore> {
public:
    FMElementCore();
    ~FMElementCore() override;

    // The advertise core's layouts and logs.
    void prepare();
    // Every character goes (FMCharacterCore::clearAll), then the advertise core's layouts.
    void releaseElements();
    // Around a battle: the characters' hooks, the people's footsteps stopped, the enemy symbols
    // waiting; back, the player in its wait motion (or its jump's motion while it jumps).
    void onSuspend();
    void onResume();
    // Event start: a free player stands in its wait motion in white; every character's
    // receiver is reset; the enemy symbols wait. Event end: every character's onEventEnd.
    void onEventStart();
    void onEventEnd();
    void placePeople(std::int32_t map);

    // The event-command steps (the first element that takes a step answers; runQueue visits
    // every element).
    bool acceptsCommand(const EventCommand& cmd);
    bool dispatchStart(const EventCommand& cmd);
    bool dispatchContinue(float dt, const EventCommand& cmd);
    void runQueue(float dt);
    bool queryWait(const EventCommand& cmd, bool& done);
    bool queryValue(const EventCommand& cmd, EventQueryResult* result);

    // A person's pages for its balloon (empties pages first; whether any was made). Provisional:
    // the pages are talkPages, for the entry of any person.
    bool buildTalkPages(const FieldNpcData* entry, std::int32_t personId,
                        std::vector<BalloonMessage>& pages, std::int32_t achievementKey,
                        bool followFlag);
    // Today's entry of a person on the current map. Provisional: none.
    const FieldNpcData* findTodayPerson(std::int32_t personId) const;

    FMCharacterCore* characterCore() const { return m_characters; }
    FMGimmickCore* gimmickCore() const { return m_gimmicks; }
    FMAdvertiseCore* advertiseCore() const { return m_advertise; }

    // The player brain's jump time kept over a battle (0 outside one).
    float savedBrainWord = 0.0f;
    // The pages buildTalkPages answers until the people's talk comes.
    std::vector<BalloonMessage> talkPages;

    FMCallLog calls;

private:
    // The characters in the fan-out's order: player, people, enemy symbols, objects.
    void collectReceivers(std::vector<FMICharacter*>& out) const;
    // The gimmick core's placed gimmicks, in placement order.
    std::vector<FMGimmick*> placedGimmicks() const;

    EventExec* m_adapter = nullptr;  // owned
    FMAdvertiseCore* m_advertise = nullptr;
    FMCharacterCore* m_characters = nullptr;
    FMGimmickCore* m_gimmicks = nullptr;  // the gimmick core's own instance
};
