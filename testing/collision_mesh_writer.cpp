// Writes "OC9V" collision files and "HVB_" triangle-mesh blocks with their bounding-box trees.
#include "testing/collision_mesh_writer.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "testing/byte_writer.h"
#include "testing/package_writer.h"

namespace z64test {
namespace {

using MeshVec3 = std::array<float, 3>;

// The blocks built here start at offset 0 of their own buffer, so padding the size aligns the next
// part relative to the block and not to the file around it.
void collisionPad16(std::vector<std::uint8_t>& out) {
    while (out.size() % 16 != 0) out.push_back(0);
}

// Patches a field in place, lowest byte first. The four bytes must exist already, so headers are
// laid down as zeros and completed when the offsets are known.
void collisionPutWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void collisionPutHeaderTag(std::vector<std::uint8_t>& block) {
    block[0] = 'H';
    block[1] = 'V';
    block[2] = 'B';
    block[3] = '_';
}

// A node as the writer builds it, before its bytes.
struct MeshWriterNode {
    MeshVec3 upper{0, 0, 0};
    MeshVec3 lower{0, 0, 0};
    // Zero marks a leaf. The damage steps rely on this to find leaves.
    std::uint32_t childCount = 0;
    // Counted from this node's own index and not from the start of the nodes: node 1 with value 2
    // has its first child at node 3.
    std::int32_t firstChild = 0;
    std::uint32_t triangleCount = 0;
    // Index into the output order of the triangles, not into the source's list.
    std::int32_t firstTriangle = 0;
    // Used while building and not written to the block; -1 for the root.
    std::int32_t parent = -1;
    std::vector<std::uint32_t> triangles;  // source triangle numbers, while building
};

// Box over the vertices of the given triangles (all zero for none).
void meshWriterBounds(const CollisionMeshSource& mesh, const std::vector<std::uint32_t>& list,
                      MeshWriterNode& node) {
    // The first vertex sets the box instead of being compared with it. Otherwise the initial zeros
    // would pull the origin into every box.
    bool first = true;
    for (std::uint32_t t : list) {
        for (std::uint16_t index : mesh.triangles[t]) {
            // An index past the vertices is skipped, so a source with a bad index can still be
            // written.
            if (index >= mesh.vertices.size()) continue;
            const MeshVec3& v = mesh.vertices[index];
            for (int k = 0; k < 3; ++k) {
                node.lower[k] = first ? v[k] : std::min(node.lower[k], v[k]);
                node.upper[k] = first ? v[k] : std::max(node.upper[k], v[k]);
            }
            first = false;
        }
    }
}

// The sum of thirds of the corners. A corner with an index past the vertices adds nothing, which
// shifts the result but keeps the read in range.
MeshVec3 meshWriterCentroid(const CollisionMeshSource& mesh, std::uint32_t t) {
    MeshVec3 c{0, 0, 0};
    for (std::uint16_t index : mesh.triangles[t]) {
        if (index >= mesh.vertices.size()) continue;
        for (int k = 0; k < 3; ++k) c[k] += mesh.vertices[index][k] / 3.0f;
    }
    return c;
}

// Sorts the list along the longest axis of its centroids (ties keep the source order) and
// cuts it into runs of near-equal size.
std::vector<std::vector<std::uint32_t>> meshWriterSplit(const CollisionMeshSource& mesh,
                                                        std::vector<std::uint32_t> list,
                                                        std::uint32_t runs) {
    MeshVec3 lo{0, 0, 0}, hi{0, 0, 0};
    for (std::size_t i = 0; i < list.size(); ++i) {
        const MeshVec3 c = meshWriterCentroid(mesh, list[i]);
        for (int k = 0; k < 3; ++k) {
            lo[k] = i == 0 ? c[k] : std::min(lo[k], c[k]);
            hi[k] = i == 0 ? c[k] : std::max(hi[k], c[k]);
        }
    }
    // A strict comparison, so that equal extents keep the lower axis and the same source gives the
    // same tree.
    int axis = 0;
    for (int k = 1; k < 3; ++k) {
        if (hi[k] - lo[k] > hi[axis] - lo[axis]) axis = k;
    }
    std::stable_sort(list.begin(), list.end(), [&](std::uint32_t a, std::uint32_t b) {
        return meshWriterCentroid(mesh, a)[axis] < meshWriterCentroid(mesh, b)[axis];
    });
    std::vector<std::vector<std::uint32_t>> out(runs);
    const std::size_t n = list.size();
    for (std::uint32_t r = 0; r < runs; ++r) {
        // Neighbouring runs share their cut point, so no triangle is lost or doubled. Ten
        // triangles in four runs are cut at 0, 2, 5, 7 and 10, which gives sizes 2, 3, 2 and 3.
        out[r].assign(list.begin() + static_cast<std::ptrdiff_t>(r * n / runs),
                      list.begin() + static_cast<std::ptrdiff_t>((r + 1) * n / runs));
    }
    return out;
}

// Breadth first, so that every node's children are consecutive and after it; a leaf's
// triangles take the next entries of the output order.
std::vector<MeshWriterNode> meshWriterTree(const CollisionMeshSource& mesh,
                                           const CollisionMeshBlockOptions& options,
                                           std::vector<std::uint32_t>& order) {
    // A leaf size of zero is raised to one. Otherwise a single triangle would not fit into a leaf
    // and, with two or more children allowed, would be handed down without end.
    const std::uint32_t leafSize = std::max<std::uint32_t>(options.leafSize, 1);
    const std::uint32_t children = std::clamp<std::uint32_t>(options.children, 1, 8);
    std::vector<MeshWriterNode> nodes(1);
    nodes[0].triangles.resize(mesh.triangles.size());
    std::iota(nodes[0].triangles.begin(), nodes[0].triangles.end(), 0u);
    // The vector is the queue as well: the loop reads its size anew on each turn and reaches the
    // children appended below. It ends when the last node appends none, so the last node is a
    // leaf.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // The list is moved out, and nodes are reached by index, because the push_back below can
        // move the whole vector and would break a reference held to this node.
        std::vector<std::uint32_t> list = std::move(nodes[i].triangles);
        nodes[i].triangles.clear();
        // The box is taken from the whole list before the split, so a parent's box encloses those
        // of its children.
        meshWriterBounds(mesh, list, nodes[i]);
        // The root is split even when its triangles would fit into one leaf, because the nine
        // children need a parent.
        const bool forced = i == 0 && options.nineChildren;
        // A single-child split holds all its parent's triangles: that child is a leaf.
        const bool underSingle = children == 1 && nodes[i].parent >= 0 &&
                                 nodes[static_cast<std::size_t>(nodes[i].parent)].childCount == 1;
        // Without the single-child case, a list longer than leafSize would be passed on unchanged
        // for ever when children is 1. Such a leaf may therefore hold more than leafSize
        // triangles.
        if ((list.size() <= leafSize && !forced) || underSingle) {
            nodes[i].triangleCount = static_cast<std::uint32_t>(list.size());
            // Taken before the insert, so it is the place of the leaf's first triangle. The leaf's
            // triangles then follow without gaps.
            nodes[i].firstTriangle = static_cast<std::int32_t>(order.size());
            order.insert(order.end(), list.begin(), list.end());
            continue;
        }
        // No more runs than triangles, so that none is empty, but at least one for the forced root
        // of a mesh without triangles.
        const auto runs = static_cast<std::uint32_t>(
            std::max<std::size_t>(1, std::min<std::size_t>(children, list.size())));
        std::vector<std::vector<std::uint32_t>> parts = meshWriterSplit(mesh, list, runs);
        if (forced) parts.resize(9);  // empty leaves up to a ninth child
        nodes[i].childCount = static_cast<std::uint32_t>(parts.size());
        // Must be read before the children are pushed, as they start at the present end. The root
        // has 1; node 1 in a vector of three nodes has 3 - 1 = 2.
        nodes[i].firstChild = static_cast<std::int32_t>(nodes.size() - i);
        for (auto& part : parts) {
            MeshWriterNode child;
            child.parent = static_cast<std::int32_t>(i);
            child.triangles = std::move(part);
            nodes.push_back(std::move(child));
        }
    }
    return nodes;
}

// Unit normal of (v1 - v0) x (v2 - v0) and d = -n . v0; zero for collinear points.
std::array<float, 4> meshWriterPlane(const MeshVec3& v0, const MeshVec3& v1, const MeshVec3& v2) {
    const MeshVec3 a{v1[0] - v0[0], v1[1] - v0[1], v1[2] - v0[2]};
    const MeshVec3 b{v2[0] - v0[0], v2[1] - v0[1], v2[2] - v0[2]};
    const MeshVec3 n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                     a[0] * b[1] - a[1] * b[0]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Written as a negation so that a length that is not a number also ends here, before the
    // division.
    if (!(length > 0.0f)) return {0, 0, 0, 0};
    const MeshVec3 u{n[0] / length, n[1] / length, n[2] / length};
    // With this d, the sum of normal times point plus d is zero for points on the plane and
    // positive on the side the normal points to.
    return {u[0], u[1], u[2], -(u[0] * v0[0] + u[1] * v0[1] + u[2] * v0[2])};
}

// Makes a leaf with a lower index than the last node name the last node as well.
void meshWriterShareChild(std::vector<MeshWriterNode>& nodes) {
    // Needs the root, the last node and one more between them that can take a second link to the
    // last.
    if (nodes.size() < 3) return;
    const std::size_t last = nodes.size() - 1;
    // Walks down from the node before the last and stops above the root. If it meets no leaf, the
    // tree stays as it was.
    for (std::size_t p = last - 1; p >= 1; --p) {
        if (nodes[p].childCount == 0 && static_cast<std::int32_t>(p) != nodes[last].parent) {
            nodes[p].childCount = 1;
            // With three nodes, the leaf at 1 gets the offset 1 and names node 2, which the root
            // names too. The leaf keeps its triangle range beside the new child.
            nodes[p].firstChild = static_cast<std::int32_t>(last - p);
            return;
        }
    }
}

}  // namespace

