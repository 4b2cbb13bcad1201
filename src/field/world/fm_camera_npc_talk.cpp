// The least talk camera singleton.
#include "field/world/fm_camera_npc_talk.h"

FMCameraNpcTalk& FMCameraNpcTalk::instance() {
    static FMCameraNpcTalk talk;
    return talk;
}
