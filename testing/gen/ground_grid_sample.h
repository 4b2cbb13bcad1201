// A sample stage's square ground grid: its heights, terrain plan, height field, collision mesh.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "testing/collision_mesh_writer.h"
#include "testing/terrain_writer.h"

namespace z64test::ground_grid {

// 0 at or below from, 1 at or beyond to, easing in and out between.
inline float smoothStep(float from, float to, float x) {
    const float t = std::clamp((x - from) / (to - from), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The height in metres the ground takes at the sample at (x, z) metres.
using SampleFunction = float (*)(float x, float z);

// cells x cells square cells of cell metres a side from (start, start) in x and z, the
// (cells + 1)^2 heights at their corners row by row (z). The files made of it are in centimetres.
struct GroundGrid {
    GroundGrid(float start, float cell, int cells, SampleFunction sample);

    // The height in metres at sample (i, j), clamped to the grid.
    float sampleAt(int i, int j) const;
    // The upward normal of the ground at a sample, from its neighbours.
    std::array<float, 3> normalAt(int i, int j) const;
    // The grid index nearest a coordinate in centimetres.
    int indexOf(float centimetres) const;

    float start;
    float cell;
    int cells;
    std::vector<float> heights;
};

// The terrain: a quadtree of the given levels whose leaves each draw a strip of the grid's cells
// under them in the three passes, lit, white, with the town's shadow bias. Vertices take the
// ground's heights and normals, and texture coordinates repeating every 8 m; every node's box
// spans the heights under it with a metre to spare. Its height field covers the part of the
// grid at x, z >= 0.
TerrainPlan groundTerrainPlan(const GroundGrid& grid, std::uint32_t levels);

// The ground's cells, two upward triangles each split as the terrain's strips are.
CollisionMeshSource groundCollisionMesh(const GroundGrid& grid);
// A map's collision mesh file: the mesh in a tree of small leaves.
std::vector<std::uint8_t> mapCollisionFile(const CollisionMeshSource& mesh);

}  // namespace z64test::ground_grid
