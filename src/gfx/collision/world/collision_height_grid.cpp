// Height-field data from a grid of heights: the grid test and the quantising builder.
#include "gfx/collision/world/collision_height_grid.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "gfx/collision/heightfield/height_field.h"
#include "platform/win32/win32.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

constexpr std::int32_t kGridMaxSamples = 65536;  // the header keeps samples - 1 in 16 bits
// The largest 24-bit value. It is a double so that the product with t is formed in double and
// truncated before the narrowing to an integer.
constexpr double kGridQuantumMax = 16777215.0;

void gridPutWord(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void gridPutFloat(std::uint8_t* at, float value) { std::memcpy(at, &value, sizeof value); }

// Samples, header included; the header's 32-bit size field must hold it.
std::uint64_t gridImageSize(const SCollisionHeightGrid& grid) {
    // Widened to 64 bits before multiplying: the largest grid, 65,536 by 65,536, needs
    // 17,179,869,184 sample bytes, far above 32 bits. The casts to unsigned expect counts already
    // known to be positive.
    return std::uint64_t{static_cast<std::uint32_t>(grid.samplesPerRow)} *
               static_cast<std::uint32_t>(grid.rows) * 4 +
           CCollisionHeightFieldData::kFileHeaderSize;
}

}  // namespace

bool isHeightGridValid(const SCollisionHeightGrid& grid) {
    // The counts are tested first because gridImageSize and the sample count below would turn a
    // negative count into a huge one.
    if (grid.samplesPerRow < 2 || grid.samplesPerRow > kGridMaxSamples || grid.rows < 2 ||
        grid.rows > kGridMaxSamples || grid.heights == nullptr)
        return false;
    if (!std::isfinite(grid.cellSize) || !(grid.cellSize > 0.0f)) return false;
    if (gridImageSize(grid) > UINT32_MAX) return false;
    const std::uint64_t n = std::uint64_t{static_cast<std::uint32_t>(grid.samplesPerRow)} *
                            static_cast<std::uint32_t>(grid.rows);
    float lowest = grid.heights[0];
    float highest = grid.heights[0];
    // Starts at 0, unlike the builder's loop, so that the first height is also tested for being
    // finite.
    for (std::uint64_t i = 0; i < n; ++i) {
        const float h = grid.heights[i];
        if (!std::isfinite(h)) return false;
        lowest = h < lowest ? h : lowest;
        highest = h > highest ? h : highest;
    }
    // The range must itself be a number the quantising can divide by.
    return std::isfinite(highest - lowest);
}

CCollisionHeightFieldData* createCollisionHeightFieldData(const SCollisionHeightGrid& grid,
                                                          IMemoryAllocator* allocator) {
    if (!isHeightGridValid(grid)) return nullptr;
    if (allocator == nullptr) {
        CDX9System* system = getSystem();
        allocator = system != nullptr ? system->getAllocator() : nullptr;
        if (allocator == nullptr) return nullptr;
    }
    const std::uint64_t image = gridImageSize(grid);
    const std::uint64_t total = CCollisionHeightFieldData::kHeadSize + image;
    // Matters where size_t has 32 bits: an image just under the 32-bit limit can pass the grid
    // test and exceed it once the head is added.
    if (total > SIZE_MAX) return nullptr;
    const S_ALLOCATION_INFO info{CCollisionHeightFieldData::kAllocationTag, 0};
    auto* block = static_cast<std::uint8_t*>(
        allocator->allocateAligned(static_cast<std::size_t>(total), 16, &info));
    if (block == nullptr) return nullptr;

    const std::uint64_t n = (image - CCollisionHeightFieldData::kFileHeaderSize) / 4;
    float lowest = grid.heights[0];
    float highest = grid.heights[0];
    for (std::uint64_t i = 1; i < n; ++i) {
        const float h = grid.heights[i];
        lowest = h < lowest ? h : lowest;
        highest = h > highest ? h : highest;
    }
    // One allocation holds the object's head, then the file header, then the samples, the same
    // image a height-field file carries.
    std::uint8_t* header = block + CCollisionHeightFieldData::kHeadSize;
    // Clears the header fields that are not written below, such as the word at offset 8, which
    // would otherwise hold leftover memory.
    std::memset(header, 0, CCollisionHeightFieldData::kFileHeaderSize);
    gridPutWord(header, CCollisionHeightFieldData::kFileTag);
    gridPutWord(header + 4, CCollisionHeightFieldData::kFileVersion);
    gridPutWord(header + 12, static_cast<std::uint32_t>(image));
    // The header stores cells, one fewer than samples: 65,536 samples become 65,535, the largest
    // value 16 bits hold.
    const auto cellsX = static_cast<std::uint16_t>(grid.samplesPerRow - 1);
    const auto cellsZ = static_cast<std::uint16_t>(grid.rows - 1);
    std::memcpy(header + 16, &cellsX, sizeof cellsX);
    std::memcpy(header + 18, &cellsZ, sizeof cellsZ);
    gridPutFloat(header + 20, grid.cellSize);
    gridPutFloat(header + 24, lowest);
    gridPutFloat(header + 28, highest);

    // A flat grid has no range to divide by: every sample is the lowest height, 0.
    const float range = highest - lowest;
    const float inverse = range > 0.0f ? 1.0f / range : 0.0f;
    std::uint8_t* samples = header + CCollisionHeightFieldData::kFileHeaderSize;
    for (std::uint64_t i = 0; i < n; ++i) {
        // For heights 0, 1 and 4 the range is 4 and the inverse 0.25. The height 1 gives t = 0.25,
        // 4194303.75 before truncation, 4194303 after it, and 1073741568 once shifted.
        const float t = (grid.heights[i] - lowest) * inverse;
        double q = std::trunc(static_cast<double>(t) * kGridQuantumMax);
        // The rounded reciprocal can push t slightly above 1 at the highest sample; without the
        // upper bound the shift would lose the top bit.
        q = q < 0.0 ? 0.0 : (q > kGridQuantumMax ? kGridQuantumMax : q);
        std::uint32_t sample = static_cast<std::uint32_t>(q) << 8;
        // The shift left the low eight bits clear, so only bit 0 changes and the height stays
        // intact. With the option off, rand is not called and its sequence does not move.
        if (grid.randomDiagonals != 0) sample |= static_cast<std::uint32_t>(win32::rand()) & 1u;
        gridPutWord(samples + 4 * i, sample);
    }
    // On success the object lives at the start of this block, so the block must not be freed here;
    // only a refusal leaves it with this function.
    CCollisionHeightFieldData* data = CCollisionHeightFieldData::initialize(block, allocator);
    if (data == nullptr) allocator->free(block);
    return data;
}

}  // namespace mgfx
