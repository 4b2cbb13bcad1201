// The display's vertical retrace that a synchronised present waits for.
#include "platform/d3d9/d3d9.h"
#include "platform/win32/win32.h"

namespace d3d9 {

namespace {
constexpr std::int64_t kRetracesPerSecond = 60;
}  // namespace

DWORD millisecondsToNextRetrace(std::int64_t ticks, std::int64_t frequency) {
    if (frequency <= 0 || ticks < 0) return 0;
    __extension__ using Wide = __int128;
    // Retrace n is at ceil(n * frequency / 60) ticks; the next one is the first strictly after.
    const Wide next = static_cast<Wide>(ticks) * kRetracesPerSecond / frequency + 1;
    const Wide at = (next * frequency + kRetracesPerSecond - 1) / kRetracesPerSecond;
    const Wide wait = at - ticks;
    return static_cast<DWORD>((wait * 1000 + frequency - 1) / frequency);
}

void waitForVerticalRetrace() {
    // The manual, the stepped and a test's clock move only when told: nothing waits for them.
    if (!win32::isDefaultClockOn()) return;
    win32::LONGLONG ticks = 0;
    win32::LONGLONG frequency = 0;
    if (!win32::QueryPerformanceFrequency(&frequency) || !win32::QueryPerformanceCounter(&ticks))
        return;
    if (const DWORD wait = millisecondsToNextRetrace(ticks, frequency); wait > 0)
        win32::Sleep(wait);
}

}  // namespace d3d9
