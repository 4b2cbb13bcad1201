// The per-frame mode byte.
#include "app/framework/mode_frame.h"

#include <cstdint>

namespace vantor {

namespace {
std::uint8_t g_modeFrame = 0;
}  // namespace

void markModeFrame() { g_modeFrame = 1; }

bool isModeFrameMarked() { return g_modeFrame != 0; }

void clearModeFrameMark() { g_modeFrame = 0; }

}  // namespace vantor
