// The order in which the provisional seams of the save data were called (achievement reports and
// evaluations, the shops' day advance), so that tests can check the order of calls across them.
// Keeps the last 32 calls. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

struct SeamCall {
    const char* name;    // a static text naming the seam
    std::int32_t value;  // its argument (the event kind, the days, ...)
};

void recordSeamCall(const char* name, std::int32_t value);
// The kept calls, oldest first.
std::vector<SeamCall> seamCalls();
void clearSeamCalls();
