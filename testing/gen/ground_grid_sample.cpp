// The sample stages' ground grid: its samples, the terrain and collision mesh made of them.
#include "testing/gen/ground_grid_sample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "testing/gen/stage_sample_writer.h"
#include "testing/height_field_writer.h"

namespace z64test::ground_grid {

using stage_sample::kCentimetres;

namespace {

// Samples a height function once at the corners of a square grid, then makes the drawn terrain,
// its height field and the collision mesh from those stored heights, so all three agree on the
// ground. The terrain starts as a regular plan whose vertex bytes and node boxes are then
// rewritten in place, with these two helpers copying floats at byte offsets that need no
// alignment. The grid works in metres, and values are scaled to centimetres on their way into the
// files.
float readFloat(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    float value = 0.0f;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}
void writeFloat(std::vector<std::uint8_t>& bytes, std::size_t at, float value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

}  // namespace

// Heights are stored with x running fastest, the order sampleAt relies on when it computes an
// index.
GroundGrid::GroundGrid(float start, float cell, int cells, SampleFunction sample)
    : start(start), cell(cell), cells(cells) {
    const int samples = cells + 1;
    heights.reserve(static_cast<std::size_t>(samples) * static_cast<std::size_t>(samples));
    for (int j = 0; j < samples; ++j)
        for (int i = 0; i < samples; ++i)
            heights.push_back(
                sample(start + cell * static_cast<float>(i), start + cell * static_cast<float>(j)));
}

float GroundGrid::sampleAt(int i, int j) const {
    i = std::clamp(i, 0, cells);
    j = std::clamp(j, 0, cells);
    return heights[static_cast<std::size_t>(j) * static_cast<std::size_t>(cells + 1) +
                   static_cast<std::size_t>(i)];
}

// The slope is taken across both neighbours, two cells apart. On an edge the clamped neighbour is
// the sample itself, so the divisor shrinks to one cell and the slope stays true. Indices must lie
// in 0..cells, as one step beyond makes the divisor zero.
std::array<float, 3> GroundGrid::normalAt(int i, int j) const {
    const float dx = (sampleAt(i + 1, j) - sampleAt(i - 1, j)) /
                     (cell * static_cast<float>(std::min(i + 1, cells) - std::max(i - 1, 0)));
    const float dz = (sampleAt(i, j + 1) - sampleAt(i, j - 1)) /
                     (cell * static_cast<float>(std::min(j + 1, cells) - std::max(j - 1, 0)));
    const float length = std::sqrt(dx * dx + 1.0f + dz * dz);
    return {-dx / length, 1.0f / length, -dz / length};
}

// Rounding to the nearest sample absorbs float error. The result is not clamped: with start -64
// and cell 16, x = 0 gives 4.
int GroundGrid::indexOf(float centimetres) const {
    return static_cast<int>(std::lround((centimetres / kCentimetres - start) / cell));
}

TerrainPlan groundTerrainPlan(const GroundGrid& grid, std::uint32_t levels) {
    // The leaves make a square of 2^(levels - 1) a side over the grid.
    const int quadsPerLeaf = grid.cells >> (levels - 1);
    TerrainGridOptions options;
    options.levels = levels;
    // The plan's cell is a whole leaf, not a grid cell: 8 cells of 16 m make 128 m.
    options.cellSize = static_cast<float>(quadsPerLeaf) * grid.cell * kCentimetres;
    options.originX = grid.start * kCentimetres;
    options.originZ = grid.start * kCentimetres;
    options.rangeKey = kStageGroundRangeKey;
    options.patchFlags = 0x5;
    options.quadsPerSide = static_cast<std::uint32_t>(quadsPerLeaf);
    options.normals = true;
    TerrainPlan plan = regularTerrainPlan(options);
    plan.parameters.setDrawStateWord(0x1).setDiffuseColour(1.0f, 1.0f, 1.0f, 1.0f);
    plan.layers[0].flags |= 0x04;  // the parameter goes to the shader
    plan.layers[0].parameter = {stage_sample::kGroundShadowBias, 0.0f, 0.0f, 0.0f};
    stage_sample::drawPatchesInThreePasses(plan);

    const std::size_t stride = terrainLitVertexFormat().stride;
    for (std::size_t at = 0; at + stride <= plan.vertexData.size(); at += stride) {
        const float x = readFloat(plan.vertexData, at);
        const float z = readFloat(plan.vertexData, at + 8);
        // Heights and normals are looked up by position, so vertices that neighbouring leaves have
        // in common get equal values and no crack opens between them.
        const int i = grid.indexOf(x), j = grid.indexOf(z);
        const std::array<float, 3> n = grid.normalAt(i, j);
        writeFloat(plan.vertexData, at + 4, grid.sampleAt(i, j) * kCentimetres);
        for (int k = 0; k < 3; ++k) writeFloat(plan.vertexData, at + 12 + 4 * k, n[k]);
        writeFloat(plan.vertexData, at + 24, x / (8.0f * kCentimetres));
        writeFloat(plan.vertexData, at + 28, z / (8.0f * kCentimetres));
    }
    for (TerrainNodeRecord& node : plan.nodes) {
        const int i0 = grid.indexOf(node.centre[0] - node.halfExtent[0]);
        const int j0 = grid.indexOf(node.centre[2] - node.halfExtent[2]);
        const int span =
            static_cast<int>(std::lround(2.0f * node.halfExtent[0] / kCentimetres / grid.cell));
        // Starting from a real sample keeps zero out of the range when all the ground under the
        // node is higher or lower. The loops include the far edge, whose samples also bound the
        // node.
        float low = grid.sampleAt(i0, j0), high = low;
        for (int j = j0; j <= j0 + span; ++j) {
            for (int i = i0; i <= i0 + span; ++i) {
                low = std::min(low, grid.sampleAt(i, j));
                high = std::max(high, grid.sampleAt(i, j));
            }
        }
        // Heights from 2 m to 10 m give a centre of 6 m and a half extent of 5 m. The extra metre
        // also keeps the box of flat ground from having no thickness.
        node.centre[1] = (low + high) * 0.5f * kCentimetres;
        node.halfExtent[1] = ((high - low) * 0.5f + 1.0f) * kCentimetres;
    }

    // The height field has no offset of its own: it starts at the grid index of x = 0, z = 0.
    const int first = grid.indexOf(0.0f);
    HeightFieldSource field;
    // With start -64, cell 16 and 32 cells, first is 4 and the field has 28 cells, thus 29
    // heights, a side. The origin has to fall on a grid line, or the field would be shifted
    // against the terrain.
    field.cellsX = grid.cells - first;
    field.cellsZ = grid.cells - first;
    field.cellSize = grid.cell * kCentimetres;
    for (int j = first; j <= grid.cells; ++j)
        for (int i = first; i <= grid.cells; ++i)
            field.heights.push_back(grid.sampleAt(i, j) * kCentimetres);
    plan.heightField = heightFieldFile(field);
    return plan;
}

CollisionMeshSource groundCollisionMesh(const GroundGrid& grid) {
    const int samples = grid.cells + 1;
    CollisionMeshSource mesh;
    for (int j = 0; j < samples; ++j) {
        for (int i = 0; i < samples; ++i) {
            mesh.vertices.push_back(
                {(grid.start + grid.cell * static_cast<float>(i)) * kCentimetres,
                 grid.sampleAt(i, j) * kCentimetres,
                 (grid.start + grid.cell * static_cast<float>(j)) * kCentimetres});
        }
    }
    const auto index = [samples](int i, int j) {
        // Sixteen bits reach index 65535, which limits the grid to 255 cells a side.
        return static_cast<std::uint16_t>(j * samples + i);
    };
    for (int j = 0; j < grid.cells; ++j) {
        for (int i = 0; i < grid.cells; ++i) {
            // Both triangles share the diagonal from (i, j + 1) to (i + 1, j), and their corner
            // order makes the normals point to +y.
            mesh.triangles.push_back({index(i, j), index(i, j + 1), index(i + 1, j)});
            mesh.triangles.push_back({index(i, j + 1), index(i + 1, j + 1), index(i + 1, j)});
        }
    }
    return mesh;
}

std::vector<std::uint8_t> mapCollisionFile(const CollisionMeshSource& mesh) {
    CollisionMeshBlockOptions options;
    options.leafSize = 8;
    options.children = 4;
    return collisionBlockFile(1, collisionMeshBlock(mesh, options));
}

}  // namespace z64test::ground_grid
