// Older name of the music channels' record update.
#include "sound/bgm/bgm_front.h"

#include "sound/bgm/bgm_channel_set.h"

void updateBgm(float dt) { getBgmChannelSet().update(dt); }
