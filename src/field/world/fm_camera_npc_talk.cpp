// The least talk camera and the record of its calls.
#include "field/world/fm_camera_npc_talk.h"

void FMCameraNpcTalk::initialize() { calls.add("initialize"); }

void FMCameraNpcTalk::stop() { calls.add("stop"); }

void FMCameraNpcTalk::update(float /*dt*/) { calls.add("update"); }
