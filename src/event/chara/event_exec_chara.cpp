// The character's event receiver: acceptance, waits, queries and the character commands.
#include "event/chara/event_exec_chara.h"

#include "app/modes/core/event_query_result.h"
#include "event/chara/chara.h"

bool isCharaQueryKind(std::int32_t kind) { return kind == 1 || kind == 3 || kind == 5; }

bool EventExecChara::acceptsCommand(const EventCommand& cmd) {
    (void)cmd;
    return false;
}

bool EventExecChara::waitsOnCommand(const EventCommand& cmd) {
    (void)cmd;
    return false;
}

bool EventExecChara::answersQuery(const EventCommand& cmd) {
    (void)cmd;
    return false;
}

bool EventExecChara::executeNow(const EventCommand& cmd) {
    (void)cmd;
    return false;
}

bool EventExecChara::execute(const EventCommand& cmd) {
    (void)cmd;
    return false;
}

bool EventExecChara::isFinished(float dt, const EventCommand& cmd) {
    (void)dt;
    (void)cmd;
    return true;
}

bool EventExecChara::answerQuery(const EventCommand& cmd, EventQueryResult* result) {
    (void)cmd;
    (void)result;
    return false;
}

bool EventExecChara::isIdle(const EventCommand& cmd) {
    (void)cmd;
    return true;
}
