// Copying stream commands with their own track pairs.
#include "sound/msnd/msnd_str_command.h"

#include <algorithm>
#include <cstring>

namespace msnd {

// Makes a command copy that owns its track pairs: at most six are staged in a local array before
// the record is overwritten, since the source's pointer may lead into the destination's own room.
void copyStrCommand(SStrCommand& to, const SStrCommand& from) {
    if (&to == &from) {
        to.tracks = to.trackRoom;
        return;
    }
    const std::uint32_t count = std::min(from.trackCount, kStrTracks);
    SStrTrackVolume pairs[kStrTracks] = {};
    if (from.tracks != nullptr && count != 0)
        std::memcpy(pairs, from.tracks, count * sizeof(SStrTrackVolume));
    to = from;
    std::memcpy(to.trackRoom, pairs, sizeof(pairs));
    to.trackCount = from.tracks != nullptr ? count : 0;
    to.tracks = to.trackRoom;
}

}  // namespace msnd
