// Local queries of a height field: the 4 x 4 samples around the cell under a world position, and
// the triangle, height, smoothed normal and 3 x 3 cells of triangles made from them.
//
// A query record lives on the caller's stack for one position: set data, call setup, then ask.
// It holds no reference and changes nothing, so any number of threads may query one data object
// at once. Results are in world space (grid heights minus offsetY, world x and z). Neighbourhood
// sample N(a, b), a and b in 0..3, is the grid sample (col - 1 + a, row - 1 + b) clamped to the
// grid; neighbourhood cell (a, b), a and b in 0..2, is grid cell (col - 1 + a, row - 1 + b).
// Normals are unit 3-vectors with w 0.
#pragma once

#include <cstdint>

#include "gfx/model/gfx_math.h"

namespace mgfx {

class CCollisionHeightFieldData;
struct SCollisionTriangle;

// What surfaceInfoAt reports about the surface under (x, z).
struct SHeightFieldSurfaceInfo {
    Vector4 normal{0.0f, 0.0f, 0.0f, 0.0f};
    float x = 0.0f;  // set by the caller
    float z = 0.0f;  // set by the caller
    float height = 0.0f;
    int cellId = 0;  // cellsX * row + col
    int triangleCase = 0;
    int flag = 0;
};

struct SHeightFieldQuery {
    // Horizontal component of the direction across a cell's diagonal (bits 0x3F350481).
    static constexpr float kDiagonalComponent = 0.7071f;
    static constexpr int kTriangleCount = 18;

    // Word (dz + 1) * 4 + (dx + 1) is the sample (col + dx, row + dz), dx and dz in -1..2.
    std::uint32_t neighbourhood[16] = {};
    // The triangle under the position, world space, w 0.
    Vector4 triangle[3] = {};
    // World x and z of neighbourhood column 0 and row 0.
    float originX = 0.0f;
    float originZ = 0.0f;
    // In-cell coordinates: fmod of the grid coordinates by cellSize (cellSize on the grid's far
    // edges, where the last cell is measured from its near side).
    float fx = 0.0f;
    float fz = 0.0f;
    // In-cell coordinates measured from the first vertex of the triangle.
    float u = 0.0f;
    float w = 0.0f;
    float cellSize = 0.0f;
    int col = 0;
    int row = 0;
    const CCollisionHeightFieldData* data = nullptr;
    int triangleCase = 0;  // 0..3, the cell's triangle under the position
    int flag = 0;          // the low byte of sample (col, row); non-zero counts as 1

    // Finds the cell (clamped to the grid), loads the neighbourhood and chooses the triangle.
    void setup(float worldX, float worldZ);
    // The 16 words around cell (cellCol, cellRow), each coordinate clamped to the samples.
    void loadNeighbourhood(int cellCol, int cellRow);
    float height() const;
    // The normal blended across the cell's corners (5% of a cell), its diagonal and its edges.
    void normal(Vector4& out) const;

    void vertexNormal(Vector4& out, int a, int b) const;
    void edgeDirection(Vector4& out, int a0, int b0, int a1, int b1) const;
    // na and nb: the normals (or planes) of the triangles beside an edge; d: horizontal, across
    // the edge; e: along it. A crease (opposite tilts along d) gives d x e, else unit(na + nb).
    static void blendEdgeNormal(Vector4& out, const Vector4& na, const Vector4& nb,
                                const Vector4& d, const Vector4& e);
    void diagonalNormal(Vector4& out) const;
    void xEdgeNormal(Vector4& out) const;
    void zEdgeNormal(Vector4& out) const;

    // A triangle of neighbourhood cell (a, b) in neighbourhood space, with its plane. which 1:
    // case 0 (flag 0) or case 2 (flag set); which 0: case 1 or case 3.
    void neighbourhoodTriangle(SCollisionTriangle& out, int a, int b, int which) const;
    // kTriangleCount triangles in world space: cell k = 3b + a gives entries 2k (which 1) and
    // 2k + 1 (which 0); entries 8 and 9 are the query's own cell.
    void neighbourhoodTriangles(SCollisionTriangle* out) const;

    std::uint32_t word(int a, int b) const { return neighbourhood[b * 4 + a]; }
    // (a * cellSize, world height of N(a, b), b * cellSize, 0).
    Vector4 vertex(int a, int b) const;
};

}  // namespace mgfx
