// The sample town stage: its packages built with the resource archive, shader, texture, model
// and placement writers, and the stage pieces the field maps share.
#include "testing/gen/stage_sample_writer.h"

#include "testing/code_blob_writer.h"
#include "testing/collision_mesh_writer.h"
#include "testing/gen/battle_field_stage_writer.h"
#include "testing/gen/field_map_sample_writer.h"
#include "testing/gen/prop_model_samples.h"
#include "testing/gen/sample_model_builder.h"
#include "testing/gen/workshop_stage_writer.h"
#include "testing/height_field_writer.h"
#include "testing/placement_writer.h"
#include "testing/resource_archive_writer.h"
#include "testing/shader_file_writer.h"
#include "testing/terrain_shader_writer.h"
#include "testing/terrain_writer.h"
#include "testing/v9t_writer.h"

namespace z64test {
namespace stage_sample {

using StageBytes = std::vector<std::uint8_t>;

constexpr float kStageGroundY = 6.0f;

StageBytes singleColourTexture(std::uint32_t log2Size, std::uint8_t b, std::uint8_t g,
                               std::uint8_t r) {
    const std::size_t texels = std::size_t{1} << (2 * log2Size);
    StageBytes data;
    data.reserve(texels * 4);
    for (std::size_t i = 0; i < texels; ++i) data.insert(data.end(), {b, g, r, 0xFF});
    return v9tSingleTexture(log2Size, log2Size, data);
}

// A two-tone texture of 8 x 8 texels in squares of 2 (B, G, R bytes of each tone).
StageBytes stageGroundTexture() {
    StageBytes data;
    for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 8; ++x) {
            if (((x / 2) + (y / 2)) % 2 == 0)
                data.insert(data.end(), {0x30, 0x80, 0x48, 0xFF});
            else
                data.insert(data.end(), {0x28, 0x70, 0x60, 0xFF});
        }
    }
    return v9tSingleTexture(3, 3, data);
}

// The code blob with more constant records behind its own (the program words stay).
StageBytes stageWithConstants(const StageBytes& blob, bool pixel,
                              const std::vector<BlobConstant>& constants) {
    const StageBytes extra = codeBlob(pixel, 3, 0, constants);
    const std::uint32_t programWords = blobWord(blob, kBlobProgramWord);
    StageBytes out = blob;
    const std::size_t recordsEnd = out.size() - 4 * (std::size_t{programWords} + 1);
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(recordsEnd),
               extra.begin() + kBlobFirstRecordByte, extra.end() - 4);
    putBlobWord(out, kBlobCountWord,
                blobWord(blob, kBlobCountWord) + static_cast<std::uint32_t>(constants.size()));
    putBlobWord(out, kBlobLengthWord, static_cast<std::uint32_t>(out.size() / 4));
    return out;
}

// The two pass variations and the one range key of the ground, lit as the models are and
// receiving the engine's shadow map on sampler 0 (so the layer texture reads sampler 1 and no
// usage takes 0), decorated with the pattern map and the light map. The vertex code declares the
// pattern matrix "mW2Pt" (c17..c20), the pixel code "fPtn" (c2), "lmDiffuseScaler3" (c3) and
// "lmShadowScaler" (c4); every technique routes the pattern (kind 7) to sampler 9 and the light
// map (kind 17) to 10.
StageBytes terrainShader(const std::string& stage) {
    TerrainShaderPlan terrain;
    terrain.name = stage + "_terrain";
    terrain.ranges = terrainShaderRanges({kStageGroundRangeKey});
    terrain.lit = true;
    terrain.usageSamplers = {5, 1, 2, 6, 8, 4, 7, 3};
    terrain.pixelSampler = 1;
    ShaderFilePlan plan = terrainShaderFilePlan(terrain);
    for (StageBytes& code : plan.vertexCode)
        code = stageWithConstants(code, false, {{"mW2Pt", 2, 3, 3, 17, 4, 4, 4, 1}});
    for (StageBytes& code : plan.pixelCode)
        code = stageWithConstants(code, true,
                                  {{"fPtn", 2, 0, 3, 2, 1, 1, 1, 1},
                                   {"lmDiffuseScaler3", 2, 1, 3, 3, 1, 1, 3, 1},
                                   {"lmShadowScaler", 2, 1, 3, 4, 1, 1, 3, 1}});
    for (ShaderTechniqueRecord& technique : plan.techniques) {
        technique.bindings.push_back(shaderBinding({7, 0, 9, -1, "sPattern"}));
        technique.bindings.push_back(shaderBinding({17, 0, 10, -1, "sLightMap"}));
    }
    plan.accessories = {{"PatternMap", 0, {{"MapType", 0}}}, {"LightMap", 0, {}}};
    return shaderFile(plan);
}

