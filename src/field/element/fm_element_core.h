// The element core of one field world. It owns the character manager, the gimmick core and the
// HUD advertise core (made in its constructor, deleted in its destructor) and its own
// event-command adapter (FMElementEvent: the field commands about characters and gimmicks as a
// group and four value queries), and fans every step of the event-command protocol out over the
// elements in a fixed order: the adapter, the placed gimmicks' receivers in placement order
// (they take no command and never block one), the player, the people, the enemy symbols and the
// object characters. Characters whose event-exclusion byte is set are left out of the start,
// continue, accepts and value steps. Preparing resets the gimmick core's hint; releasing the
// elements releases the placed gimmicks before the characters.
//
// Around a battle the player's engine character is dropped and made again, the exits' markers
// stop and come back, the enemy symbols wait. The visit's calls are also recorded in `calls`.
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
class FMElementEvent;
class FMGimmick;
class FMGimmickCore;
class FMICharacter;
class FMPlayer;
struct FieldNpcData;

class FMElementCore : public vantor::VNSingleton<FMElementCore> {
public:
    FMElementCore();
    ~FMElementCore() override;

    // The advertise core's layouts and logs, the enemy spawning reset, the gimmick hint.
    void prepare();
    // The placed gimmicks, every character (FMCharacterCore::clearAll), the advertise core's
    // layouts, the adapter's groups.
    void releaseElements();
    // Before a battle: the player's jump time kept, its engine character dropped, the
    // characters' hooks, the exits' effects killed, the people's footsteps stopped, the enemy
    // symbols waiting. After it: the symbols on, the hooks, the player's engine character made
    // again in its wait motion (or its jump's motion while it jumps), the enabled exits' markers.
    void onSuspend();
    void onResume();
    // Event start: a free player (its user brain's action state 0) stands in its wait motion in
    // white; every character's receiver is reset; the enemy symbols wait. Event end: the symbols
    // on, every gimmick's and character's end hook.
    void onEventStart();
    void onEventEnd();
    // Creates the people of the people data's current map for the time of day who are not on the
    // map yet (the argument is only recorded). The ids 302..306 stand for another squad member
    // than the player: one of the first three, drawn in up to four tries (a member already on
    // the map is a miss) and kept in peopleIdOverride.
    void placePeople(std::int32_t map);

    // The event-command steps (the first element that takes a step answers; runQueue visits
    // every element).
    bool acceptsCommand(const EventCommand& cmd);
    bool dispatchStart(const EventCommand& cmd);
    bool dispatchContinue(float dt, const EventCommand& cmd);
    void runQueue(float dt);
    bool queryWait(const EventCommand& cmd, bool& done);
    bool queryValue(const EventCommand& cmd, EventQueryResult* result);

    // A person's pages for its balloon, one per message of its chain (empties pages first;
    // whether any was made; none for an entry of another person). A first message without a
    // quest group gives line 1 of every message, each page reported heard (achievement kind 23,
    // key achievementKey or the person's id for -1, the first message's id); with a quest group
    // line 2 of every message, unreported. followFlag makes the line-1 pages kind and window
    // kind 1. The chain ends at an unknown next id or one already on it.
    bool buildTalkPages(const FieldNpcData* entry, std::int32_t personId,
                        std::vector<BalloonMessage>& pages, std::int32_t achievementKey,
                        bool followFlag);
    // One page in which the person says the system message of the index (empties pages first;
    // whether a page was made: none for a null entry or an index without a message).
    bool buildSystemMessagePage(const FieldNpcData* entry, std::int32_t systemMessageIndex,
                                std::vector<BalloonMessage>& pages);
    // Today's entry of a person on the people data's current map in the current time zone; null
    // when there is none.
    const FieldNpcData* findTodayPerson(std::int32_t personId) const;

    // The player's engine character made again (in its wait motion) or dropped: the characters
    // riding on it leave the field, its attached effects are killed, its receiver's queue is
    // emptied and its brain's state reset. Nothing without a player.
    void rebuildPlayerCharacter();
    void releasePlayerCharacter();

    FMCharacterCore* characterCore() const { return m_characters; }
    FMGimmickCore* gimmickCore() const { return m_gimmicks; }
    FMAdvertiseCore* advertiseCore() const { return m_advertise; }
    FMElementEvent* eventAdapter() const { return m_adapter; }

    // The player brain's jump time kept over a battle (0 outside one).
    float savedBrainWord = 0.0f;
    // The party member placed for the reserved people ids 302..306; -1 until one is chosen.
    std::int32_t peopleIdOverride = -1;
    // The point light of the map's settings that follows the player (the first marked
    // attached); -1 for none. The settings' load sets it.
    std::int32_t attachedLightIndex = -1;

    FMCallLog calls;

private:
    // The characters in the fan-out's order: player, people, enemy symbols, objects.
    void collectReceivers(std::vector<FMICharacter*>& out) const;
    // The gimmick core's placed gimmicks, in placement order.
    std::vector<FMGimmick*> placedGimmicks() const;
    // A new engine character for the player from the character factory, in the stage's scene.
    void rebuildPlayerChara(FMPlayer& player);

    FMElementEvent* m_adapter = nullptr;  // owned
    FMAdvertiseCore* m_advertise = nullptr;
    FMCharacterCore* m_characters = nullptr;
    FMGimmickCore* m_gimmicks = nullptr;  // the gimmick core's own instance
};
