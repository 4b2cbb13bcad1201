// Shared pieces of the fuzz targets: a hard check and a graphics system without a file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace mgfx {
class CDX9System;
}

namespace z64test {

// Stops the run when a property of the target does not hold.
inline void fuzzCheck(bool condition) {
    if (!condition) std::abort();
}

// The input's parts between NUL bytes (the last part runs to the end; n NUL bytes give n + 1
// parts).
inline std::vector<std::string_view> splitAtNul(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string_view> parts;
    const char* text = reinterpret_cast<const char*>(data);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || text[i] == '\0') {
            parts.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    return parts;
}

// A graphics system in its own block, without a file system (threads and locks only). It lives
// until the object goes.
class BareSystem {
public:
    explicit BareSystem(std::size_t blockBytes = 1u << 20);
    ~BareSystem();
    BareSystem(const BareSystem&) = delete;
    BareSystem& operator=(const BareSystem&) = delete;
    mgfx::CDX9System* system() const { return m_system; }

private:
    std::vector<unsigned char> m_block;
    mgfx::CDX9System* m_system = nullptr;
};

}  // namespace z64test
