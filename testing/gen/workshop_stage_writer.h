// Writer of the workshop's sample stage (map 0 of the map tables) in the town stage's form: the
// stage package "Data/Win32/Field/T01_TOWN_01/T01_TOWN_01.vantor.gz" (a flat blend-map terrain
// for the floor with its height field and terrain shader, the shared prop and pattern texture
// sets, the placement data of one object group per prop kind, the map's "OC9V" collision mesh of
// the floor and the four walls, no raw collision data, the floor's plank texture) and its object
// package "..._Obj.vantor.gz" (six entries per prop kind: the room's walls, then the models of
// the map's gimmicks: cauldron, calendar, save point, container, training desk, sign, barrel).
//
// The room is 12 m a side, x from -6 to 6 m and z from -7 to 5 m, its walls 3.2 m high, their
// faces turned inwards only, so that a camera outside a wall sees through it; the door is drawn
// on the south wall behind the door gimmick. Each gimmick's prop stands at the gimmick's place,
// turned as the gimmick. Units in the files are centimetres. Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

inline constexpr std::int32_t kWorkshopSampleMap = 0;

// (path under the data folder, bytes) of the stage package, then the object package.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> workshopSampleFiles();

}  // namespace z64test
