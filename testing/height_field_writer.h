// Writer of "_MHZ" height-field files for tests and fuzz corpora, a few grids to write, and a
// helper that makes a height-field data object from float heights. Functions keep no state.
//
// The data-object helper is a template so that the testing library need not link the collision
// library: only the test programs that call it (and include
// gfx/collision/heightfield/height_field.h) do.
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
    // Per cell, c + r * cellsX: the flag written into the cell's lowest sample, over diagonals.
    std::vector<std::uint8_t> cellDiagonals;
    // The height range written; unset: the smallest and largest of the heights.
    std::optional<float> minHeight;
    std::optional<float> maxHeight;

    // Any header field written wrong on request; the body is unchanged. (No cells, a bad cell
    // size or height limits are the fields above.)
    std::optional<std::uint32_t> tag;
    std::optional<std::uint32_t> version;
    std::optional<std::uint32_t> reserved;
    std::optional<std::uint32_t> sizeField;
    // When set, the file is cut (or zero-padded) to this many bytes.
    std::optional<std::size_t> length;
};

// The whole file. A sample's quantum is trunc((h - min) * (1 / (max - min)) * 16777215) in
// single precision, clamped to 0..16777215 (0 when the range is not positive).
std::vector<std::uint8_t> heightFieldFile(const HeightFieldSource& source);

// The quantum the writer stores for one height.
std::uint32_t heightFieldQuantum(float height, float minHeight, float maxHeight);
// The sample word the writer stores at index k of source (quantum << 8 | flag).
std::uint32_t heightFieldSampleWord(const HeightFieldSource& source, std::size_t k);

// Grids to write (heights row by row, flags 0 unless said):
// every sample at height.
HeightFieldSource heightFieldFlat(std::uint16_t cellsX, std::uint16_t cellsZ, float cellSize,
                                  float height);
// Heights that change along x only: peak at column cellsX / 2, falling by drop per column on
// both sides (the crest is the line x = cellsX / 2 * cellSize).
HeightFieldSource heightFieldRidgeAlongX(std::uint16_t cellsX, std::uint16_t cellsZ, float cellSize,
                                         float peak, float drop);
// The plane h = base + dx * x + dz * z (x, z grid positions).
HeightFieldSource heightFieldSlope(std::uint16_t cellsX, std::uint16_t cellsZ, float cellSize,
                                   float base, float dx, float dz);
// Heights in [0, 10) and a flag 0 or 1 per cell, both from a fixed generator over seed.
HeightFieldSource heightFieldRandomDiagonals(std::uint16_t cellsX, std::uint16_t cellsZ,
                                             float cellSize, std::uint32_t seed);

// An allocator over the C runtime that lives for the whole process, for data objects made by
// tests (each object frees its block through it at its last release).
mgfx::IMemoryAllocator* heightFieldTestAllocator();

// A data object with one reference over the file of source, or null. A null allocator is
// heightFieldTestAllocator().
template <class Data = mgfx::CCollisionHeightFieldData>
Data* makeHeightField(const HeightFieldSource& source,
                      mgfx::IMemoryAllocator* allocator = nullptr) {
    const std::vector<std::uint8_t> file = heightFieldFile(source);
    return Data::createFromImage(file.data(), file.size(),
                                 allocator != nullptr ? allocator : heightFieldTestAllocator());
}

// The same over a file of these heights (row by row) and per-sample flags.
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
    return makeHeightField<Data>(source, allocator);
}

}  // namespace z64test
