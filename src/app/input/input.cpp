// The input layer: device scan, polls, logical buttons, commands, sticks and help labels.
#include "app/input/input.h"

namespace vantor {

void initInput() {}
void shutdownInput() {}
void pollInput() {}
void refreshPadInput() {}
bool isPadButton(std::uint32_t, std::uint32_t, const char*) { return false; }
bool isPadCommand(std::uint32_t, std::uint32_t, const char*) { return false; }
bool isPadButtonRaw(std::uint32_t, std::uint32_t) { return false; }
bool isKeyboardKey(std::uint32_t, std::uint32_t) { return false; }
bool isNoPadButtonHeldExcept(std::uint32_t) { return true; }
void getPadStickLeft(float* x, float* y, const char*, float) { *x = *y = 0.0f; }
void getPadStickRight(float* x, float* y, const char*, float) { *x = *y = 0.0f; }
float getCameraRotationInput(std::uint32_t) { return 0.0f; }
void clearPadLabels() {}
bool isTouchButton(std::uint32_t, std::uint32_t) { return false; }
bool isDebugKeyboardKey(std::uint32_t, std::uint32_t) { return false; }
void startInputEnvelope(float, float, std::int32_t, float) {}
void updateInputEnvelope(float) {}
void setPadButtonSwap(bool) {}
bool getPadButtonSwap() { return false; }
const char* getPadButtonLabel(std::uint32_t) { return nullptr; }
const char* getPadButtonDisplacedLabel(std::uint32_t) { return nullptr; }
const char* getPadStickLabel(std::uint32_t) { return nullptr; }
bool isPadLabelShown(const char*) { return false; }
mgfx::CDX9StandardPad* getInputPad() { return nullptr; }
mgfx::CDX9StandardKeyboard* getInputKeyboard() { return nullptr; }
std::uint32_t getInputPadProduct() { return 0; }
bool isInputPadXInput() { return false; }

}  // namespace vantor
