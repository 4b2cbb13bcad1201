// Checked reading of a shader file's parameter table (the general shader's helpers).
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/shader/shader_file.h"

namespace mgfx::general_shader_detail {

inline std::uint32_t generalWord(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// One parameter record, its name and default checked against part A.
struct GeneralParamRecord {
    std::uint32_t flags = 0;
    std::uint32_t type = 0;
    std::uint32_t count = 0;  // low 16 bits of the record's count
    const char* name = nullptr;
    const std::uint8_t* defaults = nullptr;  // null: none
};

// The table of a file, every offset checked against part A before it is read (64-bit sums).
struct GeneralTableView {
    const std::uint8_t* data = nullptr;
    std::uint64_t size = 0;
    std::uint64_t table = 0;  // 0: no table of a known version
    std::uint32_t parameterCount = 0;
    std::uint32_t textureCount = 0;
    std::uint64_t parameterList = 0;
    std::uint64_t textureList = 0;

    // False when a table of a known version does not fit in part A.
    bool open(const CShaderFile* file);
    bool fits(std::uint64_t at, std::uint64_t bytes) const {
        return at <= size && bytes <= size - at;
    }
    std::uint32_t word(std::uint64_t at) const { return generalWord(data + at); }
    bool text(std::uint64_t at) const;
    bool parameter(std::uint32_t i, GeneralParamRecord& out) const;
    // Texture entry i (32 bytes and its name inside part A), or null.
    const std::uint8_t* texture(std::uint32_t i) const;
};

}  // namespace mgfx::general_shader_detail
