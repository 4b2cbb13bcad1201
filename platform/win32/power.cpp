// Power requests: the last ones recorded for tests, nothing else on this platform.
#include <mutex>

#include "platform/crt/crt_alloc.h"
#include "platform/win32/win32.h"

namespace win32 {
namespace {
// The program asks on every frame a button is held: only the most recent requests are kept.
constexpr std::size_t kKeptCalls = 256;
std::mutex g_lock;
platform::CrtDeque<EXECUTION_STATE> g_calls;
EXECUTION_STATE g_state = ES_CONTINUOUS;
}  // namespace

EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE state) {
    std::lock_guard guard(g_lock);
    if (g_calls.size() >= kKeptCalls) g_calls.pop_front();
    g_calls.push_back(state);
    EXECUTION_STATE previous = g_state;
    g_state = state;
    return previous;
}

std::size_t executionStateCallCount() {
    std::lock_guard guard(g_lock);
    return g_calls.size();
}

EXECUTION_STATE executionStateCall(std::size_t i) {
    std::lock_guard guard(g_lock);
    return i < g_calls.size() ? g_calls[i] : 0;
}

void clearExecutionStateCalls() {
    std::lock_guard guard(g_lock);
    g_calls.clear();
}

}  // namespace win32