// The plain counterpart of collisionMeshBlock: one leaf holds all triangles in source order,
// without planes, and the block is wrapped in a file header. An empty mesh gives a zero box and
// zero counts.
std::vector<std::uint8_t> collisionMeshFile(const CollisionMeshSource& mesh) {
    std::array<float, 3> lower{0, 0, 0}, upper{0, 0, 0};
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            lower[k] = i == 0 ? mesh.vertices[i][k] : std::min(lower[k], mesh.vertices[i][k]);
            upper[k] = i == 0 ? mesh.vertices[i][k] : std::max(upper[k], mesh.vertices[i][k]);
        }
    }
    std::vector<std::uint8_t> block;
    // Offsets in this header count from the block's start. The plane offset at 40 stays zero, as
    // no planes are written.
    block.resize(48, 0);
    collisionPutHeaderTag(block);
    collisionPutWord(block, 4, 50);
    // One leaf node.
    collisionPutWord(block, 20, static_cast<std::uint32_t>(block.size()));
    // Upper corner before lower corner, each filled up to 16 bytes. With the four words after them
    // a node takes 48 bytes, so the triangles start at 96.
    for (int k = 0; k < 3; ++k) appendFloat(block, upper[k]);
    appendFloat(block, 0.0f);
    for (int k = 0; k < 3; ++k) appendFloat(block, lower[k]);
    appendFloat(block, 0.0f);
    // Child count, first child, triangle count and first triangle, in the order in which
    // collisionMeshBlock writes them.
    appendWord(block, 0);
    appendWord(block, 0);
    appendWord(block, static_cast<std::uint32_t>(mesh.triangles.size()));
    appendWord(block, 0);
    collisionPutWord(block, 24, static_cast<std::uint32_t>(mesh.triangles.size()));
    collisionPutWord(block, 28, static_cast<std::uint32_t>(block.size()));
    for (const auto& triangle : mesh.triangles) {
        for (std::uint16_t index : triangle) appendHalf(block, index);
    }
    // Two triangles end at 96 + 12 = 108, so the vertices start at 112.
    collisionPad16(block);
    collisionPutWord(block, 36, static_cast<std::uint32_t>(block.size()));
    for (const auto& v : mesh.vertices) {
        for (float value : v) appendFloat(block, value);
        appendFloat(block, 0.0f);
    }
    // The length is set once the vertices are in, because it covers the whole block.
    collisionPutWord(block, 12, static_cast<std::uint32_t>(block.size()));

    std::vector<std::uint8_t> file = {'O', 'C', '9', 'V'};
    appendWord(file, 50);
    file.push_back(0);  // reserved
    file.push_back(0);  // extra header bytes
    file.push_back(1);  // entry count
    file.push_back(1);  // one mesh block
    // The length counts the 16 bytes of this header too: a block of 176 bytes gives 192.
    appendWord(file, static_cast<std::uint32_t>(16 + block.size()));
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

