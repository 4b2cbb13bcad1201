// The sample town stage: its packages built with the resource archive, shader, texture, model
// and placement writers.
#include "testing/gen/stage_sample_writer.h"

#include "testing/model_file_writer.h"
#include "testing/placement_writer.h"
#include "testing/resource_archive_writer.h"
#include "testing/shader_file_writer.h"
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

// The terrain shader: one technique, no accessory.
StageBytes stageTerrainShader() { return shaderFile(plainShaderPlan("T01_TOWN_04_terrain")); }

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

StageBytes stageArchive(const std::vector<ResourceItem>& items) {
    return resourceChunkStream(resourceArchive(items));
}

}  // namespace

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> stageSampleFiles() {
    const std::string name = kStageSampleName;
    const std::string folder = "Data/Win32/Field/" + name + "/";
    const std::vector<ResourceItem> stage = {
        {name + "_terrain", {}},  // the terrain comes with the terrain files
        {name + "_terrain.zsb", stageTerrainShader()},
        {name + "_shared.v9t", stageTexture(3, 0x80, 0x80, 0x80)},
        {name + "_pattern.v9t", stageTexture(4, 0xC0, 0xD0, 0xE0)},
        {name + ".opl2", stagePlacement()},
        {name + "_height", {}},
        {name + "_collision", {}},
    };
    const std::vector<ResourceItem> objects = {
        {name + "_house.v9m", stageHouseModel()},
        {name + "_house_1", {}},
        {name + "_house_2", {}},
        {name + "_house_collision", {}},
        {name + "_house_motion", {}},
        {name + "_house_lm.v9t", stageTexture(3, 0xFF, 0xFF, 0xFF)},
    };
    return {{folder + name + ".vantor.gz", stageArchive(stage)},
            {folder + name + "_Obj.vantor.gz", stageArchive(objects)}};
}

}  // namespace z64test
