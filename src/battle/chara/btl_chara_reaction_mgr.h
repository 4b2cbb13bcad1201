// A battle character's reactions (counters, support, cures after a hit).
//
// Provisional: the list stays empty until the character reactions land; asking it runs nothing.
// Game thread only.
#pragma once

#include <cstdint>

class BtlChara;

class BtlCharaReactionMgr {
public:
    // Whether a reaction of the kind ran.
    bool run(std::int32_t /*kind*/, BtlChara* /*actor*/, BtlChara* /*target*/,
             std::int32_t /*extra*/) {
        ++asked;
        return false;
    }
    void clear() {}
    std::int32_t asked = 0;
};