namespace {

void collisionPutVector(std::vector<std::uint8_t>& out, const CollisionVec3& v) {
    for (float value : v) appendFloat(out, value);
    appendFloat(out, 0.0f);
}

// Cylinders and capsules share this 40-byte record: two padded vectors, then the half size and the
// radius. Only the type byte tells them apart.
CollisionFileEntry collisionRoundEntry(std::int8_t type, const CollisionVec3& centre,
                                       const CollisionVec3& axis, float half, float radius) {
    CollisionFileEntry entry{type, {}};
    collisionPutVector(entry.bytes, centre);
    collisionPutVector(entry.bytes, axis);
    appendFloat(entry.bytes, half);
    appendFloat(entry.bytes, radius);
    return entry;
}

// Header, extra header, body, trailing bytes; then the damage.
std::vector<std::uint8_t> collisionFileAround(std::uint8_t count, std::uint8_t kind,
                                              const std::vector<std::uint8_t>& body,
                                              const CollisionFileOptions& options) {
    std::vector<std::uint8_t> file = {'O', 'C', '9', 'V'};
    appendWord(file, 50);
    file.push_back(0);  // reserved
    // One byte holds the size, so up to 255 extra bytes can be stated truthfully.
    file.push_back(static_cast<std::uint8_t>(options.extraHeader.size()));
    file.push_back(count);
    file.push_back(kind);
    // A placeholder that keeps the header at 16 bytes until the total is known.
    appendWord(file, 0);
    file.insert(file.end(), options.extraHeader.begin(), options.extraHeader.end());
    file.insert(file.end(), body.begin(), body.end());
    file.insert(file.end(), options.trailing.begin(), options.trailing.end());
    // Extra header and trailing bytes are part of the total. A list with one sphere and neither of
    // them has 16 + 1 + 20 = 37 bytes.
    collisionPutWord(file, 12, static_cast<std::uint32_t>(file.size()));
    // The damage overwrites finished fields and moves no bytes, so the rest of the file still has
    // its true layout. The total length has to follow the regular one above, or it would be lost.
    if (options.tag) collisionPutWord(file, 0, *options.tag);
    if (options.version) collisionPutWord(file, 4, *options.version);
    if (options.extraLength) file[9] = *options.extraLength;
    if (options.entryCount) file[10] = *options.entryCount;
    if (options.contentKind) file[11] = *options.contentKind;
    if (options.totalLength) collisionPutWord(file, 12, *options.totalLength);
    return file;
}

}  // namespace

