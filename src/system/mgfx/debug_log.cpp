// The process-wide debug-log mask.
#include "system/mgfx/debug_log.h"

#include <atomic>

namespace mgfx {

namespace {
std::atomic<std::uint32_t> g_debugLogMask{kDebugLogAll};
}  // namespace

void setDebugLogMask(std::uint32_t mask) { g_debugLogMask.store(mask, std::memory_order_relaxed); }

std::uint32_t getDebugLogMask() { return g_debugLogMask.load(std::memory_order_relaxed); }

}  // namespace mgfx
