// Pad identification by the plug-and-play list, and the canonical button layouts.
#include "app/input/pad_layout.h"

#include "app/input/input.h"

namespace vantor {

void applyPadLayout(mgfx::S_DX9_PAD_STATE*, std::uint32_t, bool) {}
void padLayoutCallback(mgfx::S_DX9_PAD_STATE* state, std::int32_t, std::int32_t, std::int32_t,
                       std::int32_t) {
    applyPadLayout(state, getInputPadProduct(), isInputPadXInput());
}
bool isXInputDevice(std::uint32_t) { return false; }

}  // namespace vantor