// Five padded vectors, 80 bytes: the centre, the three axes and the half extents. The axes are
// written as given and are not normalised.
CollisionFileEntry collisionBoxEntry(const CollisionVec3& centre,
                                     const std::array<CollisionVec3, 3>& axes,
                                     const CollisionVec3& halfExtents) {
    CollisionFileEntry entry{0, {}};
    collisionPutVector(entry.bytes, centre);
    for (const CollisionVec3& axis : axes) collisionPutVector(entry.bytes, axis);
    collisionPutVector(entry.bytes, halfExtents);
    return entry;
}

// The radius follows the padded centre directly, which makes 20 bytes without a fill at the end.
CollisionFileEntry collisionSphereEntry(const CollisionVec3& centre, float radius) {
    CollisionFileEntry entry{1, {}};
    collisionPutVector(entry.bytes, centre);
    appendFloat(entry.bytes, radius);
    return entry;
}

CollisionFileEntry collisionCylinderEntry(const CollisionVec3& centre, const CollisionVec3& axis,
                                          float halfHeight, float radius) {
    return collisionRoundEntry(2, centre, axis, halfHeight, radius);
}

CollisionFileEntry collisionCapsuleEntry(const CollisionVec3& centre, const CollisionVec3& axis,
                                         float halfLength, float radius) {
    return collisionRoundEntry(3, centre, axis, halfLength, radius);
}

// The entry has a type byte but no record, so the record of the next entry follows directly on the
// one before it.
CollisionFileEntry collisionUnknownEntry(std::int8_t type) { return CollisionFileEntry{type, {}}; }

