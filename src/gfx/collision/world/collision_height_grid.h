// Height-field data built from a grid of heights: each sample quantised to 24 bits between the
// grid's lowest and highest height, with the cell's diagonal choice in the low bit.
//
// A grid needs 2 to 65,536 samples per row and rows, a heights array and a finite cell size
// above 0, and finite heights; anything else gives null. A flat grid quantises to 0. Random
// diagonals take the low bit of the C runtime's rand, one call per sample in order.
#pragma once

#include <cstdint>

namespace mgfx {

class CCollisionHeightFieldData;
class IMemoryAllocator;

struct SCollisionHeightGrid {
    std::int32_t samplesPerRow = 0;
    std::int32_t rows = 0;
    float cellSize = 0.0f;
    const float* heights = nullptr;  // row after row
    std::uint8_t randomDiagonals = 0;
};

bool isHeightGridValid(const SCollisionHeightGrid& grid);
// Null allocator: the graphics system's. One reference for the caller, or null.
CCollisionHeightFieldData* createCollisionHeightFieldData(const SCollisionHeightGrid& grid,
                                                          IMemoryAllocator* allocator);

}  // namespace mgfx
