// Known-answer hull blocks: the unit cube beside the collision tests, and the fuzz target's valid
// inputs with their payloads (the vertices, faces and diagonal support indices, worked out here
// from the writer's source) and a few damaged inputs.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "testing/collision_hull_writer.h"
#include "testing/gen/collision_known_answers.h"
#include "testing/known_answer.h"

namespace z64test {
namespace collision_hull_known_answers_io {

using HullBytes = std::vector<std::uint8_t>;

// Writes hull blocks made by the block writer and, for the valid ones, a text of what decoding
// them should give. That text is computed from the source hull and not from the block, so it
// checks the writer and the decoder independently. Damaged blocks go one folder higher and get no
// expected text. Every file passes through this function, which creates missing folders, replaces
// an old file and returns the stream's state.
bool saveHullFile(const std::filesystem::path& path, const HullBytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    std::printf("%s: %zu bytes\n", path.string().c_str(), bytes.size());
    return static_cast<bool>(out);
}

// The newline is a single byte on every platform, because the files are opened in binary mode.
void hullLine(HullBytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back('\n');
}

// The lines the fuzz target decodes a hull to. The support of direction (+-1, +-1, +-1) of
// octant o is the first vertex of the largest dot product.
HullBytes hullPayload(const CollisionHullSource& hull) {
    HullBytes out;
    hullLine(out, "vertices " + std::to_string(hull.vertices.size()) + " faces " +
                      std::to_string(hull.triangles.size()));
    for (const auto& v : hull.vertices) {
        // %a prints the exact value in hexadecimal, so 1.5 may read 0x1.8p+0 and no rounding can
        // hide a difference. Widening a float to double loses nothing, and three such numbers fit
        // well within 96 characters.
        char line[96];
        std::snprintf(line, sizeof line, "vertex %a %a %a", static_cast<double>(v[0]),
                      static_cast<double>(v[1]), static_cast<double>(v[2]));
        hullLine(out, line);
    }
    for (const auto& t : hull.triangles) {
        hullLine(out, "face " + std::to_string(t[0]) + " " + std::to_string(t[1]) + " " +
                          std::to_string(t[2]));
    }
    for (int o = 0; o < 8; ++o) {
        // Bit 0 of the octant picks the sign of x, bit 1 of y and bit 2 of z: octant 5 is (1, -1,
        // 1).
        const float d[3] = {(o & 1) ? 1.0f : -1.0f, (o & 2) ? 1.0f : -1.0f, (o & 4) ? 1.0f : -1.0f};
        float best = -3.4028235e38f;
        std::size_t index = 0;
        for (std::size_t i = 0; i < hull.vertices.size(); ++i) {
            const auto& v = hull.vertices[i];
            const float s = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
            // The strict comparison keeps the earliest vertex on a tie: products 2, 3, 3 give
            // index 1. Using >= would name the last one and change the expected text.
            if (s > best) {
                best = s;
                index = i;
            }
        }
        hullLine(out, "support " + std::to_string(o) + " " + std::to_string(index));
    }
    return out;
}

// The options shape only the block. A block written without its optional lists must therefore
// decode to the same payload as a full one. If the block can't be saved, its expected text isn't
// written either.
bool saveHullValid(const std::filesystem::path& corpus, const std::string& name,
                   const CollisionHullSource& hull, const CollisionHullOptions& options) {
    const std::filesystem::path folder = corpus / "collision_hull" / "valid";
    return saveHullFile(folder / name, collisionHullBlock(hull, options)) &&
           saveHullFile(folder / (name + ".expected"), hullPayload(hull));
}

// The source is always the cube, so whatever is wrong with the file comes from the options alone.
bool saveHullDamaged(const std::filesystem::path& corpus, const std::string& name,
                     const CollisionHullOptions& options) {
    return saveHullFile(corpus / "collision_hull" / name,
                        collisionHullBlock(collisionHullCube(), options));
}

}  // namespace collision_hull_known_answers_io

bool writeHullKnownAnswers(const std::filesystem::path* corpus) {
    namespace io = collision_hull_known_answers_io;
    bool ok = io::saveHullFile(sourceRoot() / "src/gfx/collision/testdata/unit_cube.hlp",
                               collisionHullBlock(collisionHullCube()));
    if (corpus == nullptr) return ok;
    CollisionHullOptions bare;
    bare.vertexLists = false;
    bare.faceLists = false;
    // &= still evaluates its right side after a failure, so one file that can't be written doesn't
    // stop the rest, and the result stays false.
    ok &= io::saveHullValid(*corpus, "unit_cube.hlp", collisionHullCube(), {});
    ok &= io::saveHullValid(*corpus, "prism_6_bare.hlp", collisionHullPrism(6, 1.5f, 0.5f), bare);

    CollisionHullOptions o;
    o.length = 60;
    ok &= io::saveHullDamaged(*corpus, "short_header.bin", o);
    // Resetting the options before each case keeps the damages apart; a field left over would put
    // two in one file.
    o = {};
    o.faceIndexPastVertices = true;
    ok &= io::saveHullDamaged(*corpus, "face_index_past.bin", o);
    o = {};
    o.vertexListPastVertices = true;
    ok &= io::saveHullDamaged(*corpus, "vertex_list_past.bin", o);
    o = {};
    o.faceListEntry = CollisionHullListEntry{4, 0xFFF0, 8};
    ok &= io::saveHullDamaged(*corpus, "face_list_outside.bin", o);
    o = {};
    o.vertexOffset = 88;
    ok &= io::saveHullDamaged(*corpus, "vertices_unaligned.bin", o);
    o = {};
    o.faceCountField = 0;
    ok &= io::saveHullDamaged(*corpus, "no_faces.bin", o);
    o = {};
    o.sizeField = 65536;
    ok &= io::saveHullDamaged(*corpus, "size_above_limit.bin", o);
    return ok;
}

}  // namespace z64test