std::vector<std::uint8_t> collisionListFile(const std::vector<CollisionFileEntry>& entries,
                                            const CollisionFileOptions& options) {
    std::vector<std::uint8_t> body;
    // All type bytes come first and then all records, in the same order. Both loops must run over
    // the entries alike, or types and records no longer match. A negative type keeps its bit
    // pattern: -1 becomes 255.
    for (const CollisionFileEntry& entry : entries)
        body.push_back(static_cast<std::uint8_t>(entry.type));
    for (const CollisionFileEntry& entry : entries)
        body.insert(body.end(), entry.bytes.begin(), entry.bytes.end());
    return collisionFileAround(static_cast<std::uint8_t>(entries.size()), 0, body, options);
}

// The block is copied unchanged, so damage made by collisionMeshBlock survives in the file. Its
// own damage comes from options.
std::vector<std::uint8_t> collisionBlockFile(std::uint8_t contentKind,
                                             const std::vector<std::uint8_t>& block,
                                             const CollisionFileOptions& options) {
    return collisionFileAround(1, contentKind, block, options);
}

std::vector<std::uint8_t> collisionFilePackage(
    const std::vector<std::vector<std::uint8_t>>& files) {
    std::vector<PackageEntry> entries;
    // The number in the name keeps the entries apart and shows the place in files: the first is
    // part0.oc9.
    for (std::size_t i = 0; i < files.size(); ++i)
        entries.push_back({"part" + std::to_string(i) + ".oc9", files[i]});
    return compressedPackage(entries);
}

std::vector<std::uint8_t> collisionMeshBlock(const CollisionMeshSource& mesh,
                                             const CollisionMeshBlockOptions& options) {
    std::vector<std::uint32_t> order;
    // The call also fills order, which the triangles below are taken from. The later damage to the
    // nodes leaves that order alone.
    std::vector<MeshWriterNode> nodes = meshWriterTree(mesh, options, order);

    // A lone root gets offset 0 and so names itself. In a larger tree node 1 gets -1 and names the
    // root, which makes a loop; a leaf there first gets a child count of one.
    if (options.childBeforeParent) {
        if (nodes.size() == 1) {
            nodes[0].childCount = 1;
            nodes[0].firstChild = 0;
        } else {
            nodes[1].childCount = std::max<std::uint32_t>(nodes[1].childCount, 1);
            nodes[1].firstChild = -1;
        }
    }
    if (options.sharedChild) meshWriterShareChild(nodes);
    // Leaves take their triangles in node order, so the last leaf's range ends at the last
    // triangle and one more runs past it. If the steps above left no leaf, nothing changes.
    if (options.leafRangePastTriangles) {
        for (std::size_t i = nodes.size(); i-- > 0;) {
            if (nodes[i].childCount == 0) {
                nodes[i].triangleCount += 1;
                break;
            }
        }
    }
    // The triangles are written in leaf order, because the nodes name ranges of that order. The
    // vertices stay in source order, so the indices need no change.
    std::vector<std::array<std::uint16_t, 3>> triangles;
    for (std::uint32_t t : order) triangles.push_back(mesh.triangles[t]);
    if (options.indexPastVertices && !triangles.empty()) {
        // The vertex count itself is the first index without a vertex.
        triangles.back()[2] = static_cast<std::uint16_t>(mesh.vertices.size());
    }

    // Header, nodes, triangles, planes, then the vertices at the block's end.
    std::vector<std::uint8_t> block(48, 0);
    collisionPutHeaderTag(block);
    collisionPutWord(block, 4, 50);
    collisionPutWord(block, 20, static_cast<std::uint32_t>(block.size()));
    for (const MeshWriterNode& node : nodes) {
        for (int k = 0; k < 3; ++k) appendFloat(block, node.upper[k]);
        appendFloat(block, 0.0f);
        for (int k = 0; k < 3; ++k) appendFloat(block, node.lower[k]);
        appendFloat(block, 0.0f);
        appendWord(block, node.childCount);
        // The cast keeps the bit pattern of a negative offset: -1 is written as 0xFFFFFFFF.
        appendWord(block, static_cast<std::uint32_t>(node.firstChild));
        appendWord(block, node.triangleCount);
        appendWord(block, static_cast<std::uint32_t>(node.firstTriangle));
    }
    collisionPutWord(block, 24, static_cast<std::uint32_t>(triangles.size()));
    collisionPutWord(block, 28, static_cast<std::uint32_t>(block.size()));
    for (const auto& triangle : triangles) {
        for (std::uint16_t index : triangle) appendHalf(block, index);
    }
    collisionPad16(block);
    if (options.planes) {
        // Set only when planes are written, so zero in this field means there are none.
        collisionPutWord(block, 40, static_cast<std::uint32_t>(block.size()));
        // Declared outside the lambda, which returns a reference to it. An index past the vertices
        // then takes the origin for its plane instead of reading out of range.
        const MeshVec3 none{0, 0, 0};
        const auto at = [&](std::uint16_t i) -> const MeshVec3& {
            return i < mesh.vertices.size() ? mesh.vertices[i] : none;
        };
        // One plane per triangle in the same order as the triangles, so both share one index. At
        // 16 bytes each they keep the vertices aligned.
        for (const auto& triangle : triangles) {
            for (float value : meshWriterPlane(at(triangle[0]), at(triangle[1]), at(triangle[2])))
                appendFloat(block, value);
        }
    }
    collisionPutWord(block, 36, static_cast<std::uint32_t>(block.size()));
    for (const auto& v : mesh.vertices) {
        for (float value : v) appendFloat(block, value);
        appendFloat(block, 0.0f);
    }
    collisionPutWord(block, 12, static_cast<std::uint32_t>(block.size()));

    // These replace header fields after the whole body is laid out, so a wrong offset does not
    // move the part it names.
    if (options.version) collisionPutWord(block, 4, *options.version);
    if (options.lengthField) collisionPutWord(block, 12, *options.lengthField);
    if (options.nodeOffset) collisionPutWord(block, 20, *options.nodeOffset);
    if (options.triangleCountField) collisionPutWord(block, 24, *options.triangleCountField);
    if (options.triangleOffset) collisionPutWord(block, 28, *options.triangleOffset);
    if (options.vertexOffset) collisionPutWord(block, 36, *options.vertexOffset);
    if (options.planeOffset) collisionPutWord(block, 40, *options.planeOffset);
    // Last, so that the length field still states the full size when the block is cut. A length
    // above the present size adds zeros.
    if (options.length) block.resize(*options.length, 0);
    return block;
}

