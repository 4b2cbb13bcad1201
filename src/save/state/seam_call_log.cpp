// The bounded record of seam calls.
#include "save/state/seam_call_log.h"

namespace {

// Records calls in a ring of 32 entries, where a new call overwrites the oldest once the ring is
// full. The running total tells how many entries are valid.
constexpr std::int32_t kSeamCallCapacity = 32;

SeamCall g_seamCalls[kSeamCallCapacity];
std::int32_t g_seamCallNext = 0;
std::int64_t g_seamCallTotal = 0;

}  // namespace

void recordSeamCall(const char* name, std::int32_t value) {
    g_seamCalls[g_seamCallNext] = SeamCall{name, value};
    g_seamCallNext = (g_seamCallNext + 1) % kSeamCallCapacity;
    ++g_seamCallTotal;
}

std::vector<SeamCall> seamCalls() {
    std::vector<SeamCall> calls;
    const std::int32_t kept = g_seamCallTotal < kSeamCallCapacity
                                  ? static_cast<std::int32_t>(g_seamCallTotal)
                                  : kSeamCallCapacity;
    // After 40 calls the next index is 8 and 32 are kept, so reading starts at (8 - 32 + 32) % 32
    // = 8, the oldest. Adding the capacity keeps the difference from going negative.
    const std::int32_t first = (g_seamCallNext - kept + kSeamCallCapacity) % kSeamCallCapacity;
    for (std::int32_t i = 0; i < kept; ++i) {
        calls.push_back(g_seamCalls[(first + i) % kSeamCallCapacity]);
    }
    return calls;
}

void clearSeamCalls() {
    // The old entries stay in the array, but a total of 0 hides them.
    g_seamCallNext = 0;
    g_seamCallTotal = 0;
}
