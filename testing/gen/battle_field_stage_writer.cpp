// The sample battle field of map 20: its ground (terrain, height field, collision mesh) and its
// props and their placements, built with the stage pieces the town uses.
#include "testing/gen/battle_field_stage_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "testing/collision_mesh_writer.h"
#include "testing/gen/prop_model_samples.h"
#include "testing/gen/sample_model_builder.h"
#include "testing/gen/stage_sample_writer.h"
#include "testing/height_field_writer.h"
#include "testing/placement_writer.h"
#include "testing/resource_archive_writer.h"
#include "testing/terrain_writer.h"
#include "testing/v9t_writer.h"

namespace z64test {
namespace battle_field_sample {

using FieldBytes = std::vector<std::uint8_t>;

constexpr float kCentimetres = 100.0f;

// The ground square, in metres: 32 cells of 10 m a side from (-160, -160), in four leaves of
// 16 x 16 cells.
constexpr float kGroundStart = -160.0f;
constexpr float kCell = 10.0f;
constexpr int kCells = 32;
constexpr int kSamples = kCells + 1;
constexpr int kQuadsPerLeaf = 16;
// Grid index of x = 0 and z = 0, where the height field starts.
constexpr int kHeightFieldFirst = 16;
// Level within kLevelReach of the origin, the hills full beyond kHillsReach, at most
// kHillHeight high.
constexpr float kLevelReach = 40.0f;
constexpr float kHillsReach = 150.0f;
constexpr float kHillHeight = 8.0f;

float smoothStep(float from, float to, float x) {
    const float t = std::clamp((x - from) / (to - from), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The ground's height in metres at sample (i, j) of the grid (clamped to it).
float sampleAt(int i, int j) {
    i = std::clamp(i, 0, kCells);
    j = std::clamp(j, 0, kCells);
    const float x = kGroundStart + kCell * static_cast<float>(i);
    const float z = kGroundStart + kCell * static_cast<float>(j);
    const float rise = smoothStep(kLevelReach, kHillsReach, std::hypot(x, z));
    return rise * kHillHeight *
           (0.7f + 0.3f * std::sin(x / 29.0f + 0.5f) * std::cos(z / 41.0f - 0.3f));
}

// The upward normal of the ground at a sample, from its neighbours.
std::array<float, 3> normalAt(int i, int j) {
    const float dx = (sampleAt(i + 1, j) - sampleAt(i - 1, j)) /
                     (kCell * static_cast<float>(std::min(i + 1, kCells) - std::max(i - 1, 0)));
    const float dz = (sampleAt(i, j + 1) - sampleAt(i, j - 1)) /
                     (kCell * static_cast<float>(std::min(j + 1, kCells) - std::max(j - 1, 0)));
    const float length = std::sqrt(dx * dx + 1.0f + dz * dz);
    return {-dx / length, 1.0f / length, -dz / length};
}

float readFloat(const FieldBytes& bytes, std::size_t at) {
    float value = 0.0f;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}
void writeFloat(FieldBytes& bytes, std::size_t at, float value) {
    std::memcpy(bytes.data() + at, &value, 4);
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
// 16 x 16 quads (the grid's cells) in the three passes, lit, white, with the town's shadow bias.
// Vertices take the ground's heights and normals, and texture coordinates repeating every 8 m;
// every node's box spans the heights under it with a metre to spare.
TerrainPlan terrainPlan() {
    TerrainGridOptions grid;
    grid.levels = 2;
    grid.cellSize = static_cast<float>(kQuadsPerLeaf) * kCell * kCentimetres;
    grid.originX = kGroundStart * kCentimetres;
    grid.originZ = kGroundStart * kCentimetres;
    grid.rangeKey = kStageGroundRangeKey;
    grid.patchFlags = 0x5;
    grid.quadsPerSide = kQuadsPerLeaf;
    grid.normals = true;
    TerrainPlan plan = regularTerrainPlan(grid);
    plan.parameters.setDrawStateWord(0x1).setDiffuseColour(1.0f, 1.0f, 1.0f, 1.0f);
    plan.layers[0].flags |= 0x04;  // the parameter goes to the shader
    plan.layers[0].parameter = {stage_sample::kGroundShadowBias, 0.0f, 0.0f, 0.0f};
    stage_sample::drawPatchesInThreePasses(plan);

    const auto gridIndex = [](float centimetres) {
        return static_cast<int>(std::lround((centimetres / kCentimetres - kGroundStart) / kCell));
    };
    const std::size_t stride = terrainLitVertexFormat().stride;
    for (std::size_t at = 0; at + stride <= plan.vertexData.size(); at += stride) {
        const float x = readFloat(plan.vertexData, at);
        const float z = readFloat(plan.vertexData, at + 8);
        const int i = gridIndex(x), j = gridIndex(z);
        const std::array<float, 3> n = normalAt(i, j);
        writeFloat(plan.vertexData, at + 4, sampleAt(i, j) * kCentimetres);
        for (int k = 0; k < 3; ++k) writeFloat(plan.vertexData, at + 12 + 4 * k, n[k]);
        writeFloat(plan.vertexData, at + 24, x / (8.0f * kCentimetres));
        writeFloat(plan.vertexData, at + 28, z / (8.0f * kCentimetres));
    }
    for (TerrainNodeRecord& node : plan.nodes) {
        const int i0 = gridIndex(node.centre[0] - node.halfExtent[0]);
        const int j0 = gridIndex(node.centre[2] - node.halfExtent[2]);
        const int span =
            static_cast<int>(std::lround(2.0f * node.halfExtent[0] / kCentimetres / kCell));
        float low = sampleAt(i0, j0), high = low;
        for (int j = j0; j <= j0 + span; ++j) {
            for (int i = i0; i <= i0 + span; ++i) {
                low = std::min(low, sampleAt(i, j));
                high = std::max(high, sampleAt(i, j));
            }
        }
        node.centre[1] = (low + high) * 0.5f * kCentimetres;
        node.halfExtent[1] = ((high - low) * 0.5f + 1.0f) * kCentimetres;
    }

    HeightFieldSource field;
    field.cellsX = kCells - kHeightFieldFirst;
    field.cellsZ = kCells - kHeightFieldFirst;
    field.cellSize = kCell * kCentimetres;
    for (int j = kHeightFieldFirst; j <= kCells; ++j)
        for (int i = kHeightFieldFirst; i <= kCells; ++i)
            field.heights.push_back(sampleAt(i, j) * kCentimetres);
    plan.heightField = heightFieldFile(field);
    return plan;
}

// The map's collision mesh: the ground's cells, two upward triangles each split as the
// terrain's strips are, in a tree of small leaves.
FieldBytes mapCollision() {
    CollisionMeshSource mesh;
    for (int j = 0; j < kSamples; ++j) {
        for (int i = 0; i < kSamples; ++i) {
            mesh.vertices.push_back(
                {(kGroundStart + kCell * static_cast<float>(i)) * kCentimetres,
                 sampleAt(i, j) * kCentimetres,
                 (kGroundStart + kCell * static_cast<float>(j)) * kCentimetres});
        }
    }
    const auto index = [](int i, int j) { return static_cast<std::uint16_t>(j * kSamples + i); };
    for (int j = 0; j < kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
            mesh.triangles.push_back({index(i, j), index(i, j + 1), index(i + 1, j)});
            mesh.triangles.push_back({index(i, j + 1), index(i + 1, j + 1), index(i + 1, j)});
        }
    }
    CollisionMeshBlockOptions options;
    options.leafSize = 8;
    options.children = 4;
    return collisionBlockFile(1, collisionMeshBlock(mesh, options));
}

// The props, in metres, all on the level ground. The battle camera looks from behind the party
// on its right (about (3, 4, 9) m) towards the monsters' row: the trees and the fence stand
// 8 to 30 m behind the monsters, one tree and a rock to the party's left, a rock on each side
// of the monsters.
struct PropPlace {
    const char* instance;
    float x, z, yaw;
};
struct PropGroup {
    const char* model;  // name of kSampleModels
    const char* group;
    std::vector<PropPlace> places;
};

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

PlacementFile placement() {
    PlacementFile file;
    std::uint32_t first = 0;
    for (const PropGroup& prop : propGroups()) {
        std::vector<PlacementInstance> instances;
        for (const PropPlace& place : prop.places) {
            instances.push_back(placementInstance(
                place.instance, {place.x * kCentimetres, 0.0f, place.z * kCentimetres},
                {0.0f, place.yaw, 0.0f}));
        }
        file.objects.push_back(placementObjectGroup(
            prop.group,
            {first, kPlacementNoEntry, kPlacementNoEntry, first + stage_sample::kCollisionEntry,
             kPlacementNoEntry, kPlacementNoEntry},
            instances));
        first += stage_sample::kEntriesPerProp;
    }
    return file;
}

}  // namespace battle_field_sample

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> battleFieldSampleFiles() {
    using namespace battle_field_sample;
    const std::string name = kBattleFieldSampleName;
    const std::vector<ResourceItem> stage = {
        {name + "_terrain", terrainFile(terrainPlan())},
        {name + "_terrain.zsb", stage_sample::terrainShader(name)},
        {name + "_shared.v9t", sampleTextureSet(propTextures())},
        {name + "_pattern.v9t", stage_sample::singleColourTexture(4, 0xC0, 0xD0, 0xE0)},
        {name + ".opl2", placementFile(placement())},
        {name + "_map_collision", mapCollision()},
        {name + "_collision", {}},
        {name + "_ground.v9t", groundTexture()},
    };
    std::vector<ResourceItem> objects;
    for (const PropGroup& group : propGroups())
        stage_sample::appendPropEntries(objects, name + "_" + group.model, group.model);
    const std::string folder = "Data/Win32/Field/" + name + "/";
    return {{folder + name + ".vantor.gz", stage_sample::package(stage)},
            {folder + name + "_Obj.vantor.gz", stage_sample::package(objects)}};
}

}  // namespace z64test