// A flat square at y = 0 from -size to size, with (n + 1) * (n + 1) vertices and 2 * n * n
// triangles. Two cells at size 1 give a step of 1, 9 vertices and 8 triangles.
CollisionMeshSource collisionMeshFloor(std::uint32_t cells, float size) {
    CollisionMeshSource mesh;
    const std::uint32_t n = std::max<std::uint32_t>(cells, 1);
    const float step = 2.0f * size / static_cast<float>(n);
    for (std::uint32_t z = 0; z <= n; ++z) {
        for (std::uint32_t x = 0; x <= n; ++x) {
            mesh.vertices.push_back(
                {-size + step * static_cast<float>(x), 0.0f, -size + step * static_cast<float>(z)});
        }
    }
    const auto at = [n](std::uint32_t x, std::uint32_t z) {
        // Matches the push order above, with x running fastest. The 16-bit indices hold up to 255
        // cells a side, which is 65536 vertices.
        return static_cast<std::uint16_t>(z * (n + 1) + x);
    };
    for (std::uint32_t z = 0; z < n; ++z) {
        for (std::uint32_t x = 0; x < n; ++x) {
            // (x0, z0), (x0, z1), (x1, z0) turns to +y.
            mesh.triangles.push_back({at(x, z), at(x, z + 1), at(x + 1, z)});
            // The other half of the cell. It uses the shared diagonal in the opposite direction,
            // so it faces +y as well.
            mesh.triangles.push_back({at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)});
        }
    }
    return mesh;
}

