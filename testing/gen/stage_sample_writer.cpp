// The sample town stage: its packages built with the resource archive, shader, texture, model
// and placement writers.
#include "testing/gen/stage_sample_writer.h"

#include "testing/code_blob_writer.h"
#include "testing/collision_mesh_writer.h"
#include "testing/height_field_writer.h"
#include "testing/model_file_writer.h"
#include "testing/placement_writer.h"
#include "testing/resource_archive_writer.h"
#include "testing/shader_file_writer.h"
#include "testing/terrain_shader_writer.h"
#include "testing/terrain_writer.h"
#include "testing/v9t_writer.h"

namespace z64test {
namespace {

using StageBytes = std::vector<std::uint8_t>;

// An opaque texture of one colour (B, G, R, A bytes per texel).
StageBytes stageTexture(std::uint32_t log2Size, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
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

// The terrain shader: the two pass variations and the one range key of the ground, decorated
// with the pattern map and the light map. The vertex code declares the pattern matrix "mW2Pt"
// (c17..c20), the pixel code "fPtn" (c2), "lmDiffuseScaler3" (c3) and "lmShadowScaler" (c4);
// every technique routes the pattern (kind 7) to sampler 9 and the light map (kind 17) to 10.
StageBytes stageTerrainShader() {
    TerrainShaderPlan terrain;
    terrain.name = "T01_TOWN_04_terrain";
    terrain.ranges = terrainShaderRanges({kStageGroundRangeKey});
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

// The ground under the title's camera and character: a blend-map terrain of two detail levels
// (the root's patch and four leaves of 4096) over x and z from 0 to 8192 at height 6, with a
// flat height field over the same square. Each patch draws its strip three times: range 0 in
// the shadow pass, range 1 in the depth-offset pass (flag bit 0, ends o6 = 2) and range 2 in the
// main pass (flags 4: the group from o10 = 2 to o4 = 3). Its layer takes texture 0 of the
// stage's terrain texture (entry 7).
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
    TerrainPlan plan = regularTerrainPlan(grid);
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
    HeightFieldSource field;
    field.cellsX = 2;
    field.cellsZ = 2;
    field.cellSize = 4096.0f;
    field.heights.assign(9, 6.0f);
    plan.heightField = heightFieldFile(field);
    return terrainFile(plan);
}

// Two houses of the object package's group, and one torch.
StageBytes stagePlacement() {
    PlacementFile file;
    file.objects.push_back(placementObjectGroup(
        "T01_house", {0, 1, 2, 3, 4, 5},
        {placementInstance("T01_houseA", {-20.0f, 0.0f, 35.0f}),
         placementInstance("T01_houseB", {25.0f, 0.0f, 40.0f}, {0.0f, 1.5707964f, 0.0f})}));
    PlacementGroup torch;
    torch.name = "torch";
    torch.instances = {placementInstance("T01_torchA", {0.0f, 2.0f, 30.0f})};
    file.effects.push_back(torch);
    return placementFile(file);
}

// A house of two triangles, 4 units wide and 3 high.
StageBytes stageHouseModel() {
    return writeModelFile(
        simpleModelPlan({-2.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 2.0f, 3.0f, 0.0f, -2.0f, 0.0f, 0.0f,
                         2.0f, 3.0f, 0.0f, -2.0f, 3.0f, 0.0f}));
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

// A house's collision mesh: the two triangles of its model.
StageBytes stageHouseCollision() {
    return collisionMeshFile(
        {{{-2.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {2.0f, 3.0f, 0.0f}, {-2.0f, 3.0f, 0.0f}},
         {{0, 1, 2}, {0, 2, 3}}});
}

StageBytes stageArchive(const std::vector<ResourceItem>& items) {
    return resourceChunkStream(resourceArchive(items));
}

}  // namespace

std::pair<std::string, std::vector<std::uint8_t>> stageShadowShaderSampleFile() {
    // The mapper kinds of the list's other shadow-map shader, in the terrain form.
    return {"Data/Win32/Shader/mgqrw.zsb",
            shaderFile(shadowMapShaderPlan("MGQRW", {0, 1, 2, 3, 6, 7, 8}, true))};
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> stageSampleFiles() {
    const std::string name = kStageSampleName;
    const std::string folder = "Data/Win32/Field/" + name + "/";
    const std::vector<ResourceItem> stage = {
        {name + "_terrain", stageTerrain()},
        {name + "_terrain.zsb", stageTerrainShader()},
        {name + "_shared.v9t", stageTexture(3, 0x80, 0x80, 0x80)},
        {name + "_pattern.v9t", stageTexture(4, 0xC0, 0xD0, 0xE0)},
        {name + ".opl2", stagePlacement()},
        {name + "_map_collision", stageMapCollision()},
        {name + "_collision", {}},
        {name + "_ground.v9t", stageGroundTexture()},
    };
    const std::vector<ResourceItem> objects = {
        {name + "_house.v9m", stageHouseModel()},
        {name + "_house_1", {}},
        {name + "_house_2", {}},
        {name + "_house_collision", stageHouseCollision()},
        {name + "_house_motion", {}},
        {name + "_house_lm.v9t", stageTexture(3, 0xFF, 0xFF, 0xFF)},
    };
    return {{folder + name + ".vantor.gz", stageArchive(stage)},
            {folder + name + "_Obj.vantor.gz", stageArchive(objects)}};
}

}  // namespace z64test