// Range 0 in the shadow pass, range 1 in the depth-offset pass (flag bit 0, ends o6 = 2) and
// range 2 in the main pass (flags 4: the group from o10 = 2 to o4 = 3).
void drawPatchesInThreePasses(TerrainPlan& plan) {
    std::vector<TerrainRangeRecord> ranges;
    for (TerrainPatchRecord& patch : plan.patches) {
        const TerrainRangeRecord strip = plan.ranges[patch.firstRange];
        patch.firstRange = static_cast<std::uint32_t>(ranges.size());
        patch.rangeCount = 3;
        patch.endB = 2;
        patch.endC = 2;
        patch.endD = 2;
        ranges.insert(ranges.end(), 3, strip);
    }
    plan.ranges = ranges;
}

// The ground under the title's camera and character: a blend-map terrain of two detail levels
// (the root's patch and four leaves of 4096) over x and z from 0 to 8192 at height 6, with a
// flat height field over the same square, each patch drawn in the three passes. Its vertices
// carry the normal of the flat ground for the lit shader; its draw-state word brings a white
// material colour. Its layer takes texture 0 of the stage's terrain texture (entry 7) and, as
// its parameter, the shadow bias.
StageBytes stageTerrain() {
    TerrainGridOptions grid;
    grid.levels = 2;
    grid.cellSize = 4096.0f;
    grid.height = 6.0f;
    grid.halfHeight = 1.0f;
    grid.innerPatches = true;
    grid.rangeKey = kStageGroundRangeKey;
    grid.patchFlags = 0x5;
    grid.quadsPerSide = 4;
    grid.normals = true;
    TerrainPlan plan = regularTerrainPlan(grid);
    plan.parameters.setDrawStateWord(0x1).setDiffuseColour(1.0f, 1.0f, 1.0f, 1.0f);
    plan.layers[0].flags |= 0x04;  // the parameter goes to the shader
    plan.layers[0].parameter = {kGroundShadowBias, 0.0f, 0.0f, 0.0f};
    drawPatchesInThreePasses(plan);
    HeightFieldSource field;
    field.cellsX = 2;
    field.cellsZ = 2;
    field.cellSize = 4096.0f;
    field.heights.assign(9, 6.0f);
    plan.heightField = heightFieldFile(field);
    return terrainFile(plan);
}

// Where the props stand: around the title's character at (4249, 6, 5344), seen from the title's
// camera at (4557, 97, 5401) looking towards -x (a little towards -z). Houses 2600 to 3500 units
// from the camera, behind the character, the smaller props 650 to 1750 units from the camera on
// either side; every prop turned to show its front (+z) to the camera (yaw about 1.2), give or take
// a little.
struct StagePropPlace {
    const char* instance;
    float x, z, yaw;
};
struct StagePropGroup {
    const char* model;  // name of kSampleModels
    const char* group;
    std::vector<StagePropPlace> places;
};

const std::vector<StagePropGroup>& stagePropGroups() {
    static const std::vector<StagePropGroup> groups = {
        {"house_a",
         "T01_house_a",
         {{"T01_houseA_xDS_", 2341.0f, 3930.0f, 1.547f},
          {"T01_houseC_xDS_", 844.0f, 5555.0f, 0.697f}}},
        {"house_b",
         "T01_house_b",
         {{"T01_houseB_xDS_", 1653.0f, 4863.0f, 0.897f},
          {"T01_houseD_xDS_", 1847.0f, 2726.0f, 1.697f}}},
        {"tree",
         "T01_tree",
         {{"T01_treeA_xDS_", 3243.0f, 4370.0f, 1.197f},
          {"T01_treeB_xDS_", 2755.0f, 5338.0f, 1.897f},
          {"T01_treeC_xDS_", 1679.0f, 4250.0f, 2.497f}}},
        {"rock", "T01_rock", {{"T01_rockA_xDS_", 4032.0f, 4959.0f, 1.497f}}},
        {"fence", "T01_fence", {{"T01_fenceA_xDS_", 3643.0f, 4720.0f, 1.347f}}},
        {"chest", "T01_chest", {{"T01_chestA_xDS_", 3839.0f, 4958.0f, 1.447f}}},
        {"gathering_point",
         "T01_gathering_point",
         {{"T01_gatherA_xDS_", 2968.0f, 4659.0f, 1.197f}}},
        {"cauldron", "T01_cauldron", {{"T01_cauldronA_xDS_", 3507.0f, 5339.0f, 1.197f}}},
    };
    return groups;
}

// One object group per prop kind, each naming its own six entries of the object package (no
// second or third model, no motion, no light map), and one torch.
StageBytes stagePlacement() {
    PlacementFile file;
    std::uint32_t first = 0;
    for (const StagePropGroup& prop : stagePropGroups()) {
        std::vector<PlacementInstance> instances;
        for (const StagePropPlace& place : prop.places) {
            instances.push_back(placementInstance(place.instance, {place.x, kStageGroundY, place.z},
                                                  {0.0f, place.yaw, 0.0f}));
        }
        file.objects.push_back(
            placementObjectGroup(prop.group,
                                 {first, kPlacementNoEntry, kPlacementNoEntry,
                                  first + kCollisionEntry, kPlacementNoEntry, kPlacementNoEntry},
                                 instances));
        first += kEntriesPerProp;
    }
    PlacementGroup torch;
    torch.name = "torch";
    torch.instances = {placementInstance("T01_torchA", {0.0f, 2.0f, 30.0f})};
    file.effects.push_back(torch);
    return placementFile(file);
}