CollisionMeshSource collisionMeshBoxRoom(float h) {
    CollisionMeshSource mesh;
    // Vertex i has x = +h when bit 0 is set, y with bit 1, z with bit 2.
    for (int i = 0; i < 8; ++i) {
        mesh.vertices.push_back({(i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h});
    }
    // Each face as a quad a, b, c, d whose (b - a) x (d - a) points into the room.
    const std::uint16_t faces[6][4] = {
        {0, 2, 6, 4},  // x = -h, normal +x
        {1, 5, 7, 3},  // x = +h, normal -x
        {0, 4, 5, 1},  // y = -h, normal +y
        {2, 3, 7, 6},  // y = +h, normal -y
        {0, 1, 3, 2},  // z = -h, normal +z
        {4, 6, 7, 5},  // z = +h, normal -z
    };
    // Each quad is cut along b to d. Both halves keep the quad's turning sense, so all twelve
    // triangles face into the room.
    for (const auto& f : faces) {
        mesh.triangles.push_back({f[0], f[1], f[3]});
        mesh.triangles.push_back({f[1], f[2], f[3]});
    }
    return mesh;
}

CollisionMeshSource collisionMeshTwoLevels() {
    // Two strips of 1 x 2 cells facing +y, one at y = 0 over x in [-3, -1], one at y = 1 over
    // x in [1, 3]: at leafSize 4 and two children the root splits them into two leaves.
    CollisionMeshSource mesh;
    for (int s = 0; s < 2; ++s) {
        const float x0 = s == 0 ? -3.0f : 1.0f;
        const float y = static_cast<float>(s);
        // The strips share no vertices: the second one starts at 6, and its indices are counted
        // from there.
        const auto base = static_cast<std::uint16_t>(mesh.vertices.size());
        for (int z = 0; z <= 2; ++z) {
            for (int x = 0; x <= 1; ++x) {
                mesh.vertices.push_back(
                    {x0 + 2.0f * static_cast<float>(x), y, -1.0f + static_cast<float>(z)});
            }
        }
        for (int z = 0; z < 2; ++z) {
            // a and a + 1 are the left and right corner of a row, and a + 2 and a + 3 those of the
            // next row.
            const auto a = static_cast<std::uint16_t>(base + 2 * z);
            mesh.triangles.push_back(
                {a, static_cast<std::uint16_t>(a + 2), static_cast<std::uint16_t>(a + 1)});
            mesh.triangles.push_back({static_cast<std::uint16_t>(a + 1),
                                      static_cast<std::uint16_t>(a + 2),
                                      static_cast<std::uint16_t>(a + 3)});
        }
    }
    return mesh;
}

namespace {

// Deterministic on every platform (the standard distributions are not).
struct MeshSoupRandom {
    std::uint64_t state;
    std::uint32_t next() {
        // The unsigned product wraps modulo 2 to the 64th, which is defined behaviour and part of
        // the sequence.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Returns the upper 31 bits, since the low bits of such a generator repeat after short
        // periods.
        return static_cast<std::uint32_t>(state >> 33);
    }
    // Uniform in [-1, 1].
    float signedUnit() {
        // The mask leaves 24 bits, as many as a float holds exactly, so the conversion does not
        // round.
        return static_cast<float>(next() & 0xFFFFFF) / static_cast<float>(0x7FFFFF) - 1.0f;
    }
};

MeshSoupRandom meshSoupRandom(std::uint32_t seed) {
    MeshSoupRandom random{0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(seed) << 7)};
    // The first four values are dropped, so that the seed's bits have spread through the state
    // before a value is used.
    for (int i = 0; i < 4; ++i) random.next();
    return random;
}

}  // namespace

CollisionMeshSource collisionMeshSoup(std::uint32_t seed, std::uint32_t triangles, float extent,
                                      float size) {
    MeshSoupRandom random = meshSoupRandom(seed);
    CollisionMeshSource mesh;
    // Three new vertices per triangle, so 21845 triangles use 65535 vertices and the indices still
    // fit into 16 bits.
    const std::uint32_t count = std::min<std::uint32_t>(triangles, 65535 / 3);
    // Rejected triangles are drawn again until the count is reached. The size must be above zero:
    // at zero every triangle is collinear, and a loop with a count above zero would not end.
    while (mesh.triangles.size() < count) {
        // A braced list is evaluated from left to right, so x, y and z take their draws in a fixed
        // order. Function arguments would not guarantee that.
        const MeshVec3 centre{extent * random.signedUnit(), extent * random.signedUnit(),
                              extent * random.signedUnit()};
        std::array<MeshVec3, 3> v{};
        for (MeshVec3& corner : v) {
            for (int k = 0; k < 3; ++k) corner[k] = centre[k] + size * random.signedUnit();
        }
        // Twice the area over the longest edge is the least height over an edge's line.
        const std::array<float, 4> plane = meshWriterPlane(v[0], v[1], v[2]);
        if (plane[0] == 0.0f && plane[1] == 0.0f && plane[2] == 0.0f) continue;
        const MeshVec3 a{v[1][0] - v[0][0], v[1][1] - v[0][1], v[1][2] - v[0][2]};
        const MeshVec3 b{v[2][0] - v[0][0], v[2][1] - v[0][1], v[2][2] - v[0][2]};
        const MeshVec3 n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                         a[0] * b[1] - a[1] * b[0]};
        const float twiceArea = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        float longest = 0.0f;
        for (int e = 0; e < 3; ++e) {
            const MeshVec3& p = v[e];
            const MeshVec3& q = v[(e + 1) % 3];
            const float dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
            longest = std::max(longest, std::sqrt(dx * dx + dy * dy + dz * dz));
        }
        // Rejects slivers: the least height must be at least an eighth of size, so 1 for size 8.
        // The negated form also rejects values that are not numbers.
        if (!(twiceArea >= longest * size / 8.0f)) continue;
        // Read before the corners are pushed, so it is the number of the first of the three.
        const auto base = static_cast<std::uint16_t>(mesh.vertices.size());
        for (const MeshVec3& corner : v) mesh.vertices.push_back(corner);
        mesh.triangles.push_back(
            {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2)});
    }
    return mesh;
}

