// The scene's side of a shadow frame: caster boxes, the box array view and the work buffer.
#include <cstdint>
#include <cstring>

#include "gfx/shader/shadow/shadow_mapper.h"

namespace mgfx {

// Turns corner pairs into boxes of three half-axis rows and a centre row, appends boxes to a
// caller-supplied array, and carves aligned room out of a word buffer; the last two refuse what
// does not fit and leave their state unchanged.
void makeShadowCasterBox(SShadowCasterBox& out, const float minCorner[4], const float maxCorner[4],
                         const float* matrix) {
    float half[3];
    float centre[3];
    for (int k = 0; k < 3; ++k) {
        half[k] = (maxCorner[k] - minCorner[k]) * 0.5f;
        centre[k] = minCorner[k] + half[k];
    }
    std::memset(out.m, 0, sizeof out.m);
    if (matrix != nullptr) {
        for (int row = 0; row < 3; ++row) {
            for (int k = 0; k < 3; ++k) out.m[row * 4 + k] = matrix[row * 4 + k] * half[row];
            out.m[row * 4 + 3] = matrix[row * 4 + 3] * half[row];
        }
        // The centre goes through the matrix as a row vector with w taken as 1, so the corners'
        // own w counts only without a matrix.
        for (int k = 0; k < 3; ++k) {
            out.m[12 + k] = centre[0] * matrix[0 + k] + centre[1] * matrix[4 + k] +
                            centre[2] * matrix[8 + k] + matrix[12 + k];
        }
        out.m[15] = 1.0f;
    } else {
        for (int k = 0; k < 3; ++k) {
            out.m[k * 4 + k] = half[k];
            out.m[12 + k] = centre[k];
        }
        out.m[15] = minCorner[3] + (maxCorner[3] - minCorner[3]) * 0.5f;
    }
}

bool SShadowCasterBounds::add(const SShadowCasterBox& box) {
    if (boxes == nullptr || count >= capacity) return false;
    boxes[count++] = box;
    return true;
}

void* SShadowWorkBuffer::take(std::size_t bytes, std::size_t align) {
    if (position == nullptr || align == 0) return nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(position);
    // The outer modulo gives 0 rather than a full align when the address is already aligned.
    const std::size_t padBytes = (align - address % align) % align;
    const std::size_t words = (padBytes + bytes + 3) / 4;
    // Padding counts against the room too: with 23 words left and 12 bytes of padding, 80 bytes
    // fit but 81 need 24 words. Testing used first keeps the unsigned subtraction from wrapping.
    if (used > capacity || words > capacity - used) return nullptr;
    void* result = reinterpret_cast<std::uint8_t*>(position) + padBytes;
    position += words;
    used += static_cast<std::uint32_t>(words);
    return result;
}

}  // namespace mgfx
