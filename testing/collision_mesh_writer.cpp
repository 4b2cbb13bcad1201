// Writes "OC9V" collision files with one triangle-mesh block.
#include "testing/collision_mesh_writer.h"

#include <algorithm>

#include "testing/byte_writer.h"

namespace z64test {
namespace {

void collisionPad16(std::vector<std::uint8_t>& out) {
    while (out.size() % 16 != 0) out.push_back(0);
}

void collisionPutWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> collisionMeshFile(const CollisionMeshSource& mesh) {
    std::array<float, 3> lower{0, 0, 0}, upper{0, 0, 0};
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            lower[k] = i == 0 ? mesh.vertices[i][k] : std::min(lower[k], mesh.vertices[i][k]);
            upper[k] = i == 0 ? mesh.vertices[i][k] : std::max(upper[k], mesh.vertices[i][k]);
        }
    }
    std::vector<std::uint8_t> block;
    block.resize(48, 0);
    block[0] = 'H';
    block[1] = 'V';
    block[2] = 'B';
    block[3] = '_';
    collisionPutWord(block, 4, 50);
    // One leaf node.
    collisionPutWord(block, 20, static_cast<std::uint32_t>(block.size()));
    for (int k = 0; k < 3; ++k) appendFloat(block, upper[k]);
    appendFloat(block, 0.0f);
    for (int k = 0; k < 3; ++k) appendFloat(block, lower[k]);
    appendFloat(block, 0.0f);
    appendWord(block, 0);
    appendWord(block, 0);
    appendWord(block, static_cast<std::uint32_t>(mesh.triangles.size()));
    appendWord(block, 0);
    collisionPutWord(block, 24, static_cast<std::uint32_t>(mesh.triangles.size()));
    collisionPutWord(block, 28, static_cast<std::uint32_t>(block.size()));
    for (const auto& triangle : mesh.triangles) {
        for (std::uint16_t index : triangle) appendHalf(block, index);
    }
    collisionPad16(block);
    collisionPutWord(block, 36, static_cast<std::uint32_t>(block.size()));
    for (const auto& v : mesh.vertices) {
        for (float value : v) appendFloat(block, value);
        appendFloat(block, 0.0f);
    }
    collisionPutWord(block, 12, static_cast<std::uint32_t>(block.size()));

    std::vector<std::uint8_t> file = {'O', 'C', '9', 'V'};
    appendWord(file, 50);
    file.push_back(0);  // reserved
    file.push_back(0);  // extra header bytes
    file.push_back(1);  // entry count
    file.push_back(1);  // one mesh block
    appendWord(file, static_cast<std::uint32_t>(16 + block.size()));
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

}  // namespace z64test
