// The engine-global music channel set.
#include "sound/bgm/bgm_channel_set.h"

BgmChannelSet& getBgmChannelSet() {
    static BgmChannelSet channels;
    return channels;
}
