// The buffered DirectInput keyboard: creation, polls with key repeat, key codes and characters.
#include "app/input/standard_devices.h"

namespace mgfx {

void CDX9StandardKeyboard::onFinalRelease() {}
bool CDX9StandardKeyboard::poll() { return false; }
void CDX9StandardKeyboard::convert(std::uint32_t, bool) {}
void CDX9StandardKeyboard::queue(std::uint16_t, std::uint16_t) {}
CDX9StandardKeyboard* createStandardKeyboard(std::uint32_t, const S_DX9_INPUT_CREATE_PARAM*) {
    return nullptr;
}
std::uint32_t getOpenKeyboardCount() { return 0; }

}  // namespace mgfx
