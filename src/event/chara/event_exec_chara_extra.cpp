// The character commands on effects, sound, parts, weapons, attached characters and the face.
#include "event/chara/event_exec_chara_extra.h"

#include "event/chara/chara.h"

bool isCharaExtraCommand(std::int32_t code) {
    (void)code;
    return false;
}

bool executeCharaExtraCommand(Chara& chara, const EventCommand& cmd) {
    (void)chara;
    (void)cmd;
    return false;
}

bool isCharaExtraCommandFinished(Chara& chara, float dt, const EventCommand& cmd) {
    (void)chara;
    (void)dt;
    (void)cmd;
    return true;
}
