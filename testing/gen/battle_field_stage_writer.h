// Writer of the battle field of field map 20 in the sample data (battle field 2, map 102 of the
// map tables, "BF_POINT02") in the town stage's form: the stage package
// "Data/Win32/Field/BF_POINT02/BF_POINT02.vantor.gz" (a blend-map terrain of four leaves with
// its height field and terrain shader, the shared and pattern texture sets, the placement data
// of one object group per prop kind, the map's "OC9V" collision mesh of the ground, no raw
// collision data, the ground texture) and its object package "BF_POINT02_Obj.vantor.gz" (six
// entries per prop kind: tree, rock, fence).
//
// The ground is a square of 320 m round the origin, level within 40 m of it (where the party
// stands at z 3 to 5.5 m and the monsters at z -3 m), rising to low hills towards the edges.
// The props stand behind the monsters and to the left of the party, none nearer than 5 m to a
// fighter and none on the side of the battle camera (behind the party to the right). The height
// field covers the part of the square at x, z >= 0 (it has no offset of its own). Units in the
// files are centimetres. Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

inline constexpr const char* kBattleFieldSampleName = "BF_POINT02";

// (path under the data folder, bytes) of the stage package, then the object package.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> battleFieldSampleFiles();

}  // namespace z64test
