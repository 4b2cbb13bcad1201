// The field world's own event-command executor: map changes, lights, part visibility, character
// reloads and encounter requests, and the value queries of characters' screen positions.
// Commands it does not know go to the field's effect manager. Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/event_exec.h"
#include "gfx/model/gfx_math.h"
#include "scene/light/light_list.h"

class FMWorld;

class FMWorldEvent : public EventExec {
public:
    explicit FMWorldEvent(FMWorld* world) : m_world(world) {}

    bool acceptsCommand(const EventCommand& cmd) override;
    bool waitsOnCommand(const EventCommand& cmd) override;
    bool answersQuery(const EventCommand& cmd) override;
    bool executeNow(const EventCommand& cmd) override;
    bool execute(const EventCommand& cmd) override;
    bool isFinished(float dt, const EventCommand& cmd) override;
    bool answerQuery(const EventCommand& cmd, EventQueryResult* result) override;

    // Whether the code is one of the executed commands (and the accepted ones without effect).
    static bool isAcceptedCode(std::int32_t code);
    static bool isQueryCode(std::int32_t code);

private:
    FMWorld* m_world;  // not owned
};

// The direction of the directional-light command: (0, 0, 1) turned by the pitch about x, then by
// the yaw about y (radians), normalised (w 0).
Vector4 fieldLightDirection(float pitch, float yaw);
// The point light of command 0x71000037 and its slot: slot 0 and every default for a command
// without arguments; the falloff from the strength, the cut-off and the range.
vantor::VNPointLight fieldPointLight(const EventCommand& cmd, std::int32_t& slot);
// The wait from the clock at (hour, minute) to the start of period 0 at (startHour,
// startMinute), in whole hours and minutes.
void calendarWaitUntil(std::int32_t hour, std::int32_t minute, std::int32_t startHour,
                       std::int32_t startMinute, std::int32_t& hours, std::int32_t& minutes);
