// Writer of the first field map's sample stage (map 20 of the map tables) in the town stage's
// form: the stage package "Data/Win32/Field/<name>/<name>.vantor.gz" (a blend-map terrain of
// sixteen leaves with its height field and terrain shader, the shared and pattern texture sets,
// the placement data of one object group per prop kind and one effect group, the map's "OC9V"
// collision mesh, no raw collision data, the terrain texture) and its object package
// "<name>_Obj.vantor.gz" (six entries per prop kind: tree, rock, fence).
//
// The ground is a square of 512 m from (-64, -64) m in x and z, in cells of 16 m: flat around
// the origin and the map's entry position, low hills further out, rising under the placements
// of the map's content that stand high and never above any placement (gimmicks, enemy
// placements, gathering points, the entry), a bank along the edges where no placement is near,
// and a wall 40 m high along all four edges in the collision mesh. The height field covers the
// part of the square at x, z >= 0 (it has no offset of its own). Units in the files are
// centimetres. Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

inline constexpr std::int32_t kFieldMapSampleMap = 20;

// What the stage package leaves out, for runs on a damaged map: without the map's collision
// mesh its entry is there but empty (the stage reads its entries by position), and nothing
// stands below the ground.
struct FieldMapSampleOptions {
    bool mapCollision = true;
};

// (path under the data folder, bytes) of the stage package, then the object package.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> fieldMapSampleFiles(
    const FieldMapSampleOptions& options = {});

// Seeds for the fuzz corpora made of the map's files and of the script of the event that
// enters it: the target's corpus folder name, the file name and its bytes; valid files (whose
// payload the format writers know) go to the folder's valid/ beside their payload.
struct FieldMapCorpusFile {
    std::string target;
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<FieldMapCorpusFile> fieldMapCorpusFiles();

}  // namespace z64test
