// The framework's per-frame mode byte: set by the field mode's post-update in each frame it
// runs; nothing in the program reads it yet but tests.
//
// Game thread only.
#pragma once

namespace vantor {

void markModeFrame();
bool isModeFrameMarked();
void clearModeFrameMark();

}  // namespace vantor
