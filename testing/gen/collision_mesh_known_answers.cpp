// Known-answer mesh blocks: a one-leaf mesh beside the collision tests, and the
// collision_mesh_block fuzz target's valid inputs with their payloads (the root box and each
// triangle with its vertices, read here from the written bytes) and a few damaged inputs.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "testing/collision_mesh_writer.h"
#include "testing/gen/collision_known_answers.h"
#include "testing/known_answer.h"

namespace z64test {
namespace collision_mesh_known_answers_io {

using MeshAnswerBytes = std::vector<std::uint8_t>;

// Writes mesh blocks and, for the valid ones, the text that decoding them should give. Unlike a
// list made from the source mesh, that text is read back from the finished block, so it follows
// whatever triangle order the block holds. Damaged blocks are saved without such a text. All files
// pass through this function, which creates missing folders, replaces an old file and returns the
// stream's state.
bool saveMeshFile(const std::filesystem::path& path, const MeshAnswerBytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    std::printf("%s: %zu bytes\n", path.string().c_str(), bytes.size());
    return static_cast<bool>(out);
}

// Assembles the word from its lowest byte up, whatever the host's byte order: 34 12 00 00 gives
// 0x1234. The caller must ensure that at + 3 lies inside the block, since nothing is checked here.
std::uint32_t meshAnswerWord(const MeshAnswerBytes& b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

float meshAnswerFloat(const MeshAnswerBytes& b, std::size_t at) {
    const std::uint32_t bits = meshAnswerWord(b, at);
    float value;
    // Copying the bits avoids reading an integer through a float pointer, which the language
    // doesn't allow.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void meshAnswerLine(MeshAnswerBytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back('\n');
}

// The lines the fuzz target decodes a block to, read from the block as written.
MeshAnswerBytes meshPayload(const MeshAnswerBytes& block) {
    MeshAnswerBytes out;
    // The word at 20 is the root node's offset from the start of the block. The node begins with
    // the box's maximum, and the minimum follows 16 bytes later; the fourth float of the first
    // group, at +12, is passed over.
    const std::size_t root = meshAnswerWord(block, 20);
    char line[160];
    std::snprintf(line, sizeof line, "root max %a %a %a min %a %a %a",
                  static_cast<double>(meshAnswerFloat(block, root)),
                  static_cast<double>(meshAnswerFloat(block, root + 4)),
                  static_cast<double>(meshAnswerFloat(block, root + 8)),
                  static_cast<double>(meshAnswerFloat(block, root + 16)),
                  static_cast<double>(meshAnswerFloat(block, root + 20)),
                  static_cast<double>(meshAnswerFloat(block, root + 24)));
    meshAnswerLine(out, line);
    // The header holds the triangle count at 24, the triangles' offset at 28 and the vertices'
    // offset at 36, again counted from the start of the block.
    const std::uint32_t count = meshAnswerWord(block, 24);
    const std::size_t triangles = meshAnswerWord(block, 28);
    const std::size_t vertices = meshAnswerWord(block, 36);
    meshAnswerLine(out, "triangles " + std::to_string(count));
    for (std::uint32_t t = 0; t < count; ++t) {
        std::uint32_t index[3];
        for (int k = 0; k < 3; ++k) {
            // A triangle is three 16-bit indices, 6 bytes without padding: corner 1 of triangle 2
            // lies at triangles + 12 + 2.
            const std::size_t at = triangles + 6 * t + 2 * static_cast<std::size_t>(k);
            index[k] = std::uint32_t{block[at]} | std::uint32_t{block[at + 1]} << 8;
        }
        meshAnswerLine(out, "triangle " + std::to_string(index[0]) + " " +
                                std::to_string(index[1]) + " " + std::to_string(index[2]));
        // Vertices are printed per triangle, so one shared by several triangles appears once for
        // each.
        for (std::uint32_t i : index) {
            // Vertices are 16 bytes apart though only three floats are read: index 3 starts at
            // vertices + 48.
            const std::size_t at = vertices + 16 * std::size_t{i};
            std::snprintf(line, sizeof line, "vertex %a %a %a",
                          static_cast<double>(meshAnswerFloat(block, at)),
                          static_cast<double>(meshAnswerFloat(block, at + 4)),
                          static_cast<double>(meshAnswerFloat(block, at + 8)));
            meshAnswerLine(out, line);
        }
    }
    return out;
}

// The block must be well formed, because meshPayload follows its offsets and indices without
// bounds checks.
bool saveMeshValid(const std::filesystem::path& corpus, const std::string& name,
                   const MeshAnswerBytes& block) {
    const std::filesystem::path folder = corpus / "collision_mesh_block" / "valid";
    return saveMeshFile(folder / name, block) &&
           saveMeshFile(folder / (name + ".expected"), meshPayload(block));
}

// The damaged block isn't run through meshPayload, which could read outside it.
bool saveMeshDamaged(const std::filesystem::path& corpus, const std::string& name,
                     const CollisionMeshSource& mesh, const CollisionMeshBlockOptions& options) {
    return saveMeshFile(corpus / "collision_mesh_block" / name, collisionMeshBlock(mesh, options));
}

// The box room of half extent 1 in one leaf.
MeshAnswerBytes oneLeafRoom() {
    CollisionMeshBlockOptions options;
    // A box has six sides, or twelve triangles at two a side, so a leaf size of 12 lets them share
    // one leaf.
    options.leafSize = 12;
    return collisionMeshBlock(collisionMeshBoxRoom(1.0f), options);
}

}  // namespace collision_mesh_known_answers_io

// Without a corpus only the one-leaf room is written. With one, the same room is written again as
// a fuzz input, followed by trees of other shapes. A failed file makes the result false but
// doesn't stop the later ones.
bool writeMeshKnownAnswers(const std::filesystem::path* corpus) {
    namespace io = collision_mesh_known_answers_io;
    bool ok = io::saveMeshFile(sourceRoot() / "src/gfx/collision/testdata/one_leaf_room.hvb",
                               io::oneLeafRoom());
    if (corpus == nullptr) return ok;
    ok &= io::saveMeshValid(*corpus, "one_leaf_room.hvb", io::oneLeafRoom());
    CollisionMeshBlockOptions o;
    o.planes = true;
    ok &= io::saveMeshValid(*corpus, "two_levels_planes.hvb",
                            collisionMeshBlock(collisionMeshTwoLevels(), o));
    o = {};
    // Up to eight children with one triangle per leaf spreads the floor over many leaves, the
    // opposite of the one-leaf room.
    o.children = 8;
    o.leafSize = 1;
    ok &= io::saveMeshValid(*corpus, "floor_8_children.hvb",
                            collisionMeshBlock(collisionMeshFloor(3, 2.0f), o));
    o = {};
    o.children = 3;
    o.leafSize = 2;
    ok &= io::saveMeshValid(*corpus, "room_3_children.hvb",
                            collisionMeshBlock(collisionMeshBoxRoom(5.0f), o));

    const CollisionMeshSource floor = collisionMeshFloor(3, 2.0f);
    const CollisionMeshSource two = collisionMeshTwoLevels();
    // The options are reset before every case, so no damage carries over into the next file.
    o = {};
    o.children = 8;
    o.nineChildren = true;
    ok &= io::saveMeshDamaged(*corpus, "nine_children.bin", floor, o);
    o = {};
    o.childBeforeParent = true;
    ok &= io::saveMeshDamaged(*corpus, "child_before_parent.bin", two, o);
    o = {};
    o.sharedChild = true;
    ok &= io::saveMeshDamaged(*corpus, "shared_child.bin", two, o);
    o = {};
    o.indexPastVertices = true;
    ok &= io::saveMeshDamaged(*corpus, "index_past_vertices.bin", floor, o);
    o = {};
    o.leafRangePastTriangles = true;
    ok &= io::saveMeshDamaged(*corpus, "leaf_range_past.bin", floor, o);
    o = {};
    o.length = 100;
    ok &= io::saveMeshDamaged(*corpus, "cut_short.bin", floor, o);
    o = {};
    o.nodeOffset = 50;
    ok &= io::saveMeshDamaged(*corpus, "nodes_unaligned.bin", floor, o);
    return ok;
}

}  // namespace z64test
