// The height field's local queries: the neighbourhood record and the data object's queries
// built on it.
#include "gfx/collision/heightfield/height_field_query.h"

#include <cmath>

#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/shape/collision_shape.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace height_field_query_detail {

// The w of the result is forced to 0, so a plane passed in place of a normal does not carry its
// distance term into the sum.
Vector4 hfqAdd(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, 0.0f};
}

float hfqDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Divides by the length, so v must not be the zero vector. The tangents built in vertexNormal meet
// this through their cellSize component.
Vector4 hfqUnit(const Vector4& v) {
    const float length = std::sqrt(hfqDot3(v, v));
    return {v.x / length, v.y / length, v.z / length, 0.0f};
}

// The neighbourhood samples (a, b) of each triangle case, in vertex order.
constexpr int kHfqCaseCorners[4][3][2] = {{{1, 1}, {1, 2}, {2, 1}},
                                          {{2, 2}, {2, 1}, {1, 2}},
                                          {{1, 2}, {2, 2}, {1, 1}},
                                          {{2, 1}, {1, 1}, {2, 2}}};

// Takes a long long because the caller adds its step of -1 to 2 to the cell index in that type,
// where the sum cannot overflow an int. The upper bound last is inclusive.
int hfqClamp(long long value, int last) {
    if (value < 0) return 0;
    if (value > last) return last;
    return static_cast<int>(value);
}

}  // namespace height_field_query_detail

namespace hfq = height_field_query_detail;

void SHeightFieldQuery::loadNeighbourhood(int cellCol, int cellRow) {
    // A row of n cells has n + 1 samples, so the cell count is also the last sample index. With 3
    // cells and cellCol 2, dx = 2 asks for sample 4 and gets 3, so neighbourhood columns 2 and 3
    // hold the same words.
    const int lastI = data->cellsX();
    const int lastJ = data->cellsZ();
    for (int dz = -1; dz <= 2; ++dz) {
        const int j = hfq::hfqClamp(static_cast<long long>(cellRow) + dz, lastJ);
        for (int dx = -1; dx <= 2; ++dx) {
            const int i = hfq::hfqClamp(static_cast<long long>(cellCol) + dx, lastI);
            neighbourhood[(dz + 1) * 4 + (dx + 1)] =
                data->sample(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j));
        }
    }
}

Vector4 SHeightFieldQuery::vertex(int a, int b) const {
    // A sample word packs the height in its upper 24 bits and the cell's diagonal flag in its low
    // byte, so the shift must come before scaling.
    const float h = static_cast<float>(word(a, b) >> 8) * data->heightScale() + data->minHeight() -
                    data->offsetY();
    return {static_cast<float>(a) * cellSize, h, static_cast<float>(b) * cellSize, 0.0f};
}

