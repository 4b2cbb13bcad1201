// The character's event receiver: the event commands addressed to one Chara reach it.
#pragma once

#include "app/modes/core/event_exec.h"

class Chara;

// The character's event receiver (no command is taken yet).
class EventExecChara : public EventExec {
public:
    explicit EventExecChara(Chara* owner) : chara(owner) {}
    Chara* chara;  // not owned
};
