// The first field map's sample stage: its ground (terrain, height field, collision mesh), its
// props and their placements, built with the stage pieces the town uses.
#include "testing/gen/field_map_sample_writer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "testing/collision_mesh_writer.h"
#include "testing/event_script_writer.h"
#include "testing/gen/event_sample_writer.h"
#include "testing/gen/ground_grid_sample.h"
#include "testing/gen/prop_model_samples.h"
#include "testing/gen/sample_model_builder.h"
#include "testing/gen/stage_sample_writer.h"
#include "testing/placement_writer.h"
#include "testing/resource_archive_writer.h"
#include "testing/terrain_writer.h"
#include "testing/v9t_writer.h"

namespace z64test {
namespace field_map_sample {

using MapBytes = std::vector<std::uint8_t>;

using ground_grid::smoothStep;
using stage_sample::kCentimetres;
using stage_sample::PropGroup;

constexpr const char* kMapName = "S01_PLAIN_01";

// The ground square, in metres: 32 cells of 16 m a side from (-64, -64).
constexpr float kGroundStart = -64.0f;
constexpr float kCell = 16.0f;
constexpr int kCells = 32;
constexpr std::uint32_t kTerrainLevels = 3;
// The wall along the edges, from below the lowest ground to above the highest.
constexpr float kWallBottom = -10.0f;
constexpr float kWallTop = 40.0f;

// The map's entry position (its entry row) and where the content of the map stands: the
// gimmick placements, the enemy placements and the gathering points of map 20 (metres; the
// field's tables, which the field's sample-ground test holds this list to).
constexpr std::array<float, 3> kEntry = {20.0f, 0.0f, 10.0f};
// clang-format off
constexpr std::array<float, 3> kPlaces[] = {
    // gimmicks
    {12.0f, 0.0f, 8.0f}, {-20.0f, 0.5f, 30.0f}, {-48.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 48.0f},
    {0.0f, 0.0f, 44.0f}, {25.0f, 0.0f, -10.0f}, {5.0f, 0.0f, 20.0f}, {26.0f, 0.0f, 8.0f},
    {33.0f, 0.0f, 14.0f}, {37.0f, 0.0f, 7.0f}, {36.0f, 0.0f, 0.0f}, {31.0f, 0.0f, -6.0f},
    {36.0f, 0.0f, -9.0f}, {24.0f, 0.0f, -2.0f},
    // enemy placements
    {312.06f, 0.2f, 273.73f}, {285.69f, 7.4f, 196.34f}, {144.98f, 0.0f, 335.35f},
    {18.37f, 0.0f, 32.12f}, {244.24f, 0.0f, 277.67f}, {242.97f, 11.46f, 229.42f},
    {391.13f, 18.85f, 322.46f}, {135.86f, 0.2f, 198.82f}, {255.08f, 0.0f, 132.23f},
    {198.26f, 14.59f, 95.64f}, {251.32f, 4.11f, 22.38f}, {14.97f, 0.0f, 236.58f},
    {240.82f, 0.0f, 257.26f}, {374.07f, 9.62f, 46.95f}, {150.04f, 0.1f, 301.89f},
    {329.2f, 0.0f, 258.39f}, {359.83f, 0.0f, 312.48f}, {157.19f, 0.1f, 87.9f},
    {255.7f, 0.11f, 252.63f}, {260.53f, 0.0f, 267.12f}, {102.24f, 12.65f, 52.44f},
    {377.76f, 0.0f, 96.78f}, {39.32f, 0.0f, 312.04f}, {33.41f, 0.2f, 255.64f},
    {49.99f, 0.0f, 50.65f}, {268.55f, 0.0f, 148.46f},
    // gathering points
    {318.0f, 0.1f, 252.0f}, {298.98f, 0.1f, 273.83f}, {310.62f, 0.1f, 209.79f},
    {73.11f, 0.1f, 339.06f}, {354.44f, 0.1f, 58.86f}, {26.09f, 0.1f, 81.47f},
    {86.08f, 0.1f, 95.94f}, {102.51f, 0.1f, 69.85f}, {377.88f, 7.68f, 211.86f},
    {284.39f, 0.1f, 243.93f}, {301.43f, 0.95f, 24.75f}, {123.19f, 0.1f, 237.78f},
    {284.49f, 0.1f, 202.57f}, {258.56f, 0.1f, 284.14f}, {60.61f, 5.76f, 127.84f},
    {375.84f, 0.1f, 398.54f}, {229.28f, 0.1f, 395.14f}, {14.0f, 0.1f, 19.0f},
    {341.98f, 3.71f, 85.45f}, {20.0f, 0.1f, -5.0f},
};
// clang-format on

// The ground keeps level within this reach of a place (more than a cell's diagonal, so every
// corner of the cell under it is at most at its height) and rises at most this slope beyond
// it, so nothing placed is ever under the ground; a place standing higher than kMoundFrom has a
// mound under it that reaches its height within kMoundReach and falls at the same slope.
constexpr float kLevelReach = 24.0f;
constexpr float kSlope = 0.3f;
constexpr float kMoundFrom = 1.0f;
constexpr float kMoundReach = 8.0f;
// Flat within kHomeFlat of the middle between the origin and the entry, full hills beyond
// kHomeHills; the hills rise to kHillHeight, the bank along the edges to kBankHeight within
// kBankReach of the edge.
constexpr float kHomeFlat = 75.0f;
constexpr float kHomeHills = 140.0f;
constexpr float kHillHeight = 5.0f;
constexpr float kBankHeight = 8.0f;
constexpr float kBankReach = 32.0f;

// The height in metres the ground takes at a sample of the grid.
float groundSample(float x, float z) {
    const float home = std::hypot(x - kEntry[0] * 0.5f, z - kEntry[2] * 0.5f);
    const float hills = smoothStep(kHomeFlat, kHomeHills, home) * kHillHeight *
                        (0.5f + 0.25f * std::sin(x / 37.0f + 0.7f) * std::cos(z / 53.0f - 0.4f) +
                         0.25f * std::sin((x + z) / 61.0f + 1.3f));
    const float end = kGroundStart + kCell * kCells;
    const float edge =
        std::min(std::min(x - kGroundStart, end - x), std::min(z - kGroundStart, end - z));
    float ground = std::max(hills, kBankHeight * smoothStep(kBankReach, 0.0f, edge));
    float ceiling =
        kEntry[1] + kSlope * std::max(0.0f, std::hypot(x - kEntry[0], z - kEntry[2]) - kLevelReach);
    for (const std::array<float, 3>& p : kPlaces) {
        const float d = std::hypot(x - p[0], z - p[2]);
        if (p[1] > kMoundFrom)
            ground = std::max(ground, p[1] - kSlope * std::max(0.0f, d - kMoundReach));
        ceiling = std::min(ceiling, p[1] + kSlope * std::max(0.0f, d - kLevelReach));
    }
    return std::min(ground, ceiling);
}

// The ground over the grid, sampled once.
const ground_grid::GroundGrid& groundGrid() {
    static const ground_grid::GroundGrid grid(kGroundStart, kCell, kCells, groundSample);
    return grid;
}

// The ground's height in metres at a point: each cell is the two triangles split along the
// diagonal from (i, j + 1) to (i + 1, j), as the terrain's strips and the collision mesh are.
float groundAt(float x, float z) {
    const float gx = std::clamp((x - kGroundStart) / kCell, 0.0f, static_cast<float>(kCells));
    const float gz = std::clamp((z - kGroundStart) / kCell, 0.0f, static_cast<float>(kCells));
    const int i = std::min(static_cast<int>(gx), kCells - 1);
    const int j = std::min(static_cast<int>(gz), kCells - 1);
    const float u = gx - static_cast<float>(i), v = gz - static_cast<float>(j);
    const ground_grid::GroundGrid& grid = groundGrid();
    const float h00 = grid.sampleAt(i, j), h10 = grid.sampleAt(i + 1, j),
                h01 = grid.sampleAt(i, j + 1), h11 = grid.sampleAt(i + 1, j + 1);
    if (u + v <= 1.0f) return h00 + (h10 - h00) * u + (h01 - h00) * v;
    return h11 + (h01 - h11) * (1.0f - u) + (h10 - h11) * (1.0f - v);
}

// A grass texture of 32 x 32 texels: greens with a little grain, lighter blades and a few
// specks of earth.
MapBytes groundTexture() {
    MapBytes data;
    for (std::uint32_t y = 0; y < 32; ++y) {
        for (std::uint32_t x = 0; x < 32; ++x) {
            std::uint32_t h = x * 374761393u + y * 668265263u + 0x9E3779B9u;
            h = (h ^ (h >> 13)) * 1274126177u;
            h ^= h >> 16;
            const int grain = static_cast<int>(h % 24) - 12;
            int r = 70 + grain, g = 128 + grain, b = 52 + grain / 2;
            if ((h >> 8) % 11 == 0) {  // a blade catching the light
                r += 30;
                g += 36;
                b += 10;
            } else if ((h >> 12) % 37 == 0) {  // earth
                r = 112 + grain;
                g = 92 + grain;
                b = 60 + grain;
            }
            auto byte = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
            data.insert(data.end(), {byte(b), byte(g), byte(r), 0xFF});
        }
    }
    return v9tSingleTexture(5, 5, data);
}

// The terrain: a quadtree of three levels whose sixteen leaves of 128 m each draw a strip of
// 8 x 8 quads (the grid's cells); the height field covers x, z >= 0.
TerrainPlan terrainPlan() { return ground_grid::groundTerrainPlan(groundGrid(), kTerrainLevels); }

// The map's collision mesh: the ground's cells, two upward triangles each, and the four walls
// facing in, in a tree of small leaves.
MapBytes mapCollision() {
    CollisionMeshSource mesh = ground_grid::groundCollisionMesh(groundGrid());
    // The corners of the square, each side from one to the next.
    const float lo = kGroundStart * kCentimetres;
    const float hi = (kGroundStart + kCell * kCells) * kCentimetres;
    const std::array<std::array<float, 2>, 4> corners = {{{lo, lo}, {lo, hi}, {hi, hi}, {hi, lo}}};
    for (std::size_t k = 0; k < 4; ++k) {
        const std::array<float, 2>& a = corners[k];
        const std::array<float, 2>& b = corners[(k + 1) % 4];
        const auto first = static_cast<std::uint16_t>(mesh.vertices.size());
        mesh.vertices.push_back({a[0], kWallBottom * kCentimetres, a[1]});
        mesh.vertices.push_back({b[0], kWallBottom * kCentimetres, b[1]});
        mesh.vertices.push_back({b[0], kWallTop * kCentimetres, b[1]});
        mesh.vertices.push_back({a[0], kWallTop * kCentimetres, a[1]});
        // Both triangles face the inside of the square.
        mesh.triangles.push_back(
            {first, static_cast<std::uint16_t>(first + 3), static_cast<std::uint16_t>(first + 2)});
        mesh.triangles.push_back(
            {first, static_cast<std::uint16_t>(first + 2), static_cast<std::uint16_t>(first + 1)});
    }
    return ground_grid::mapCollisionFile(mesh);
}

// The props, in metres; each stands on the ground where it is. Seen from behind the entry
// looking along +z (facing 0): a rock 5 m ahead, trees and rocks to either side, and the fence
// across the road north with a gap where the road leaves the map, a torch on each post beside
// the gap.
// Fence sections are 3.1 m long with posts every metre, the end posts 1.5 m from the middle.
constexpr float kFenceSection = 3.1f;
constexpr float kFenceGap = 4.0f;  // from the road's middle to the first post
constexpr float kFenceZ = 46.0f;
constexpr float kFencePostTop = 1.1f;
constexpr float kTorchAbovePost = 0.15f;

const std::vector<PropGroup>& propGroups() {
    constexpr float a = kFenceGap + 1.5f;
    constexpr float b = a + kFenceSection;
    static const std::vector<PropGroup> groups = {
        {"tree",
         "S01_tree",
         {{"S01_treeA_xN1_xDS_", 30.0f, 34.0f, 0.4f},
          {"S01_treeB_xN1_xDS_", 10.0f, 31.0f, 1.9f},
          {"S01_treeC_xN1_xDS_", 40.0f, 20.0f, 2.6f},
          {"S01_treeD_xN1_xDS_", -14.0f, 24.0f, 0.9f},
          {"S01_treeE_xN1_xDS_", 55.0f, 45.0f, 3.3f},
          {"S01_treeF_xN1_xDS_", -32.0f, 52.0f, 5.1f},
          {"S01_treeG_xN1_xDS_", 22.0f, 72.0f, 1.2f},
          {"S01_treeH_xN1_xDS_", 75.0f, 95.0f, 4.4f}}},
        {"rock",
         "S01_rock",
         {{"S01_rockA_xDS_", kEntry[0], kEntry[2] + 5.0f, 0.6f},
          {"S01_rockB_xDS_", 36.0f, 8.0f, 2.2f},
          {"S01_rockC_xDS_", -10.0f, 12.0f, 4.0f},
          {"S01_rockD_xDS_", 60.0f, 70.0f, 1.4f}}},
        {"fence",
         "S01_fence",
         {{"S01_fenceA_xDS_", -b, kFenceZ, 0.0f},
          {"S01_fenceB_xDS_", -a, kFenceZ, 0.0f},
          {"S01_fenceC_xDS_", a, kFenceZ, 0.0f},
          {"S01_fenceD_xDS_", b, kFenceZ, 0.0f}}},
    };
    return groups;
}

PlacementFile placement() {
    PlacementFile file;
    stage_sample::appendPropPlacements(file, propGroups(), groundAt);
    PlacementGroup torch;
    torch.name = "torch";
    for (const auto& [name, x] :
         {std::pair{"S01_torchA", -kFenceGap}, std::pair{"S01_torchB", kFenceGap}}) {
        torch.instances.push_back(placementInstance(
            name, {x * kCentimetres,
                   (groundAt(x, kFenceZ) + kFencePostTop + kTorchAbovePost) * kCentimetres,
                   kFenceZ * kCentimetres}));
    }
    file.effects.push_back(torch);
    return file;
}

std::vector<ResourceItem> stageItems(const FieldMapSampleOptions& options = {}) {
    return stage_sample::fieldStageItems(
        kMapName, terrainFile(terrainPlan()), placementFile(placement()),
        options.mapCollision ? mapCollision() : MapBytes{}, groundTexture());
}

std::vector<ResourceItem> objectItems() {
    return stage_sample::propObjectItems(kMapName, propGroups());
}

}  // namespace field_map_sample

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> fieldMapSampleFiles(
    const FieldMapSampleOptions& options) {
    using namespace field_map_sample;
    return stage_sample::stagePackageFiles(kMapName, stageItems(options), objectItems());
}

std::vector<FieldMapCorpusFile> fieldMapCorpusFiles() {
    using namespace field_map_sample;
    std::vector<FieldMapCorpusFile> out;
    const std::string stem = "sample_plain";
    // The two packages whole (the package and archive readers take at most 64 KiB).
    constexpr std::size_t kSmallInput = 1 << 16;
    for (const auto& [suffix, items] :
         {std::pair{"stage", stageItems()}, std::pair{"objects", objectItems()}}) {
        const MapBytes archive = resourceArchive(items);
        const MapBytes package = stage_sample::package(items);
        if (archive.size() <= kSmallInput)
            out.push_back({"resource_archive", stem + "_" + suffix, archive});
        if (package.size() <= kSmallInput) out.push_back({"package", stem + "_" + suffix, package});
    }
    const TerrainPlan terrain = terrainPlan();
    FieldMapCorpusFile terrainFileSeed{
        "terrain", stem + "_terrain", terrainFile(terrain), true, {}};
    for (std::uint32_t count : terrainCounts(terrain)) {
        for (int k = 0; k < 4; ++k)
            terrainFileSeed.payload.push_back(static_cast<std::uint8_t>(count >> (8 * k)));
    }
    terrainFileSeed.payload.insert(terrainFileSeed.payload.end(), terrain.vertexData.begin(),
                                   terrain.vertexData.end());
    terrainFileSeed.payload.insert(terrainFileSeed.payload.end(), terrain.indexData.begin(),
                                   terrain.indexData.end());
    out.push_back(std::move(terrainFileSeed));
    out.push_back({"height_field", stem + "_height_field.mhz", terrain.heightField});
    // The terrain shader's seed: option byte 0 (no extra blocks), then the file.
    MapBytes shader = {0};
    const MapBytes shaderFile = stage_sample::terrainShader(kMapName);
    shader.insert(shader.end(), shaderFile.begin(), shaderFile.end());
    out.push_back({"terrain_shader", stem + "_terrain_shader", shader});
    const PlacementFile places = placement();
    out.push_back({"placement", stem, placementFile(places), true, placementPayload(places)});
    out.push_back({"collision_mesh", stem + "_map_collision.oc9", mapCollision()});
    out.push_back({"v9t", stem + "_ground.v9t", groundTexture()});
    for (const PropSample& prop : propSamples()) {
        for (const PropGroup& group : propGroups()) {
            if (prop.model.name != group.model) continue;
            out.push_back(
                {"model", stem + "_" + prop.model.name + ".m9v", sampleModelFile(prop.model)});
            out.push_back({"collision_mesh", stem + "_" + prop.model.name + ".oc9",
                           collisionMeshFile(prop.collision)});
        }
    }
    const std::string entryScript = eventScriptPayload(fieldEntryEventScript());
    out.push_back({"event_script", "sample_field_entry", fieldEntryEventScriptFile(), true,
                   MapBytes(entryScript.begin(), entryScript.end())});
    return out;
}

}  // namespace z64test