CollisionMeshBlockOptions collisionMeshSoupOptions(std::uint32_t seed) {
    // The altered seed gives the options a sequence of their own, apart from the one
    // collisionMeshSoup draws for the same seed.
    MeshSoupRandom random = meshSoupRandom(seed ^ 0x5A5A5A5Au);
    CollisionMeshBlockOptions options;
    // One to eight children, a leaf size of 1 to 16, then planes by the lowest bit. The order of
    // the draws is part of what a seed means.
    options.children = 1 + random.next() % 8;
    options.leafSize = 1 + random.next() % 16;
    options.planes = (random.next() & 1) != 0;
    return options;
}

// The lower half of a sphere with its rim at y = 0 and its triangles facing inwards. There are 1 +
// bands * cells vertices, which must fit into 16-bit indices; 2 rings and 4 segments give 9
// vertices and 12 triangles.
CollisionMeshSource collisionMeshBowl(std::uint32_t rings, std::uint32_t segments, float radius) {
    CollisionMeshSource mesh;
    const std::uint32_t bands = std::max<std::uint32_t>(rings, 1);
    const std::uint32_t cells = std::max<std::uint32_t>(segments, 3);
    // The arc cosine of zero is a quarter turn.
    const double quarter = std::acos(0.0);
    mesh.vertices.push_back({0.0f, -radius, 0.0f});
    for (std::uint32_t i = 1; i <= bands; ++i) {
        const double theta = quarter * static_cast<double>(i) / static_cast<double>(bands);
        // The rim is set to exactly zero, because the cosine of the rounded quarter turn is not
        // quite zero.
        const double y = i == bands ? 0.0 : -static_cast<double>(radius) * std::cos(theta);
        const double rho = static_cast<double>(radius) * std::sin(theta);
        for (std::uint32_t j = 0; j < cells; ++j) {
            const double phi = 4.0 * quarter * static_cast<double>(j) / static_cast<double>(cells);
            mesh.vertices.push_back({static_cast<float>(rho * std::cos(phi)), static_cast<float>(y),
                                     static_cast<float>(rho * std::sin(phi))});
        }
    }
    // Ring i (1-based) starts at vertex 1 + (i - 1) * cells; the pole is ring 0.
    const auto at = [cells](std::uint32_t ring, std::uint32_t j) {
        // The remainder joins the last segment to the first, so the ring closes on shared vertices
        // without a seam.
        return static_cast<std::uint16_t>(ring == 0 ? 0 : 1 + (ring - 1) * cells + j % cells);
    };
    for (std::uint32_t j = 0; j < cells; ++j) {
        // The higher segment number comes first, which turns the normal upwards into the bowl.
        mesh.triangles.push_back({at(0, 0), at(1, j + 1), at(1, j)});
    }
    // Each further band joins two rings with two triangles per cell. With a single ring the loop
    // does not run and the fan around the pole is the whole bowl.
    for (std::uint32_t i = 1; i < bands; ++i) {
        for (std::uint32_t j = 0; j < cells; ++j) {
            mesh.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i + 1, j)});
            mesh.triangles.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1)});
        }
    }
    return mesh;
}

}  // namespace z64test
