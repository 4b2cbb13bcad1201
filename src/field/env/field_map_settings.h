// Provisional: the scene sections of a field map's settings file ("Saves/field/" + map name +
// ".xml"), read when the field camera's map controller asks for the map's camera settings, and
// applied to the stage core's scene, sky and stage and to the mode's post effects; the light set
// read is stored in the stage core for the reset commands. A map without a file keeps the
// scene's lights as they are. Game thread only.
#pragma once

#include <cstdint>

// False when no stage core with a scene exists, the map has no entry row or the file cannot be
// read.
bool applyFieldMapSettings(std::int32_t mapIndex);
