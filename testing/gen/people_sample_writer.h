// Writer of the sample people cache "Saves/FieldMap/npc/fm_data_npc.dat": the people of map 0
// over two weekdays and map 20's person in every weekday and time zone. Deterministic.
#pragma once

#include <cstdint>
#include <vector>

namespace z64test {

struct PeopleSampleOptions {
    // Map 20's person's last message leads back to its first.
    bool chainCycle = false;
};

std::vector<std::uint8_t> peopleSampleFile(const PeopleSampleOptions& options = {});

}  // namespace z64test