// The order matters: cellSize feeds the fmod calls and vertex(), and the neighbourhood must be
// loaded before word() or vertex() is used. The other queries read what is left here.
void SHeightFieldQuery::setup(float worldX, float worldZ) {
    const float gx = worldX + data->offsetX();
    const float gz = worldZ + data->offsetZ();
    cellSize = data->cellSize();
    const SHeightFieldCell cell = data->cellAt(gx, gz);
    col = static_cast<int>(cell.column);
    row = static_cast<int>(cell.row);
    loadNeighbourhood(col, row);
    flag = static_cast<int>(word(1, 1) & 0xFFu);

    // fmod keeps the sign of its first operand, so a position before the grid gives a negative
    // value: gx -7 with cell size 2 gives fx -1, while the cell column is clamped to 0.
    fx = static_cast<float>(std::fmod(static_cast<double>(gx), static_cast<double>(cellSize)));
    fz = static_cast<float>(std::fmod(static_cast<double>(gz), static_cast<double>(cellSize)));
    // On the grid's far edge the last cell is measured from its near side: the position is on
    // its far side. fx and fz keep that, so the corner and edge tests see the true side too.
    if (fx == 0.0f && static_cast<float>(col) * cellSize < gx) fx = cellSize;
    // With 2 rows of size 2 and gz 4, fmod gives 0 and row is 1; row 1 starts at 2, which is less
    // than 4, so fz becomes 2. At gz 2 the same row starts exactly there and fz stays 0.
    if (fz == 0.0f && static_cast<float>(row) * cellSize < gz) fz = cellSize;
    u = fx;
    w = fz;
    // Neighbourhood column 0 lies one cell before the query's own cell, hence the extra cellSize.
    // This must run before u and w are mirrored below, since it needs distances from the cell's
    // near sides.
    originX = worldX - (u + cellSize);
    originZ = worldZ - (w + cellSize);

    // Flag 0 splits the cell along u + w = cellSize, a set flag along u = w. Positions exactly on
    // the split go to case 1 or case 2.
    if (flag == 0) {
        if (u + w < cellSize) {
            triangleCase = 0;
        } else {
            // The first vertex of case 1 is the far corner (2, 2), so both coordinates are
            // mirrored. With cell size 2, fx 1.5 and fz 1 become u 0.5 and w 1.
            triangleCase = 1;
            u = cellSize - u;
            w = cellSize - w;
        }
    } else if (u <= w) {
        // Case 2 starts at (1, 2) and case 3 at (2, 1), so each mirrors one coordinate. After
        // this, u + w is at most cellSize inside the cell in all four cases, which normal() relies
        // on to detect the diagonal.
        triangleCase = 2;
        w = cellSize - w;
    } else {
        triangleCase = 3;
        u = cellSize - u;
    }
    const int(&corners)[3][2] = hfq::kHfqCaseCorners[triangleCase];
    for (int k = 0; k < 3; ++k) {
        const Vector4 v = vertex(corners[k][0], corners[k][1]);
        triangle[k] = Vector4{v.x + originX, v.y, v.z + originZ, 0.0f};
    }
}

float SHeightFieldQuery::height() const {
    const float y0 = triangle[0].y;
    const float y1 = triangle[1].y;
    const float y2 = triangle[2].y;
    const float inverse = 1.0f / cellSize;
    // Interpolates from the first vertex along the two legs. The corner table puts the second
    // vertex along z from the first when the flag is 0 and along x when it is set, so u and w swap
    // roles. With cell size 2, flag 0, u 0.5 and w 1, the result is y0 + 0.5 (y1 - y0) + 0.25 (y2
    // - y0).
    if (flag == 0) return y0 + w * inverse * (y1 - y0) + u * inverse * (y2 - y0);
    return y0 + u * inverse * (y1 - y0) + w * inverse * (y2 - y0);
}

void SHeightFieldQuery::normal(Vector4& out) const {
    const float border = 0.05f * cellSize;
    const float far = cellSize - border;
    Vector4 n{0.0f, 0.0f, 0.0f, 0.0f};
    // Corners are tested first, on the unmirrored fx and fz, because a position there also lies in
    // an edge or diagonal band. The later tests use u and w, so one comparison covers both the
    // near and the far edge.
    if (fx < border && fz < border) {
        vertexNormal(n, 1, 1);
    } else if (fx < border && fz > far) {
        vertexNormal(n, 1, 2);
    } else if (fx > far && fz < border) {
        vertexNormal(n, 2, 1);
    } else if (fx > far && fz > far) {
        vertexNormal(n, 2, 2);
    } else if (u + w > far) {
        diagonalNormal(n);
    } else if (u < border) {
        xEdgeNormal(n);
    } else if (w < border) {
        zEdgeNormal(n);
    } else {
        n = planeFromPoints(triangle[0], triangle[1], triangle[2]);
    }
    // Needed for every branch: the cross product from vertexNormal is not of unit length, and
    // planeFromPoints leaves a distance in w that this clears.
    out = hfq::hfqUnit(n);
}

// Builds one tangent along x and one along z from the slopes on both sides of the sample. It reads
// a - 1 to a + 1 and b - 1 to b + 1, so a and b must be 1 or 2. The result is not normalised.
void SHeightFieldQuery::vertexNormal(Vector4& out, int a, int b) const {
    const float h = vertex(a, b).y;
    const Vector4 left = hfq::hfqUnit({cellSize, h - vertex(a - 1, b).y, 0.0f, 0.0f});
    const Vector4 right = hfq::hfqUnit({cellSize, vertex(a + 1, b).y - h, 0.0f, 0.0f});
    // A ridge or a valley keeps its tangent flat.
    const Vector4 tx = left.y * right.y >= 0.0f ? hfq::hfqUnit(hfq::hfqAdd(left, right))
                                                : Vector4{1.0f, 0.0f, 0.0f, 0.0f};
    const Vector4 nearSide = hfq::hfqUnit({0.0f, h - vertex(a, b - 1).y, cellSize, 0.0f});
    const Vector4 farSide = hfq::hfqUnit({0.0f, vertex(a, b + 1).y - h, cellSize, 0.0f});
    const Vector4 tz = nearSide.y * farSide.y >= 0.0f ? hfq::hfqUnit(hfq::hfqAdd(nearSide, farSide))
                                                      : Vector4{0.0f, 0.0f, 1.0f, 0.0f};
    // This operand order makes the normal point up: for level ground, (0, 0, 1) x (1, 0, 0) is (0,
    // 1, 0).
    out = cross(tz, tx);
}

