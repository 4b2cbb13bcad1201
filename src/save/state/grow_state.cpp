// The new-game reset of the growth boards.
#include "save/state/grow_state.h"

#include <cstdint>
#include <cstring>

#include "data/party/party_services.h"
#include "save/state/user_data_party.h"

// Works in place on the growth words inside the party values: byte fills zero three arrays, while
// the point pair needs a loop because earnedPoints starts at 10, not 0.
void resetGrow() {
    vantor::GrowthWords& grow = userDataPartyValues().grow;
    std::memset(grow.entryLevel, 0, sizeof grow.entryLevel);
    std::memset(grow.entryMark, 0, sizeof grow.entryMark);
    std::memset(grow.accumulator, 0, sizeof grow.accumulator);
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) {
        grow.usedPoints[i] = 0;
        grow.earnedPoints[i] = 10;
    }
}
