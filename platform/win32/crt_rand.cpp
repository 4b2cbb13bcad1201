// The original C runtime's linear congruential generator, one state per thread.
#include "platform/win32/win32.h"

namespace win32 {
namespace {
thread_local std::uint32_t t_state = 1;
}  // namespace

int rand() {
    t_state = t_state * 214013u + 2531011u;
    return static_cast<int>((t_state >> 16) & 0x7FFFu);
}

void srand(unsigned seed) { t_state = seed; }

}  // namespace win32
