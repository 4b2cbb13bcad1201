// The event-command receiver every field character embeds: brain modes, positions and path
// moves through the brain and time waits; every other command goes on to the executor of the
// owner's engine character (its alternate executor while that is active, looked up on every
// call). Without an engine character the character commands (0x73xxxxxx) addressed to the
// owner that it would pass on are taken and finish at once. Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/event_exec.h"

class FMICharacter;

// Command codes of the receiver (the scripts' ECT_ values).
enum : std::int32_t {
    kEctMacroCharaWait = 0x70000003,
    kEctCharaAddExtended = 0x71000004,
    kEctFieldmapCharaSetEventMode = 0x71000007,
    kEctFieldmapCharaSetBrainMode = 0x71000009,
    kEctCharaAdd28 = 0x71000028,
    kEctCharaTimeWait = 0x73000003,
    kEctCharaPosSet = 0x73000004,
    kEctCharaMotionSet = 0x73000005,
    kEctCharaMotionSetLoop = 0x7300000a,
    kEctCharaMotionSetAutoLoop = 0x7300000b,
    kEctCharaMoveSet = 0x73000012,
    kEctCharaMoveWait = 0x73000013,
    kEctCharaMoveSetWait = 0x73000014,
    kEctCharaMovePreWait = 0x73000015,
    kEctCharaChangeAddObj = 0x73000042,
    kEctPadBack = 0x7800000c,
};

class FMCharacterEvent : public EventExec {
public:
    explicit FMCharacterEvent(FMICharacter* owner = nullptr) : owner(owner) {}

    bool acceptsCommand(const EventCommand& cmd) override;
    bool waitsOnCommand(const EventCommand& cmd) override;
    bool answersQuery(const EventCommand& cmd) override;
    bool executeNow(const EventCommand& cmd) override;
    bool execute(const EventCommand& cmd) override;
    bool isFinished(float dt, const EventCommand& cmd) override;
    bool answerQuery(const EventCommand& cmd, EventQueryResult* result) override;
    // Slot 3: the default brain back when it is not current, then the engine executor's.
    void onDetach() override;
    void onReset() override;

    // The engine character's current executor; null without one.
    EventExec* charaExec() const;

    FMICharacter* owner;  // not owned
};
