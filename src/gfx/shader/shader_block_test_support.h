// Test helpers of the parameter block tests: blocks and constant maps in test-owned memory.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/shader/shader_parameter_block.h"

namespace mgfx::testing {

// A block of the table in test-owned memory.
struct TestBlock {
    explicit TestBlock(const SShaderParamTable* table)
        : words(CShaderParameterBlock::bytesFor(table) / 8 + 1),
          block(CShaderParameterBlock::createAt(words.data(), table)) {}
    std::vector<std::uint64_t> words;
    CShaderParameterBlock* block;
};

// A constant map of the given entries {handle, register word, elements} in test-owned memory.
struct TestConstantMap {
    explicit TestConstantMap(const std::vector<SShaderConstantMapEntry>& entries)
        : words(SShaderConstantMap::bytesFor(static_cast<std::uint32_t>(entries.size())) / 8 + 1) {
        map = reinterpret_cast<SShaderConstantMap*>(words.data());
        map->shader = nullptr;
        map->count = static_cast<std::uint32_t>(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) map->entries()[i] = entries[i];
    }
    std::vector<std::uint64_t> words;
    SShaderConstantMap* map;
};

}  // namespace mgfx::testing
