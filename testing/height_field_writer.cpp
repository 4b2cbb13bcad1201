// Writer of "_MHZ" height-field files.
#include "testing/height_field_writer.h"

#include <algorithm>
#include <cmath>

#include "testing/byte_writer.h"
#include "testing/failing_allocator.h"

namespace z64test {

std::uint32_t heightFieldQuantum(float height, float minHeight, float maxHeight) {
    const float range = maxHeight - minHeight;
    if (!(range > 0.0f)) return 0;
    const float scaled = (height - minHeight) / range * static_cast<float>(kHeightFieldMaxQuantum);
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= static_cast<float>(kHeightFieldMaxQuantum)) return kHeightFieldMaxQuantum;
    return static_cast<std::uint32_t>(std::trunc(scaled));
}

std::vector<std::uint8_t> heightFieldFile(const HeightFieldSource& source) {
    const std::size_t samples = (std::size_t{source.cellsX} + 1) * (std::size_t{source.cellsZ} + 1);
    float low = 0.0f;
    float high = 0.0f;
    if (!source.heights.empty()) {
        const auto [lo, hi] = std::minmax_element(source.heights.begin(), source.heights.end());
        low = *lo;
        high = *hi;
    }
    const float minHeight = source.minHeight.value_or(low);
    const float maxHeight = source.maxHeight.value_or(high);
    const std::uint64_t size = std::uint64_t{samples} * 4 + kHeightFieldHeaderBytes;

    std::vector<std::uint8_t> out;

    appendWord(out, source.tag.value_or(kHeightFieldTag));
    appendWord(out, source.version.value_or(kHeightFieldVersion));
    appendWord(out, source.reserved.value_or(0));
    appendWord(out, source.sizeField.value_or(static_cast<std::uint32_t>(size)));
    appendHalf(out, source.cellsX);
    appendHalf(out, source.cellsZ);
    appendFloat(out, source.cellSize);
    appendFloat(out, minHeight);
    appendFloat(out, maxHeight);
    // A cut file stops early, so that huge grids with short lengths stay cheap.
    const std::uint64_t limit = source.length ? std::uint64_t{*source.length} : size;
    for (std::size_t k = 0; k < samples && out.size() < limit; ++k) {
        const float h = k < source.heights.size() ? source.heights[k] : 0.0f;
        const std::uint32_t flag = k < source.diagonals.size() ? source.diagonals[k] : 0;
        appendWord(out, heightFieldQuantum(h, minHeight, maxHeight) << 8 | flag);
    }
    if (source.length) out.resize(*source.length, 0);
    return out;
}

mgfx::IMemoryAllocator* heightFieldTestAllocator() {
    // Never destroyed: data objects may outlive any test scope.
    static FailingAllocator* const allocator = new FailingAllocator(-1);
    return allocator;
}

}  // namespace z64test
