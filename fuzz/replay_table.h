// The fuzz targets the replay program knows: each target's name, its one-input entry point and
// its decode entry point (see fuzz_decode.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ReplayTarget {
    const char* name;
    int (*testOneInput)(const std::uint8_t* data, std::size_t size);
    bool (*decodeForReplay)(const std::uint8_t* data, std::size_t size,
                            std::vector<std::uint8_t>& out);
};

extern const ReplayTarget kReplayTargets[];
extern const std::size_t kReplayTargetCount;
