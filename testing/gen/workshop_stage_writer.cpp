// The workshop's sample stage: its floor (terrain, height field), its walls and collision mesh,
// and its props at the places of the map's gimmicks, built with the stage pieces the town uses.
#include "testing/gen/workshop_stage_writer.h"

#include <array>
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
namespace workshop_sample {

using RoomBytes = std::vector<std::uint8_t>;

constexpr const char* kRoomName = "T01_TOWN_01";
constexpr float kRoomCentimetres = 100.0f;
constexpr float kRoomDegrees = 0.017453292f;

// The room, in centimetres: 12 m a side, the entry (0, 2.5) m 2.5 m inside the south wall.
constexpr RoomSampleBounds kRoom = {-600.0f, 600.0f, -700.0f, 500.0f,
                                    320.0f,  -90.0f, 90.0f,   220.0f};
// The floor's terrain: a root of two leaves a side, 6 m each, from the room's corner.
constexpr float kFloorLeaf = 600.0f;
// The collision walls reach a little below the floor and above the walls drawn.
constexpr float kWallFoot = -100.0f;
constexpr float kWallHead = 400.0f;

// The props at the places of the map's gimmicks (the field's compiled-in rows of map 0, which
// the workshop's sample test holds this list to): metres and the gimmick's turn in degrees.
struct RoomProp {
    const char* model;  // name of kSampleModels
    const char* instance;
    float x, z, degrees;
};
constexpr RoomProp kRoomProps[] = {
    {"cauldron", "T01W_cauldronA_xDS_", 1.5f, -2.0f, 0.0f},
    {"calendar", "T01W_calendarA_xDS_", -2.5f, -1.0f, 90.0f},
    {"save_point", "T01W_savePointA_xDS_", 0.0f, -3.5f, 0.0f},
    {"container", "T01W_containerA_xDS_", 3.0f, 0.5f, 270.0f},
    {"training_desk", "T01W_deskA_xDS_", -3.5f, -6.0f, 0.0f},
    {"sign", "T01W_signA_xDS_", -4.5f, 2.5f, 90.0f},
    {"barrel", "T01W_barrelA_xDS_", 4.5f, 3.5f, 0.0f},
};

void writeFloat(RoomBytes& bytes, std::size_t at, float value) {
    std::memcpy(bytes.data() + at, &value, 4);
}
float readFloat(const RoomBytes& bytes, std::size_t at) {
    float value = 0.0f;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Floor boards of 16 x 16 texels, one metre of the floor: four boards with dark seams, their
// ends staggered, and a little grain.
RoomBytes floorTexture() {
    RoomBytes data;
    for (std::uint32_t y = 0; y < 16; ++y) {
        for (std::uint32_t x = 0; x < 16; ++x) {
            const std::uint32_t board = x / 4;
            const bool seam = x % 4 == 0 || (y + board * 5) % 16 == 0;
            std::uint32_t h = x * 374761393u + y * 668265263u + 0x51ED27u;
            h = (h ^ (h >> 13)) * 1274126177u;
            const int grain = static_cast<int>((h >> 16) % 16) - 8;
            const int r = seam ? 70 : 150 + grain, g = seam ? 46 : 104 + grain,
                      b = seam ? 28 : 64 + grain / 2;
            data.insert(data.end(), {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
                                     static_cast<std::uint8_t>(r), 0xFF});
        }
    }
    return v9tSingleTexture(4, 4, data);
}

// The floor: a flat terrain of two detail levels over the room at height 0, lit, white, with
// the town's shadow bias, its boards repeating every metre; a flat height field over the part of
// the room at x, z >= 0 (it has no offset of its own).
RoomBytes floorTerrain() {
    TerrainGridOptions grid;
    grid.levels = 2;
    grid.cellSize = kFloorLeaf;
    grid.originX = kRoom.x0;
    grid.originZ = kRoom.z0;
    grid.innerPatches = true;
    grid.rangeKey = kStageGroundRangeKey;
    grid.patchFlags = 0x5;
    grid.quadsPerSide = 4;
    grid.normals = true;
    TerrainPlan plan = regularTerrainPlan(grid);
    plan.parameters.setDrawStateWord(0x1).setDiffuseColour(1.0f, 1.0f, 1.0f, 1.0f);
    plan.layers[0].flags |= 0x04;  // the parameter goes to the shader
    plan.layers[0].parameter = {stage_sample::kGroundShadowBias, 0.0f, 0.0f, 0.0f};
    stage_sample::drawPatchesInThreePasses(plan);
    const std::size_t stride = terrainLitVertexFormat().stride;
    for (std::size_t at = 0; at + stride <= plan.vertexData.size(); at += stride) {
        writeFloat(plan.vertexData, at + 24, readFloat(plan.vertexData, at) / kRoomCentimetres);
        writeFloat(plan.vertexData, at + 28, readFloat(plan.vertexData, at + 8) / kRoomCentimetres);
    }
    HeightFieldSource field;
    field.cellsX = 1;
    field.cellsZ = 1;
    field.cellSize = kRoom.z1;
    field.heights.assign(4, 0.0f);
    plan.heightField = heightFieldFile(field);
    return terrainFile(plan);
}

// The map's collision mesh: the floor's two triangles and the four walls facing in.
RoomBytes roomCollision() {
    CollisionMeshSource mesh;
    mesh.vertices = {{kRoom.x0, 0.0f, kRoom.z0},
                     {kRoom.x0, 0.0f, kRoom.z1},
                     {kRoom.x1, 0.0f, kRoom.z1},
                     {kRoom.x1, 0.0f, kRoom.z0}};
    mesh.triangles = {{0, 1, 2}, {0, 2, 3}};
    const std::array<std::array<float, 2>, 4> corners = {
        {{kRoom.x0, kRoom.z0}, {kRoom.x0, kRoom.z1}, {kRoom.x1, kRoom.z1}, {kRoom.x1, kRoom.z0}}};
    for (std::size_t k = 0; k < 4; ++k) {
        const std::array<float, 2>& a = corners[k];
        const std::array<float, 2>& b = corners[(k + 1) % 4];
        const auto first = static_cast<std::uint16_t>(mesh.vertices.size());
        mesh.vertices.push_back({a[0], kWallFoot, a[1]});
        mesh.vertices.push_back({b[0], kWallFoot, b[1]});
        mesh.vertices.push_back({b[0], kWallHead, b[1]});
        mesh.vertices.push_back({a[0], kWallHead, a[1]});
        mesh.triangles.push_back(
            {first, static_cast<std::uint16_t>(first + 3), static_cast<std::uint16_t>(first + 2)});
        mesh.triangles.push_back(
            {first, static_cast<std::uint16_t>(first + 2), static_cast<std::uint16_t>(first + 1)});
    }
    return collisionMeshFile(mesh);
}

// Group 0 the room's walls (no collision mesh of their own: the map's holds them), then one
// group per prop with its kind's collision box.
RoomBytes roomPlacement() {
    PlacementFile file;
    file.objects.push_back(
        placementObjectGroup("T01W_room",
                             {0, kPlacementNoEntry, kPlacementNoEntry, kPlacementNoEntry,
                              kPlacementNoEntry, kPlacementNoEntry},
                             {placementInstance("T01W_roomA_xDS_", {0.0f, 0.0f, 0.0f})}));
    std::uint32_t first = stage_sample::kEntriesPerProp;
    for (const RoomProp& prop : kRoomProps) {
        file.objects.push_back(placementObjectGroup(
            std::string("T01W_") + prop.model,
            {first, kPlacementNoEntry, kPlacementNoEntry, first + stage_sample::kCollisionEntry,
             kPlacementNoEntry, kPlacementNoEntry},
            {placementInstance(prop.instance,
                               {prop.x * kRoomCentimetres, 0.0f, prop.z * kRoomCentimetres},
                               {0.0f, prop.degrees * kRoomDegrees, 0.0f})}));
        first += stage_sample::kEntriesPerProp;
    }
    return placementFile(file);
}

std::vector<ResourceItem> objectItems() {
    const std::string head = std::string(kRoomName) + "_";
    std::vector<ResourceItem> items = {
        {head + "workshop_room.v9m", sampleModelFile(roomSampleModel(kRoom))},
        {head + "workshop_room_1", {}},
        {head + "workshop_room_2", {}},
        {head + "workshop_room_collision", {}},
        {head + "workshop_room_motion", {}},
        {head + "workshop_room_lm", {}},
    };
    for (const RoomProp& prop : kRoomProps)
        stage_sample::appendPropEntries(items, head + prop.model, prop.model);
    return items;
}

}  // namespace workshop_sample

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> workshopSampleFiles() {
    using namespace workshop_sample;
    const std::string name = kRoomName;
    const std::vector<ResourceItem> stage = {
        {name + "_terrain", floorTerrain()},
        {name + "_terrain.zsb", stage_sample::terrainShader(name)},
        {name + "_shared.v9t", sampleTextureSet(propTextures())},
        {name + "_pattern.v9t", stage_sample::singleColourTexture(4, 0xC0, 0xD0, 0xE0)},
        {name + ".opl2", roomPlacement()},
        {name + "_map_collision", roomCollision()},
        {name + "_collision", {}},
        {name + "_ground.v9t", floorTexture()},
    };
    const std::string folder = "Data/Win32/Field/" + name + "/";
    return {{folder + name + ".vantor.gz", stage_sample::package(stage)},
            {folder + name + "_Obj.vantor.gz", stage_sample::package(objectItems())}};
}

}  // namespace z64test
