// The choice groups: the option texts of each group, from the choice groups file
// "ROOT:Event/balloonsel/balloonseldata.bsb".
#pragma once

#include <cstddef>
#include <cstdint>

// The option texts of a group of the balloon-select data (null-terminated): group 0 holds
// "Yes" and "No"; a group outside 0..14 gives a fixed fallback list.
const char* const* getBalloonSelectGroup(std::int32_t group);

// The choice groups file "ROOT:Event/balloonsel/balloonseldata.bsb", read whole into a buffer
// that lives until freeBalloonSelectData (its groups are not read yet: group 0 stays the
// built-in Yes/No). False when the file cannot be read; a second call while the buffer exists
// does nothing and answers true. The loading thread loads at boot; the entry thread frees at
// shut-down.
bool loadBalloonSelectData();
void freeBalloonSelectData();
bool isBalloonSelectDataLoaded();
// Bytes of the kept file (0 when none).
std::size_t balloonSelectDataSize();
