// Writes "HLP_" convex hull blocks with complete octant lists, and the hull fixtures.
#include "testing/collision_hull_writer.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "testing/byte_writer.h"

namespace z64test {
namespace collision_hull_writer_detail {

using HullVec3 = std::array<float, 3>;

// Appends zeros up to the next multiple of 16 and leaves an aligned size alone: 152 becomes 160,
// and 160 stays.
void hullPad16(std::vector<std::uint8_t>& out) {
    while (out.size() % 16 != 0) out.push_back(0);
}

// Overwrites four bytes in place, lowest byte first, whatever the host's byte order. The buffer
// must already reach at + 4, since nothing is appended here.
void hullPutWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void hullPutHalf(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

HullVec3 hullSub(const HullVec3& a, const HullVec3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// Swaps the last two indices when the triangle's normal points towards the origin.
void hullOrientOutward(const CollisionHullSource& hull, std::array<std::uint16_t, 3>& t) {
    // The test holds only for a hull with the origin inside it, as the prism has. The reference is
    // to a vertex and not to t, so the later swap does not change it.
    const HullVec3& p0 = hull.vertices[t[0]];
    const HullVec3 e1 = hullSub(hull.vertices[t[1]], p0);
    const HullVec3 e2 = hullSub(hull.vertices[t[2]], p0);
    const HullVec3 n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                     e1[0] * e2[1] - e1[1] * e2[0]};
    // The dot product is the plane's distance from the origin times the normal's length. Below
    // zero the normal looks back at the origin, and exchanging two indices reverses it.
    if (n[0] * p0[0] + n[1] * p0[1] + n[2] * p0[2] < 0.0f) std::swap(t[1], t[2]);
}

}  // namespace collision_hull_writer_detail

namespace chw = collision_hull_writer_detail;

std::vector<std::uint8_t> collisionHullBlock(const CollisionHullSource& hull,
                                             const CollisionHullOptions& options) {
    const auto vertexCount = static_cast<std::uint32_t>(hull.vertices.size());
    const auto faceCount = static_cast<std::uint32_t>(hull.triangles.size());
    // The header starts as zeros and is filled in after the body, once the offsets are known.
    // Fields that are not written below, such as the word at 8, stay zero.
    std::vector<std::uint8_t> out(kCollisionHullHeaderSize, 0);

    const std::size_t faceOffset = out.size();
    for (std::size_t f = 0; f < hull.triangles.size(); ++f) {
        for (int k = 0; k < 3; ++k) {
            std::uint16_t index = hull.triangles[f][k];
            // The damaged index equals vertexCount, the first number without a vertex: 8 for the
            // cube.
            if (options.faceIndexPastVertices && f + 1 == hull.triangles.size() && k == 2)
                index = static_cast<std::uint16_t>(vertexCount);
            appendHalf(out, index);
        }
    }
    // A triangle takes 6 bytes, so the faces can end off a 16-byte offset. For the cube they end
    // at 80 + 72 = 152 and the vertices start at 160.
    chw::hullPad16(out);
    const std::size_t vertexOffset = out.size();
    for (const auto& v : hull.vertices) {
        for (float c : v) appendFloat(out, c);
        appendFloat(out, 0.0f);
    }
    // Zero stands for no lists. With lists it is their offset from the block's start, 160 + 8 * 16
    // = 288 for the cube.
    std::size_t vertexLists = 0;
    if (options.vertexLists) {
        vertexLists = out.size();
        for (int o = 0; o < 8; ++o) {
            for (std::uint32_t i = 0; i < vertexCount; ++i) {
                const bool past = options.vertexListPastVertices && o == 7 && i + 1 == vertexCount;
                appendHalf(out, static_cast<std::uint16_t>(past ? vertexCount : i));
            }
        }
    }
    // Zero stands for no table. It goes into the header as it is and also holds back the damaged
    // face entry further down.
    std::size_t faceTable = 0;
    if (options.faceLists) {
        chw::hullPad16(out);
        faceTable = out.size();
        for (int o = 0; o < 8; ++o) {
            // Face list offsets count from the table's start, and the first 32 bytes are the eight
            // entries themselves. With 12 faces, list 3 starts at 32 + 2 * 3 * 12 = 104.
            appendHalf(out, static_cast<std::uint16_t>(32 + 2 * o * faceCount));
            appendHalf(out, static_cast<std::uint16_t>(faceCount));
        }
        for (int o = 0; o < 8; ++o) {
            for (std::uint32_t f = 0; f < faceCount; ++f) {
                const bool past = options.faceListPastFaces && o == 7 && f + 1 == faceCount;
                appendHalf(out, static_cast<std::uint16_t>(past ? faceCount : f));
            }
        }
    }
    // The size is taken before options.length cuts or pads the block, so a cut block still states
    // its full size.
    const auto size = static_cast<std::uint32_t>(out.size());

    // From here on a value set in the options replaces the computed one in its header field. The
    // body keeps its real layout.
    chw::hullPutWord(out, 0, options.tag.value_or(0x5F504C48u));  // "HLP_"
    chw::hullPutWord(out, 4, options.version.value_or(51));
    chw::hullPutWord(out, 12, options.sizeField.value_or(size));
    chw::hullPutWord(out, 16, options.faceCountField.value_or(faceCount));
    chw::hullPutWord(out, 20, options.faceOffset.value_or(static_cast<std::uint32_t>(faceOffset)));
    chw::hullPutWord(out, 24, options.vertexCountField.value_or(vertexCount));
    chw::hullPutHalf(out, kCollisionHullVertexOffsetAt,
                     options.vertexOffset.value_or(static_cast<std::uint16_t>(vertexOffset)));
    chw::hullPutHalf(out, kCollisionHullFaceOctantOffsetAt,
                     options.faceOctantOffset.value_or(static_cast<std::uint16_t>(faceTable)));
    for (int o = 0; o < 8; ++o) {
        const std::size_t entry = kCollisionHullVertexOctantsAt + 4 * o;
        if (!options.vertexLists) continue;
        // Vertex list offsets count from the block's start, unlike those of the face lists. For
        // the cube, list 7 starts at 288 + 2 * 7 * 8 = 400.
        chw::hullPutHalf(out, entry, static_cast<std::uint16_t>(vertexLists + 2 * o * vertexCount));
        chw::hullPutHalf(out, entry + 2, static_cast<std::uint16_t>(vertexCount));
    }
    // This comes after the regular entries so that it replaces one of them. It also works without
    // vertex lists, because the entries are part of the header.
    if (const auto& e = options.vertexListEntry) {
        // The mask keeps the entry within the eight of the table for any octant number: 9 lands on
        // 1.
        const std::size_t entry = kCollisionHullVertexOctantsAt + 4 * (e->octant & 7);
        chw::hullPutHalf(out, entry, e->offset);
        chw::hullPutHalf(out, entry + 2, e->length);
    }
    // Without a face table there is no entry to replace, and an offset of zero would hit the
    // block's tag.
    if (const auto& e = options.faceListEntry; e && faceTable != 0) {
        const std::size_t entry = faceTable + 4 * (e->octant & 7);
        chw::hullPutHalf(out, entry, e->offset);
        chw::hullPutHalf(out, entry + 2, e->length);
    }
    std::uint32_t bits = 0;
    for (int k = 0; k < 3; ++k) {
        // Copying the bytes gives the float's bit pattern without reading it through a pointer of
        // another type.
        std::memcpy(&bits, &options.centre[k], 4);
        chw::hullPutWord(out, 64 + 4 * k, bits);
    }
    // The resize has to come last, because the fixed-offset writes above need the whole header in
    // place.
    if (options.length) out.resize(*options.length, 0);
    return out;
}

CollisionHullSource collisionHullCube() {
    CollisionHullSource cube;
    for (int i = 0; i < 8; ++i) {
        cube.vertices.push_back(
            {(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
    }
    // The index order sets the outward side. For (1, 3, 7) the edges are (0, 1, 0) and (0, 1, 1),
    // and their cross product is (1, 0, 0), which is +x.
    cube.triangles = {{0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}, {0, 1, 5}, {0, 5, 4},
                      {2, 6, 7}, {2, 7, 3}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};
    return cube;
}

// Needs at least three sides and a positive radius and halfHeight to enclose a volume. It gives 2
// * sides vertices and 4 * sides - 4 triangles: 12 and 20 for six sides.
CollisionHullSource collisionHullPrism(std::uint32_t sides, float radius, float halfHeight) {
    CollisionHullSource prism;
    const double turn = 6.283185307179586 / sides;
    // The bottom rim has to be pushed first, since at() finds a vertex as rim * sides + i.
    for (float y : {-halfHeight, halfHeight}) {
        for (std::uint32_t i = 0; i < sides; ++i) {
            prism.vertices.push_back({static_cast<float>(radius * std::cos(turn * i)), y,
                                      static_cast<float>(radius * std::sin(turn * i))});
        }
    }
    const auto at = [sides](std::uint32_t rim, std::uint32_t i) {
        // The remainder closes the ring: with six sides, at(1, 6) is vertex 6, the same as at(1,
        // 0).
        return static_cast<std::uint16_t>(rim * sides + i % sides);
    };
    for (std::uint32_t i = 0; i < sides; ++i) {
        prism.triangles.push_back({at(0, i), at(0, i + 1), at(1, i + 1)});
        prism.triangles.push_back({at(0, i), at(1, i + 1), at(1, i)});
    }
    for (std::uint32_t rim = 0; rim < 2; ++rim) {
        for (std::uint32_t i = 1; i + 1 < sides; ++i)
            prism.triangles.push_back({at(rim, 0), at(rim, i), at(rim, i + 1)});
    }
    // As built, the bottom cap faces outwards while the sides and the top cap face inwards. This
    // pass turns those, so the loops above need not care about winding.
    for (auto& t : prism.triangles) chw::hullOrientOutward(prism, t);
    return prism;
}

CollisionHullSource collisionHullFromPoints(const std::vector<std::array<float, 3>>& points) {
    CollisionHullSource hull;
    const std::size_t n = points.size();
    // The upper limit also guards the fixed arrays p and remap, which have 32 places.
    if (n < 4 || n > 32) return hull;
    // Plain doubles: the loops below run some 160,000 times for 32 points.
    double p[32][3];
    // The greatest absolute coordinate. The tolerances below scale with it, so the same shape at
    // another size gives the same faces.
    double extent = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) {
            p[i][k] = points[i][k];
            extent = std::fmax(extent, std::fabs(p[i][k]));
        }
    }
    std::vector<std::array<std::size_t, 3>> faces;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const double e1x = p[j][0] - p[i][0], e1y = p[j][1] - p[i][1], e1z = p[j][2] - p[i][2];
            for (std::size_t k = j + 1; k < n; ++k) {
                const double e2x = p[k][0] - p[i][0], e2y = p[k][1] - p[i][1],
                             e2z = p[k][2] - p[i][2];
                const double nx = e1y * e2z - e1z * e2y;
                const double ny = e1z * e2x - e1x * e2z;
                const double nz = e1x * e2y - e1y * e2x;
                const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
                if (length <= 1e-12 * extent * extent) continue;  // collinear
                // The normal is not made unit length, so side is a distance times length and the
                // slack carries the same factor. With extent 2, points within 2e-9 of the plane
                // count as on it.
                const double slack = 1e-9 * extent * length;
                const double offset = nx * p[i][0] + ny * p[i][1] + nz * p[i][2];
                bool above = false;
                bool below = false;
                for (std::size_t m = 0; m < n; ++m) {
                    if (m == i || m == j || m == k) continue;
                    const double side = nx * p[m][0] + ny * p[m][1] + nz * p[m][2] - offset;
                    above = above || side > slack;
                    below = below || side < -slack;
                    if (above && below) break;
                }
                // Points on both sides mean that the plane cuts through the hull, so the triangle
                // is no face of it.
                if (above && below) continue;
                // The vertices and triangles are filled in only after these loops, so the hull
                // returned here is still empty.
                if (!above && !below) return hull;  // every point on one plane
                // Wind the triangle so that the other points lie behind it.
                if (above)
                    faces.push_back({i, k, j});
                else
                    faces.push_back({i, j, k});
            }
        }
    }
    // First -1 marks an unused point and 0 a used one; then the used ones get their new numbers in
    // ascending order. If point 2 of five is inside, the map is 0, 1, -1, 2, 3.
    int remap[32];
    for (int& r : remap) r = -1;
    for (const auto& f : faces) {
        for (std::size_t v : f) remap[v] = 0;
    }
    for (std::size_t v = 0; v < n; ++v) {
        if (remap[v] < 0) continue;
        remap[v] = static_cast<int>(hull.vertices.size());
        hull.vertices.push_back(points[v]);
    }
    for (const auto& f : faces) {
        hull.triangles.push_back({static_cast<std::uint16_t>(remap[f[0]]),
                                  static_cast<std::uint16_t>(remap[f[1]]),
                                  static_cast<std::uint16_t>(remap[f[2]])});
    }
    return hull;
}

}  // namespace z64test
