// The engine's input layer: at most one pad and one keyboard, polled once per frame, answering
// sixteen logical buttons (held or pressed), seven commands, two sticks and the camera input,
// and collecting one help label per button for the current frame.
//
// Module state with free functions, game thread only. Devices appear through the device scan of
// the polls (every 60 polls while one is missing). Labels are the callers' strings, never
// copied; a label beginning with "#" marks a button used without text.
#pragma once

#include <cstdint>

namespace mgfx {
class CDX9StandardPad;
class CDX9StandardKeyboard;
}  // namespace mgfx

namespace vantor {

template <class T>
class VNCurve;

enum : std::uint32_t { PAD_QUERY_HELD = 0, PAD_QUERY_PRESSED = 1 };
constexpr std::uint32_t kPadButtonCount = 16;

// The window devices are created for (the framework's game window); null until set.
void setInputWindow(void* window);
void initInput();
void shutdownInput();
void pollInput();
void refreshPadInput();

bool isPadButton(std::uint32_t button, std::uint32_t mode, const char* label);
bool isPadCommand(std::uint32_t command, std::uint32_t mode, const char* label);
bool isPadButtonRaw(std::uint32_t button, std::uint32_t mode);
bool isKeyboardKey(std::uint32_t usage, std::uint32_t mode);
bool isNoPadButtonHeldExcept(std::uint32_t button);
void getPadStickLeft(float* x, float* y, const char* label, float deadZone);
void getPadStickRight(float* x, float* y, const char* label, float deadZone);
float getCameraRotationInput(std::uint32_t axis);
void clearPadLabels();
// Clears this frame's help labels of the confirm and cancel buttons (1 and 2).
void clearConfirmCancelLabels();
bool isTouchButton(std::uint32_t usage, std::uint32_t mode);
bool isDebugKeyboardKey(std::uint32_t usage, std::uint32_t mode);

void startInputEnvelope(float start, float end, std::int32_t curveIndex, float rate);
void updateInputEnvelope(float frameTime);
// The input envelope (null outside initInput/shutdownInput).
const VNCurve<float>* getInputEnvelope();

// Logical buttons 1 and 2 exchange roles while the swap is set.
void setPadButtonSwap(bool swap);
bool getPadButtonSwap();

// Label reads for the button help.
const char* getPadButtonLabel(std::uint32_t button);
const char* getPadButtonDisplacedLabel(std::uint32_t button);
const char* getPadStickLabel(std::uint32_t stick);
// Non-null, non-empty and not beginning with "#".
bool isPadLabelShown(const char* label);

// The devices the layer holds (no reference added), the pad's product word and XInput flag.
mgfx::CDX9StandardPad* getInputPad();
mgfx::CDX9StandardKeyboard* getInputKeyboard();
std::uint32_t getInputPadProduct();
bool isInputPadXInput();

// The touch interface; the dummy is the only implementation.
class VNTouch {
public:
    virtual ~VNTouch() = default;
    virtual void initialise() = 0;
    virtual void finalise() = 0;
    virtual void update() = 0;
    virtual bool pressed(std::uint32_t button) = 0;
    virtual bool held(std::uint32_t button) = 0;
    virtual bool query3(std::uint32_t button) = 0;
};

class VNTouchDummy : public VNTouch {
public:
    void initialise() override {}
    void finalise() override {}
    void update() override {}
    bool pressed(std::uint32_t) override { return false; }
    bool held(std::uint32_t) override { return false; }
    bool query3(std::uint32_t) override { return false; }
};

}  // namespace vantor
