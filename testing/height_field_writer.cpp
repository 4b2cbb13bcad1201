// Writer of "_MHZ" height-field files and the grids the tests write with it.
#include "testing/height_field_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "testing/byte_writer.h"
#include "testing/failing_allocator.h"

namespace z64test {

namespace height_field_writer_detail {

// Turns a HeightFieldSource into the bytes of a height-field file, and builds a few sources to
// feed it. heightFieldFile settles the height range once, writes a 32-byte header holding that
// range, then one word per sample through sampleWord, which packs a quantum from
// heightFieldQuantum above a flag byte. The grid builders fill heights row by row with cellsX + 1
// samples to a row, the layout sampleWord undoes to find a sample's cell. Apart from the shared
// test allocator nothing is kept between calls.
struct Range {
    float low;
    float high;
};

// With no heights the range is 0 to 0, and a limit set in the source replaces the measured one
// even if heights lie outside it; heightFieldQuantum then clamps them.
Range heightRange(const HeightFieldSource& source) {
    float low = 0.0f;
    float high = 0.0f;
    if (!source.heights.empty()) {
        const auto [lo, hi] = std::minmax_element(source.heights.begin(), source.heights.end());
        low = *lo;
        high = *hi;
    }
    return {source.minHeight.value_or(low), source.maxHeight.value_or(high)};
}

// Widened before multiplying: 65535 by 65535 cells make 65536 * 65536 samples, which would
// overflow int.
std::size_t sampleCount(const HeightFieldSource& source) {
    return (std::size_t{source.cellsX} + 1) * (std::size_t{source.cellsZ} + 1);
}

HeightFieldSource grid(std::uint16_t cellsX, std::uint16_t cellsZ, float cellSize) {
    HeightFieldSource source;
    source.cellsX = cellsX;
    source.cellsZ = cellsZ;
    source.cellSize = cellSize;
    source.heights.reserve(sampleCount(source));
    return source;
}

std::uint32_t sampleWord(const HeightFieldSource& source, const Range& range, std::size_t k);

}  // namespace height_field_writer_detail

namespace hfw = height_field_writer_detail;

std::uint32_t heightFieldQuantum(float height, float minHeight, float maxHeight) {
    const float range = maxHeight - minHeight;
    // Written as a negated test so that a NaN range also ends here, as does a flat grid, before
    // the division.
    if (!(range > 0.0f)) return 0;
    // For height 1 in the range 0 to 2 this is 1 * 0.5 * 16777215 = 8388607.5, stored as 8388607.
    // Dividing by range instead could round differently and shift the quantum by one.
    const float scaled =
        (height - minHeight) * (1.0f / range) * static_cast<float>(kHeightFieldMaxQuantum);
    // Catches NaN as well as heights at or below the minimum; converting either NaN or a negative
    // float to unsigned would be undefined.
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= static_cast<float>(kHeightFieldMaxQuantum)) return kHeightFieldMaxQuantum;
    return static_cast<std::uint32_t>(std::trunc(scaled));
}

std::uint32_t hfw::sampleWord(const HeightFieldSource& source, const Range& range, std::size_t k) {
    const float h = k < source.heights.size() ? source.heights[k] : 0.0f;
    std::uint32_t flag = k < source.diagonals.size() ? source.diagonals[k] : 0;
    const std::size_t columns = std::size_t{source.cellsX} + 1;
    const std::size_t i = k % columns;
    const std::size_t j = k / columns;
    // Samples in the last column or row are no cell's lowest sample, so they keep their per-sample
    // flag. With 2 by 2 cells, k = 4 is (1, 1) and takes cell 1 + 1 * 2 = 3, while k = 5 is (2, 1)
    // and has none.
    if (i < source.cellsX && j < source.cellsZ) {
        const std::size_t cell = i + j * source.cellsX;
        if (cell < source.cellDiagonals.size()) flag = source.cellDiagonals[cell];
    }
    // The quantum has at most 24 bits and the flag 8, so neither spills into the other.
    return heightFieldQuantum(h, range.low, range.high) << 8 | flag;
}

std::uint32_t heightFieldSampleWord(const HeightFieldSource& source, std::size_t k) {
    return hfw::sampleWord(source, hfw::heightRange(source), k);
}

