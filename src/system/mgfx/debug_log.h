// The graphics library's debug-log mask: which kinds of library log lines are written (bit
// per kind; 0 mutes the log). Callers that mute it for a stretch save the mask and restore it.
// Process-wide; any thread may read or set it.
#pragma once

#include <cstdint>

namespace mgfx {

// Every kind on.
inline constexpr std::uint32_t kDebugLogAll = 0xFFFFFFFFu;

void setDebugLogMask(std::uint32_t mask);
std::uint32_t getDebugLogMask();

}  // namespace mgfx
