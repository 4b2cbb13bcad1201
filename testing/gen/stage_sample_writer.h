// Writer of the title's town stage in the sample data: the field-stage package
// "Data/Win32/Field/T01_TOWN_04/T01_TOWN_04.vantor.gz" (a compressed resource archive of eight
// entries: a blend-map terrain with a height field, its terrain shader, the shared texture set
// the props draw with and the pattern texture set, the placement data of one object group per
// prop kind and one effect group, the map's "OC9V" collision mesh (the ground), no raw collision
// data, the terrain texture) and its object package "..._Obj.vantor.gz" (six entries per prop
// kind: its model, two absent models, its "OC9V" collision mesh, no motion, no light map). The
// props stand around the title's character in the title camera's view. Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

inline constexpr const char* kStageSampleName = "T01_TOWN_04";
// The variation key of every draw range of the town's terrain.
inline constexpr std::uint16_t kStageGroundRangeKey = 0x1000;
// The terrain's shadow-pass shader of the shader list (entry 33, "MGQRW"): (path under the data
// folder, bytes).
std::pair<std::string, std::vector<std::uint8_t>> stageShadowShaderSampleFile();

// (path under the data folder, bytes) of the stage package, then the object package.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> stageSampleFiles();

}  // namespace z64test