// The map's collision mesh: the ground of the terrain, two triangles over x and z from 0 to 8192
// at height 6.
StageBytes stageMapCollision() {
    return collisionMeshFile({{{0.0f, 6.0f, 0.0f},
                               {0.0f, 6.0f, 8192.0f},
                               {8192.0f, 6.0f, 8192.0f},
                               {8192.0f, 6.0f, 0.0f}},
                              {{0, 1, 2}, {0, 2, 3}}});
}

StageBytes package(const std::vector<ResourceItem>& items) {
    return resourceChunkStream(resourceArchive(items));
}

void appendPropEntries(std::vector<ResourceItem>& items, const std::string& head,
                       const std::string& model) {
    for (const PropSample& prop : propSamples()) {
        if (prop.model.name != model) continue;
        items.push_back({head + ".v9m", sampleModelFile(prop.model)});
        items.push_back({head + "_1", {}});
        items.push_back({head + "_2", {}});
        items.push_back({head + "_collision", collisionMeshFile(prop.collision)});
        items.push_back({head + "_motion", {}});
        items.push_back({head + "_lm", {}});
    }
}

void appendPropPlacements(PlacementFile& file, const std::vector<PropGroup>& groups,
                          float (*groundAt)(float x, float z)) {
    std::uint32_t first = 0;
    for (const PropGroup& prop : groups) {
        std::vector<PlacementInstance> instances;
        for (const PropPlace& place : prop.places) {
            instances.push_back(placementInstance(
                place.instance,
                {place.x * kCentimetres, groundAt(place.x, place.z) * kCentimetres,
                 place.z * kCentimetres},
                {0.0f, place.yaw, 0.0f}));
        }
        file.objects.push_back(
            placementObjectGroup(prop.group,
                                 {first, kPlacementNoEntry, kPlacementNoEntry,
                                  first + kCollisionEntry, kPlacementNoEntry, kPlacementNoEntry},
                                 instances));
        first += kEntriesPerProp;
    }
}

std::vector<ResourceItem> fieldStageItems(const std::string& stage, const StageBytes& terrain,
                                          const StageBytes& placement,
                                          const StageBytes& mapCollision,
                                          const StageBytes& groundTexture) {
    return {
        {stage + "_terrain", terrain},
        {stage + "_terrain.zsb", terrainShader(stage)},
        {stage + "_shared.v9t", sampleTextureSet(propTextures())},
        {stage + "_pattern.v9t", singleColourTexture(4, 0xC0, 0xD0, 0xE0)},
        {stage + ".opl2", placement},
        {stage + "_map_collision", mapCollision},
        {stage + "_collision", {}},
        {stage + "_ground.v9t", groundTexture},
    };
}

std::vector<ResourceItem> propObjectItems(const std::string& stage,
                                          const std::vector<PropGroup>& groups) {
    std::vector<ResourceItem> objects;
    for (const PropGroup& group : groups)
        appendPropEntries(objects, stage + "_" + group.model, group.model);
    return objects;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> stagePackageFiles(
    const std::string& stage, const std::vector<ResourceItem>& items,
    const std::vector<ResourceItem>& objects) {
    const std::string folder = "Data/Win32/Field/" + stage + "/";
    return {{folder + stage + ".vantor.gz", package(items)},
            {folder + stage + "_Obj.vantor.gz", package(objects)}};
}

}  // namespace stage_sample

std::pair<std::string, std::vector<std::uint8_t>> stageShadowShaderSampleFile() {
    // The mapper kinds of the list's other shadow-map shader, in the terrain form.
    return {"Data/Win32/Shader/mgqrw.zsb",
            shaderFile(shadowMapShaderPlan("MGQRW", {0, 1, 2, 3, 6, 7, 8}, true))};
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> stageSampleFiles() {
    using namespace stage_sample;
    const std::string name = kStageSampleName;
    const std::string folder = "Data/Win32/Field/" + name + "/";
    const std::vector<ResourceItem> stage = {
        {name + "_terrain", stageTerrain()},
        {name + "_terrain.zsb", terrainShader(name)},
        {name + "_shared.v9t", sampleTextureSet(propTextures())},
        {name + "_pattern.v9t", singleColourTexture(4, 0xC0, 0xD0, 0xE0)},
        {name + ".opl2", stagePlacement()},
        {name + "_map_collision", stageMapCollision()},
        {name + "_collision", {}},
        {name + "_ground.v9t", stageGroundTexture()},
    };
    // Six entries per prop kind, in the order of the groups.
    std::vector<ResourceItem> objects;
    for (const StagePropGroup& group : stagePropGroups())
        appendPropEntries(objects, name + "_" + group.model, group.model);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
        {folder + name + ".vantor.gz", package(stage)},
        {folder + name + "_Obj.vantor.gz", package(objects)}};
    for (auto& file : workshopSampleFiles()) files.push_back(std::move(file));
    for (auto& file : fieldMapSampleFiles()) files.push_back(std::move(file));
    for (auto& file : battleFieldSampleFiles()) files.push_back(std::move(file));
    return files;
}

}  // namespace z64test