// Works in neighbourhood space without the world origin, because a shift common to both points
// cancels in the difference.
void SHeightFieldQuery::edgeDirection(Vector4& out, int a0, int b0, int a1, int b1) const {
    const Vector4 p0 = vertex(a0, b0);
    const Vector4 p1 = vertex(a1, b1);
    out = hfq::hfqUnit({p1.x - p0.x, p1.y - p0.y, p1.z - p0.z, 0.0f});
}

void SHeightFieldQuery::blendEdgeNormal(Vector4& out, const Vector4& na, const Vector4& nb,
                                        const Vector4& d, const Vector4& e) {
    // The comparison is strict, so when one face is level along d the product is 0 and the two
    // normals are averaged.
    if (hfq::hfqDot3(nb, d) * hfq::hfqDot3(na, d) < 0.0f) {
        out = cross(d, e);
        return;
    }
    out = hfq::hfqUnit(hfq::hfqAdd(na, nb));
}

// Uses both triangles of the query's own cell rather than the one under the position, so the
// result is the same on either side of the diagonal.
void SHeightFieldQuery::diagonalNormal(Vector4& out) const {
    SCollisionTriangle t1;
    SCollisionTriangle t0;
    neighbourhoodTriangle(t1, 1, 1, 1);
    neighbourhoodTriangle(t0, 1, 1, 0);
    Vector4 e;
    Vector4 d;
    // In both branches d and e are ordered so that d x e has a positive y; reversing one of them
    // alone would turn a crease normal downwards.
    if (flag == 0) {
        d = Vector4{kDiagonalComponent, 0.0f, kDiagonalComponent, 0.0f};
        edgeDirection(e, 1, 2, 2, 1);
    } else {
        d = Vector4{-kDiagonalComponent, 0.0f, kDiagonalComponent, 0.0f};
        edgeDirection(e, 1, 1, 2, 2);
    }
    blendEdgeNormal(out, t1.plane, t0.plane, d, e);
}

void SHeightFieldQuery::xEdgeNormal(Vector4& out) const {
    const Vector4 na = planeFromPoints(triangle[0], triangle[1], triangle[2]);
    Vector4 e;
    SCollisionTriangle neighbour;
    // Cases 1 and 3 measure u from the far x side, so a small u means the neighbour is the next
    // column. The which value is fixed because, for either flag, triangle 1 owns a cell's near x
    // edge and triangle 0 its far one.
    if (triangleCase == 1 || triangleCase == 3) {
        edgeDirection(e, 2, 1, 2, 2);
        neighbourhoodTriangle(neighbour, 2, 1, 1);
    } else {
        edgeDirection(e, 1, 1, 1, 2);
        neighbourhoodTriangle(neighbour, 0, 1, 0);
    }
    blendEdgeNormal(out, na, neighbour.plane, Vector4{-1.0f, 0.0f, 0.0f, 0.0f}, e);
}

void SHeightFieldQuery::zEdgeNormal(Vector4& out) const {
    const Vector4 na = planeFromPoints(triangle[0], triangle[1], triangle[2]);
    Vector4 e;
    SCollisionTriangle neighbour;
    // Cases 1 and 2 measure w from the cell's far z side.
    if (triangleCase == 1 || triangleCase == 2) {
        edgeDirection(e, 1, 2, 2, 2);
        // The next cell's triangle on its near z edge.
        neighbourhoodTriangle(neighbour, 1, 2, (word(1, 2) & 0xFFu) == 0 ? 1 : 0);
    } else {
        edgeDirection(e, 1, 1, 2, 1);
        // The previous cell's triangle on its far z edge.
        neighbourhoodTriangle(neighbour, 1, 0, (word(1, 0) & 0xFFu) != 0 ? 1 : 0);
    }
    blendEdgeNormal(out, na, neighbour.plane, Vector4{0.0f, 0.0f, 1.0f, 0.0f}, e);
}

