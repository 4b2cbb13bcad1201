// The element core's own event-command adapter: the field commands about characters and
// gimmicks as a group (add, remove, place, switch collision, fade and tint characters; save,
// rebuild, enable and disable gimmicks), the player's landing wait and four value queries.
//
// Commands: 0x71000001 (finishes once the player stands on ground), 0x71000003, 0x71000004,
// 0x71000028 (a person made for an id nobody has, the command passed to that character alone,
// its event group set), 0x71000005, 0x71000008, 0x7100000d, 0x7100000e, 0x7100000f, 0x71000012,
// 0x71000013, 0x71000014, 0x7100001e, 0x71000021, 0x71000026; an unknown code does nothing and
// counts as executed. Waits: 0x75000018, and 0x70000003 while no character has the id of word 1.
// Queries: 0x76000004 (the player's id, then every person's, into the list), 0x7600000d (a scene
// object carrying the character's engine character), 0x76000014 (the value in hundredths below
// 999, else the player's engine character's y rotation), 0x76000018 (a placed point at the
// gimmick: its position and rotation).
//
// A character's event group is its own (0 until an addition sets it). The answer objects of
// 0x7600000d and 0x76000018 are kept per id and refreshed by every query; they stay valid until the
// next query of that id or forget. Missing cores, characters, gimmicks or player leave a command
// without effect. Owned by the element core; game thread only.
#pragma once

#include <cstdint>
#include <map>

#include "app/modes/core/event_exec.h"
#include "event/script/event_targets.h"

class FMICharacter;

class FMElementEvent final : public EventExec {
public:
    bool acceptsCommand(const EventCommand& cmd) override;
    bool waitsOnCommand(const EventCommand& cmd) override;
    bool answersQuery(const EventCommand& cmd) override;
    bool executeNow(const EventCommand& /*cmd*/) override { return false; }
    bool execute(const EventCommand& cmd) override;
    bool isFinished(float dt, const EventCommand& cmd) override;
    bool answerQuery(const EventCommand& cmd, EventQueryResult* result) override;

    // 0 for a character without a group.
    std::int32_t eventGroupOf(const FMICharacter* character) const;
    void setEventGroup(FMICharacter* character, std::int32_t group);
    // The answer objects dropped (the characters and gimmicks are going).
    void forget();

private:
    void spawnAndPass(const EventCommand& cmd);
    void fadeGroup(const EventCommand& cmd);
    void tintGroup(const EventCommand& cmd);
    void saveGimmicksEnabled();
    void restoreGimmicksEnabled();

    std::map<std::int32_t, EventSceneObject> m_objects;  // 0x7600000d by id
    std::map<std::int32_t, EventPlacedPoint> m_points;   // 0x76000018 by id
};
