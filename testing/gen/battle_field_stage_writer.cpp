// The sample battle field of map 20: its ground (terrain, height field, collision mesh) and its
// props and their placements, built with the stage pieces the town uses.
#include "testing/gen/battle_field_stage_writer.h"

#include <algorithm>
#include <cmath>

#include "testing/gen/ground_grid_sample.h"
#include "testing/gen/stage_sample_writer.h"
#include "testing/placement_writer.h"
#include "testing/terrain_writer.h"
#include "testing/v9t_writer.h"

namespace z64test {
namespace battle_field_sample {

using FieldBytes = std::vector<std::uint8_t>;
using ground_grid::smoothStep;
using stage_sample::PropGroup;

// The ground square, in metres: 32 cells of 10 m a side from (-160, -160), in four leaves of
// 16 x 16 cells.
constexpr float kGroundStart = -160.0f;
constexpr float kCell = 10.0f;
constexpr int kCells = 32;
constexpr std::uint32_t kTerrainLevels = 2;
// Level within kLevelReach of the origin, the hills full beyond kHillsReach, at most
// kHillHeight high.
constexpr float kLevelReach = 40.0f;
constexpr float kHillsReach = 150.0f;
constexpr float kHillHeight = 8.0f;

// The height in metres the ground takes at a sample of the grid.
float groundSample(float x, float z) {
    const float rise = smoothStep(kLevelReach, kHillsReach, std::hypot(x, z));
    return rise * kHillHeight *
           (0.7f + 0.3f * std::sin(x / 29.0f + 0.5f) * std::cos(z / 41.0f - 0.3f));
}

// The ground over the grid, sampled once.
const ground_grid::GroundGrid& groundGrid() {
    static const ground_grid::GroundGrid grid(kGroundStart, kCell, kCells, groundSample);
    return grid;
}

// A trodden meadow of 32 x 32 texels: duller greens than the plains' grass, with patches of
// bare earth.
FieldBytes groundTexture() {
    FieldBytes data;
    for (std::uint32_t y = 0; y < 32; ++y) {
        for (std::uint32_t x = 0; x < 32; ++x) {
            std::uint32_t h = x * 2246822519u + y * 3266489917u + 0x42463032u;
            h = (h ^ (h >> 15)) * 2654435761u;
            h ^= h >> 13;
            const int grain = static_cast<int>(h % 20) - 10;
            int r = 84 + grain, g = 122 + grain, b = 58 + grain / 2;
            const bool earth = ((x / 8) * 3 + (y / 8) * 5) % 7 == 0 && (h >> 9) % 3 != 0;
            if (earth) {
                r = 118 + grain;
                g = 98 + grain;
                b = 66 + grain;
            } else if ((h >> 11) % 13 == 0) {  // a blade catching the light
                r += 24;
                g += 30;
                b += 8;
            }
            auto byte = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
            data.insert(data.end(), {byte(b), byte(g), byte(r), 0xFF});
        }
    }
    return v9tSingleTexture(5, 5, data);
}

// The terrain: a quadtree of two levels whose four leaves of 160 m each draw a strip of
// 16 x 16 quads (the grid's cells); the height field covers x, z >= 0.
TerrainPlan terrainPlan() { return ground_grid::groundTerrainPlan(groundGrid(), kTerrainLevels); }

// The map's collision mesh: the ground's cells, in a tree of small leaves.
FieldBytes mapCollision() {
    return ground_grid::mapCollisionFile(ground_grid::groundCollisionMesh(groundGrid()));
}

// The props, in metres, all on the level ground. The battle camera looks from behind the party
// on its right (about (3, 4, 9) m) towards the monsters' row: the trees and the fence stand
// 8 to 30 m behind the monsters, one tree and a rock to the party's left, a rock on each side
// of the monsters.
const std::vector<PropGroup>& propGroups() {
    static const std::vector<PropGroup> groups = {
        {"tree",
         "BF02_tree",
         {{"BF02_treeA_xDS_", -7.0f, -11.0f, 0.7f},
          {"BF02_treeB_xDS_", 1.0f, -14.0f, 2.1f},
          {"BF02_treeC_xDS_", 8.0f, -12.0f, 4.0f},
          {"BF02_treeD_xDS_", -14.0f, -6.0f, 1.3f},
          {"BF02_treeE_xDS_", -12.0f, 6.0f, 5.2f},
          {"BF02_treeF_xDS_", 20.0f, -6.0f, 3.1f},
          {"BF02_treeG_xDS_", -22.0f, -18.0f, 0.2f},
          {"BF02_treeH_xDS_", 18.0f, -24.0f, 2.8f}}},
        {"rock",
         "BF02_rock",
         {{"BF02_rockA_xDS_", -6.0f, -8.0f, 0.9f},
          {"BF02_rockB_xDS_", 5.0f, -8.0f, 2.5f},
          {"BF02_rockC_xDS_", -7.0f, 2.0f, 4.4f},
          {"BF02_rockD_xDS_", 9.0f, -1.0f, 1.7f}}},
        {"fence",
         "BF02_fence",
         {{"BF02_fenceA_xDS_", -4.0f, -9.0f, 0.0f}, {"BF02_fenceB_xDS_", -7.1f, -9.0f, 0.0f}}},
    };
    return groups;
}

// The ground's height under every prop.
float levelGround(float, float) { return 0.0f; }

PlacementFile placement() {
    PlacementFile file;
    stage_sample::appendPropPlacements(file, propGroups(), levelGround);
    return file;
}

}  // namespace battle_field_sample

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> battleFieldSampleFiles() {
    using namespace battle_field_sample;
    const std::string name = kBattleFieldSampleName;
    return stage_sample::stagePackageFiles(
        name,
        stage_sample::fieldStageItems(name, terrainFile(terrainPlan()), placementFile(placement()),
                                      mapCollision(), groundTexture()),
        stage_sample::propObjectItems(name, propGroups()));
}

}  // namespace z64test
