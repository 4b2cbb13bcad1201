// Writer of "_MHZ" height-field files for tests and fuzz corpora, and a helper that makes a
// height-field data object from float heights. Functions keep no state.
//
// The data-object helper is a template so that the testing library need not link the collision
// library: only the test programs that call it (and include gfx/collision/height_field.h) do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace mgfx {
class CCollisionHeightFieldData;
class IMemoryAllocator;
}  // namespace mgfx

namespace z64test {

inline constexpr std::uint32_t kHeightFieldTag = 0x5A484D5Fu;      // "_MHZ"
inline constexpr std::uint32_t kHeightFieldVersion = 0x30303130u;  // "0100"
inline constexpr std::size_t kHeightFieldHeaderBytes = 32;
inline constexpr std::uint32_t kHeightFieldMaxQuantum = 16777215u;

// Field offsets inside the file, for tests that damage it.
inline constexpr std::size_t kHeightFieldTagAt = 0;
inline constexpr std::size_t kHeightFieldVersionAt = 4;
inline constexpr std::size_t kHeightFieldReservedAt = 8;
inline constexpr std::size_t kHeightFieldSizeAt = 12;
inline constexpr std::size_t kHeightFieldCellsXAt = 16;
inline constexpr std::size_t kHeightFieldCellsZAt = 18;

struct HeightFieldSource {
    std::uint16_t cellsX = 1;
    std::uint16_t cellsZ = 1;
    float cellSize = 1.0f;
    // Row by row, sample (i, j) at j * (cellsX + 1) + i; missing samples are written as 0.
    std::vector<float> heights;
    // Per sample, the diagonal flag byte (missing ones 0).
    std::vector<std::uint8_t> diagonals;
    // The height range written; unset: the smallest and largest of the heights.
    std::optional<float> minHeight;
    std::optional<float> maxHeight;

    // Any header field written wrong on request; the body is unchanged.
    std::optional<std::uint32_t> tag;
    std::optional<std::uint32_t> version;
    std::optional<std::uint32_t> reserved;
    std::optional<std::uint32_t> sizeField;
    // When set, the file is cut (or zero-padded) to this many bytes.
    std::optional<std::size_t> length;
};

// The whole file. A sample's quantum is trunc((h - min) / (max - min) * 16777215), clamped to
// 0..16777215 (0 when the range is not positive).
std::vector<std::uint8_t> heightFieldFile(const HeightFieldSource& source);

// The quantum the writer stores for one height.
std::uint32_t heightFieldQuantum(float height, float minHeight, float maxHeight);

// An allocator over the C runtime that lives for the whole process, for data objects made by
// tests (each object frees its block through it at its last release).
mgfx::IMemoryAllocator* heightFieldTestAllocator();

// A data object with one reference over a file of these heights (row by row), or null. A null
// allocator is heightFieldTestAllocator().
template <class Data = mgfx::CCollisionHeightFieldData>
Data* makeHeightField(std::uint16_t cellsX, std::uint16_t cellsZ, float cellSize,
                      std::vector<float> heights, std::vector<std::uint8_t> diagonals = {},
                      mgfx::IMemoryAllocator* allocator = nullptr) {
    HeightFieldSource source;
    source.cellsX = cellsX;
    source.cellsZ = cellsZ;
    source.cellSize = cellSize;
    source.heights = std::move(heights);
    source.diagonals = std::move(diagonals);
    const std::vector<std::uint8_t> file = heightFieldFile(source);
    return Data::createFromImage(file.data(),
                                 allocator != nullptr ? allocator : heightFieldTestAllocator());
}

}  // namespace z64test
