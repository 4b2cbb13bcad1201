// Writer of the title's town stage in the sample data: the field-stage package
// "Data/Win32/Field/T01_TOWN_04/T01_TOWN_04.vantor.gz" (a compressed resource archive of eight
// entries: a blend-map terrain with a height field, its terrain shader, the shared texture set
// the props draw with and the pattern texture set, the placement data of one object group per
// prop kind and one effect group, the map's "OC9V" collision mesh (the ground), no raw collision
// data, the terrain texture) and its object package "..._Obj.vantor.gz" (six entries per prop
// kind: its model, two absent models, its "OC9V" collision mesh, no motion, no light map). The
// props stand around the title's character in the title camera's view. Deterministic.
//
// The pieces the other stages share (field_map_sample_writer.h, battle_field_stage_writer.h) are
// in stage_sample.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testing/resource_archive_writer.h"

namespace z64test {

struct PlacementFile;
struct TerrainPlan;

inline constexpr const char* kStageSampleName = "T01_TOWN_04";
// The variation key of every draw range of the town's terrain.
inline constexpr std::uint16_t kStageGroundRangeKey = 0x1000;
// The terrain's shadow-pass shader of the shader list (entry 33, "MGQRW"): (path under the data
// folder, bytes).
std::pair<std::string, std::vector<std::uint8_t>> stageShadowShaderSampleFile();

// (path under the data folder, bytes) of the town's stage package and its object package, then
// those of the workshop (map 0, workshopSampleFiles), of field map 20 (fieldMapSampleFiles) and
// of its battle field (battleFieldSampleFiles).
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> stageSampleFiles();

namespace stage_sample {

// Entries of one prop kind in an object package: its model, two absent models, its collision
// mesh, no motion, no light map.
inline constexpr std::uint32_t kEntriesPerProp = 6;
inline constexpr std::uint32_t kCollisionEntry = 3;
// The field maps' plans are in metres, their files in centimetres.
inline constexpr float kCentimetres = 100.0f;
// The ground's shadow bias (the layer parameter the lit terrain program reads): the shadow map
// holds 8-bit depths, so a little more than two of their steps.
inline constexpr float kGroundShadowBias = 0.01f;

// An opaque texture of 2^log2Size texels a side in one colour.
std::vector<std::uint8_t> singleColourTexture(std::uint32_t log2Size, std::uint8_t b,
                                              std::uint8_t g, std::uint8_t r);
// A stage's terrain shader "<stage>_terrain": lit, receiving the shadow map, with the pattern and
// light-map accessories, its one range variation kStageGroundRangeKey.
std::vector<std::uint8_t> terrainShader(const std::string& stage);
// Every patch draws its one strip three times: in the shadow pass, the depth-offset pass and
// the main pass (the patch flags say which).
void drawPatchesInThreePasses(TerrainPlan& plan);
// The kEntriesPerProp entries of the sample prop model (a name of kSampleModels), each named
// head + its suffix, appended to items.
void appendPropEntries(std::vector<ResourceItem>& items, const std::string& head,
                       const std::string& model);
// A compressed package of the items, as the resource service reads it.
std::vector<std::uint8_t> package(const std::vector<ResourceItem>& items);

// A prop kind of a field map's stage and where its props stand (metres, yaw in radians).
struct PropPlace {
    const char* instance;
    float x, z, yaw;
};
struct PropGroup {
    const char* model;  // name of kSampleModels
    const char* group;
    std::vector<PropPlace> places;
};
// One object group per prop kind, each naming its own kEntriesPerProp entries of the object
// package (no second or third model, no motion, no light map), appended to file; each prop
// stands at the ground's height groundAt(x, z) in metres. The file is in centimetres.
void appendPropPlacements(PlacementFile& file, const std::vector<PropGroup>& groups,
                          float (*groundAt)(float x, float z));
// A field map's stage package items: its terrain and terrain shader, the shared and pattern
// texture sets, the placement, the map's collision mesh, no raw collision data, the ground
// texture.
std::vector<ResourceItem> fieldStageItems(const std::string& stage,
                                          const std::vector<std::uint8_t>& terrain,
                                          const std::vector<std::uint8_t>& placement,
                                          const std::vector<std::uint8_t>& mapCollision,
                                          const std::vector<std::uint8_t>& groundTexture);
// The object package items: appendPropEntries for each prop kind, in the order of the groups.
std::vector<ResourceItem> propObjectItems(const std::string& stage,
                                          const std::vector<PropGroup>& groups);
// (path under the data folder, bytes) of the stage package
// "Data/Win32/Field/<stage>/<stage>.vantor.gz", then of its object package
// "<stage>_Obj.vantor.gz".
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> stagePackageFiles(
    const std::string& stage, const std::vector<ResourceItem>& items,
    const std::vector<ResourceItem>& objects);

}  // namespace stage_sample

}  // namespace z64test