void SHeightFieldQuery::neighbourhoodTriangle(SCollisionTriangle& out, int a, int b,
                                              int which) const {
    // The split comes from the flag of cell (a, b) itself, not from the query's flag. Both a and b
    // must be at most 2, as the corners reach a + 1 and b + 1.
    const bool flagged = (word(a, b) & 0xFFu) != 0;
    if (flagged) {
        if (which != 0) {
            out.setFromPoints(vertex(a, b + 1), vertex(a + 1, b + 1), vertex(a, b));
        } else {
            out.setFromPoints(vertex(a + 1, b), vertex(a, b), vertex(a + 1, b + 1));
        }
    } else if (which != 0) {
        out.setFromPoints(vertex(a, b), vertex(a, b + 1), vertex(a + 1, b));
    } else {
        out.setFromPoints(vertex(a + 1, b + 1), vertex(a + 1, b), vertex(a, b + 1));
    }
}

void SHeightFieldQuery::neighbourhoodTriangles(SCollisionTriangle* out) const {
    const Vector4 shift{originX, 0.0f, originZ, 0.0f};
    for (int b = 0; b < 3; ++b) {
        for (int a = 0; a < 3; ++a) {
            SCollisionTriangle* pair = out + 2 * (3 * b + a);
            neighbourhoodTriangle(pair[0], a, b, 1);
            neighbourhoodTriangle(pair[1], a, b, 0);
        }
    }
    // Planes are recomputed after the move because their distance term depends on position. Cells
    // beyond the grid border keep their full size here: x and z follow a and b, and just the
    // heights repeat.
    for (int k = 0; k < kTriangleCount; ++k) {
        for (Vector4& v : out[k].vertices) v = hfq::hfqAdd(v, shift);
        out[k].computePlane();
    }
}

void CCollisionHeightFieldData::triangleAt(SCollisionTriangle& out, float worldX,
                                           float worldZ) const {
    SHeightFieldQuery query;
    query.data = this;
    query.setup(worldX, worldZ);
    out.setFromPoints(query.triangle[0], query.triangle[1], query.triangle[2]);
}

float CCollisionHeightFieldData::triangleAndHeightAt(SCollisionTriangle& out, float worldX,
                                                     float worldZ) const {
    // One setup serves both results, so the triangle and the height belong to the same cell and
    // the same choice at a diagonal.
    SHeightFieldQuery query;
    query.data = this;
    query.setup(worldX, worldZ);
    out.setFromPoints(query.triangle[0], query.triangle[1], query.triangle[2]);
    return query.height();
}

void CCollisionHeightFieldData::trianglesAround(SCollisionTriangle* out, float worldX,
                                                float worldZ) const {
    SHeightFieldQuery query;
    query.data = this;
    query.setup(worldX, worldZ);
    query.neighbourhoodTriangles(out);
}

void CCollisionHeightFieldData::normalAt(Vector4& out, float worldX, float worldZ) const {
    SHeightFieldQuery query;
    query.data = this;
    query.setup(worldX, worldZ);
    query.normal(out);
}

float CCollisionHeightFieldData::normalAndHeightAt(Vector4& out, float worldX, float worldZ) const {
    SHeightFieldQuery query;
    query.data = this;
    query.setup(worldX, worldZ);
    query.normal(out);
    return query.height();
}

void CCollisionHeightFieldData::surfaceInfoAt(SHeightFieldSurfaceInfo& info) const {
    SHeightFieldQuery query;
    query.data = this;
    // The caller's x and z are read and left unchanged. Off the grid, the cell fields below
    // describe the clamped border cell.
    query.setup(info.x, info.z);
    query.normal(info.normal);
    info.height = query.height();
    // Numbers cells row by row: with 3 cells per row, row 1 and column 2 give 5.
    info.cellId = static_cast<int>(cellsX()) * query.row + query.col;
    info.triangleCase = query.triangleCase;
    info.flag = query.flag;
}

}  // namespace mgfx
