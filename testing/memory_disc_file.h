// A stream file for tests and fuzz targets whose bytes live in memory but which behaves as a
// file on a fixed disk: the readers take their thread-and-ring path without touching the disc.
#pragma once

#include <cstdint>
#include <vector>

#include "sound/msnd/msnd_str_file.h"

namespace z64test {

class MemoryDiscFile : public msnd::CMsndStrFile {
public:
    // Kind 3 over a copy of the bytes; -8 when already open.
    std::int32_t open(std::vector<std::uint8_t> bytes);

    std::int32_t close(std::uint32_t* lastError) override;
    // The file's rules: -3 not open, -5 null buffer, 0 for no bytes, -10 for a short read.
    std::int32_t read(void* buffer, std::uint32_t byteCount, std::uint64_t offset,
                      std::uint32_t* lastError) override;

private:
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace z64test