std::vector<std::uint8_t> heightFieldFile(const HeightFieldSource& source) {
    const std::size_t samples = hfw::sampleCount(source);
    const hfw::Range range = hfw::heightRange(source);
    const std::uint64_t size = std::uint64_t{samples} * 4 + kHeightFieldHeaderBytes;

    std::vector<std::uint8_t> out;
    appendWord(out, source.tag.value_or(kHeightFieldTag));
    appendWord(out, source.version.value_or(kHeightFieldVersion));
    appendWord(out, source.reserved.value_or(0));
    // Records the uncut size even when length shortens the file: 1 by 1 cells give 4 * 4 + 32 =
    // 48.
    appendWord(out, source.sizeField.value_or(static_cast<std::uint32_t>(size)));
    appendHalf(out, source.cellsX);
    appendHalf(out, source.cellsZ);
    appendFloat(out, source.cellSize);
    appendFloat(out, range.low);
    appendFloat(out, range.high);
    // A cut file stops early, so that huge grids with short lengths stay cheap.
    const std::uint64_t limit = source.length ? std::uint64_t{*source.length} : size;
    // The header is already written whole, so a length of 41 adds words up to 44 bytes and the
    // resize below trims three.
    for (std::size_t k = 0; k < samples && out.size() < limit; ++k) {
        appendWord(out, hfw::sampleWord(source, range, k));
    }
    if (source.length) out.resize(*source.length, 0);
    return out;
}

HeightFieldSource heightFieldFlat(std::uint16_t cellsX, std::uint16_t cellsZ, float cellSize,
                                  float height) {
    HeightFieldSource source = hfw::grid(cellsX, cellsZ, cellSize);
    // Equal heights give an empty range, so every quantum is 0 and the height survives only in the
    // header's limits.
    source.heights.assign(hfw::sampleCount(source), height);
    return source;
}

HeightFieldSource heightFieldRidgeAlongX(std::uint16_t cellsX, std::uint16_t cellsZ, float cellSize,
                                         float peak, float drop) {
    HeightFieldSource source = hfw::grid(cellsX, cellsZ, cellSize);
    // Integer division, so an odd width is lopsided: 5 cells, peak 10 and drop 2 give 6, 8, 10, 8,
    // 6, 4.
    const int crest = cellsX / 2;
    for (int j = 0; j <= cellsZ; ++j) {
        for (int i = 0; i <= cellsX; ++i) {
            source.heights.push_back(peak - drop * static_cast<float>(std::abs(i - crest)));
        }
    }
    return source;
}

HeightFieldSource heightFieldSlope(std::uint16_t cellsX, std::uint16_t cellsZ, float cellSize,
                                   float base, float dx, float dz) {
    HeightFieldSource source = hfw::grid(cellsX, cellsZ, cellSize);
    // An int counter can pass 65535; a 16-bit one would wrap and never end the loop on the largest
    // grid.
    for (int j = 0; j <= cellsZ; ++j) {
        for (int i = 0; i <= cellsX; ++i) {
            source.heights.push_back(base + dx * static_cast<float>(i) * cellSize +
                                     dz * static_cast<float>(j) * cellSize);
        }
    }
    return source;
}

HeightFieldSource heightFieldRandomDiagonals(std::uint16_t cellsX, std::uint16_t cellsZ,
                                             float cellSize, std::uint32_t seed) {
    HeightFieldSource source = hfw::grid(cellsX, cellsZ, cellSize);
    std::uint32_t state = seed * 2654435761u + 1u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // The low bits of a generator modulo 2^32 repeat after short periods, so they are dropped.
        return state >> 8;
    };
    for (std::size_t k = 0; k < hfw::sampleCount(source); ++k) {
        source.heights.push_back(static_cast<float>(next() % 1000u) / 100.0f);
    }
    // Flags continue the stream the heights drew from, so swapping the loops or changing the grid
    // size changes the data for a seed.
    for (std::size_t k = 0; k < std::size_t{cellsX} * cellsZ; ++k) {
        source.cellDiagonals.push_back(static_cast<std::uint8_t>(next() >> 7 & 1u));
    }
    return source;
}

mgfx::IMemoryAllocator* heightFieldTestAllocator() {
    // Never destroyed: data objects may outlive any test scope.
    static FailingAllocator* const allocator = new FailingAllocator(-1);
    return allocator;
}

}  // namespace z64test
