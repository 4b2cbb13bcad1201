// Shared pieces of the fuzz targets: a hard check and a graphics system without a file system.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <vector>

namespace mgfx {
class CDX9System;
}

namespace z64test {

// Stops the run when a property of the target does not hold.
inline void fuzzCheck(bool condition) {
    if (!condition) std::abort();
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
