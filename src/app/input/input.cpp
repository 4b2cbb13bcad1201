// The input layer: device scan, polls, logical buttons, commands, sticks and help labels.
#include "app/input/input.h"

#include <cmath>

#include "app/input/pad_layout.h"
#include "system/input/standard_devices.h"
#include "platform/dinput/dinput.h"
#include "platform/win32/win32.h"
#include "save/options/system_options.h"
#include "scene/curve/envelope.h"

namespace vantor {

namespace {

// Turns one pad and one keyboard into logical buttons, commands, sticks and help labels, all kept
// in the shared state g. initInput must run first, because the device scan does nothing without
// its DirectInput interface. pollInput then refreshes the devices each frame and works out the
// pad's press edges, which isPadButton later combines with touch and keyboard answers. Queries
// also write: they record the caller's label for the button help until clearPadLabels drops it.
constexpr std::int32_t kScanInterval = 60;
// The devices are shared with other programs and deliver data only while the window is in the
// foreground.
constexpr std::uint32_t kCooperativeFlags = dinput::DISCL_NONEXCLUSIVE | dinput::DISCL_FOREGROUND;
constexpr std::uint8_t kKeyRepeatDelay = 10;
constexpr std::uint8_t kKeyRepeatInterval = 5;

// Canonical pad button of each logical button.
constexpr std::uint32_t kCanonical[kPadButtonCount] = {0, 2, 3,  1,  4,  6,  8,  5,
                                                       7, 9, 10, 11, 24, 22, 21, 23};

// Keys of each logical button (HID usages; 0 is no key).
struct ButtonKeys {
    std::uint8_t first;
    std::uint8_t second;
    std::uint8_t third;
};
constexpr ButtonKeys kKeys[kPadButtonCount] = {
    {0x0E, 0, 0}, {0x0F, 0x2C, 0x58}, {0x33, 0x2A, 0}, {0x12, 0, 0},
    {0x0C, 0, 0}, {0, 0, 0},          {0, 0, 0},       {0x13, 0, 0},
    {0, 0, 0},    {0, 0, 0x5D},       {0x1E, 0, 0x63}, {0x27, 0, 0x62},
    {0x50, 0, 0}, {0x4F, 0, 0},       {0x52, 0, 0},    {0x51, 0, 0},
};

// Logical button of each pad command.
constexpr std::uint32_t kCommandButtons[] = {14, 15, 13, 12, 2, 1, 1};
constexpr std::uint32_t kCommandCount = sizeof(kCommandButtons) / sizeof(kCommandButtons[0]);

struct StickKeys {
    std::uint8_t up, down, left, right;
};
constexpr StickKeys kStickKeys[2] = {{0x1A, 0x16, 0x04, 0x07}, {0x60, 0x5A, 0x5C, 0x5E}};

struct InputState {
    dinput::IDirectInput8A* directInput = nullptr;
    mgfx::CDX9StandardPad* pad = nullptr;
    mgfx::CDX9StandardKeyboard* keyboard = nullptr;
    dinput::GUID padInstance{};
    std::uint32_t padProduct = 0;
    bool xinput = false;
    bool swap = false;
    std::int32_t scanCounter = 0;
    // Indexed by the button after the swap: with the swap on, a label given for button 1 is stored
    // under 2. The pointers are the callers' own, so the strings must outlive the frame.
    const char* labels[kPadButtonCount] = {};
    // Holds just the last label pushed out by takeLabel; an earlier one is forgotten.
    const char* displaced[kPadButtonCount] = {};
    const char* stickLabels[2] = {};
    // Pad press edges of the latest pollInput, indexed like the labels. Keyboard presses are not
    // in here.
    bool pressed[kPadButtonCount] = {};
    VNTouch* touch = nullptr;
    VNCurve<float>* envelope = nullptr;
};

InputState g;
// The window pads and keyboards are created for; kept across initInput and shutdownInput.
void* g_window = nullptr;

void clearPressed() {
    for (bool& p : g.pressed) p = false;
}

// Uses g.keyboard unchecked, so callers test it first. A count of exactly 1 is a press, any
// nonzero count is held, and an unknown mode answers false.
bool keyTest(std::uint32_t usage, std::uint32_t mode) {
    const std::uint8_t count = g.keyboard->getKeyCount(usage);
    if (mode == PAD_QUERY_HELD) return count != 0;
    if (mode == PAD_QUERY_PRESSED) return count == 1;
    return false;
}

bool keyDown(std::uint32_t usage) { return g.keyboard->getKeyCount(usage) != 0; }

bool isLabelStrong(const char* label) {
    // The unsigned cast matters: where char is signed, a byte such as 0xE3 would be negative and
    // fail the 0x80 test.
    const unsigned char c = static_cast<unsigned char>(label[0]);
    return c >= 0x80 || c == '~' || c == '^';
}

void takeLabel(std::uint32_t button, const char* label) {
    const char* old = g.labels[button];
    // Compares addresses, not text. Repeating the same string in a frame therefore does not
    // overwrite the displaced label with a copy of the current one.
    if (old == label) return;
    if (old) g.displaced[button] = old;
    g.labels[button] = label;
}

void scanDevices() {
    if (!g.directInput) return;
    const mgfx::S_DX9_INPUT_CREATE_PARAM param{g_window, g.directInput, kCooperativeFlags};
    // A device is looked for only while its pointer is null; once found, it is kept until
    // shutdownInput.
    if (!g.pad) {
        if (mgfx::CDX9StandardPad* pad = mgfx::createStandardPad(&param)) {
            // With the pad's own dead zone at zero, the one passed to readStick decides.
            pad->setDeadZone(0.0f);
            g.padInstance = pad->getInstanceId();
            g.padProduct = pad->getProductId().Data1;
            if (isXInputDevice(g.padProduct)) g.xinput = true;
            pad->setLayoutCallback(padLayoutCallback);
            g.pad = pad;
        }
    }
    if (!g.keyboard) {
        if (mgfx::CDX9StandardKeyboard* keyboard = mgfx::createStandardKeyboard(0, &param)) {
            keyboard->setRepeat(kKeyRepeatDelay, kKeyRepeatInterval);
            g.keyboard = keyboard;
        }
    }
}

void readStick(std::uint32_t stick, float* x, float* y, const char* label, float deadZone) {
    if (g.pad) {
        g.stickLabels[stick] = label;
        if (stick == 0) {
            g.pad->getLeftStickF(x, y);
        } else {
            g.pad->getRightStickF(x, y);
        }
        // The dead zone works on each axis alone, bounds included: with 0.25, (0.2, 0.9) becomes
        // (0, 0.9). If both axes end at zero, the keyboard gets its turn.
        if (-deadZone <= *x && *x <= deadZone) *x = 0.0f;
        if (-deadZone <= *y && *y <= deadZone) *y = 0.0f;
        if (*x != 0.0f || *y != 0.0f) return;
    }
    *x = 0.0f;
    *y = 0.0f;
    if (!g.keyboard) return;
    const StickKeys& keys = kStickKeys[stick];
    // With opposite keys down together, up wins over down and left over right.
    const float ky = keyDown(keys.up) ? 1.0f : keyDown(keys.down) ? -1.0f : 0.0f;
    const float kx = keyDown(keys.left) ? -1.0f : keyDown(keys.right) ? 1.0f : 0.0f;
    // Leaving here also avoids dividing by a zero length. Up and right together give length 1.414,
    // so each axis becomes about 0.707 and a diagonal is no stronger than a straight push.
    if (kx == 0.0f && ky == 0.0f) return;
    const float length = std::sqrt(kx * kx + ky * ky);
    *x = kx / length;
    *y = ky / length;
}

}  // namespace

void setInputWindow(void* window) { g_window = window; }

void initInput() {
    // Releases whatever an earlier call created, so calling this twice does not leak. The window
    // and the button swap survive.
    shutdownInput();
    g.scanCounter = 0;
    clearPadLabels();
    clearPressed();

    // No module handle on this platform; the result is not tested: without an interface no
    // device is ever created.
    void* directInput = nullptr;
    dinput::DirectInput8Create(nullptr, dinput::DIRECTINPUT_VERSION, dinput::IID_IDirectInput8A,
                               &directInput, nullptr);
    g.directInput = static_cast<dinput::IDirectInput8A*>(directInput);

    if (!g.envelope) {
        g.envelope = new VNCurve<float>();  // keyed mode (easing -1) until started
    }
    g.touch = new VNTouchDummy();
    g.touch->initialise();
}

void shutdownInput() {
    if (g.touch) {
        g.touch->finalise();
        delete g.touch;
        g.touch = nullptr;
    }
    delete g.envelope;
    g.envelope = nullptr;
    // Detached before the release, so that a pad still referenced elsewhere no longer calls into
    // this layer.
    if (g.pad) g.pad->setLayoutCallback(nullptr);
    mgfx::safeRelease(g.pad);
    mgfx::safeRelease(g.keyboard);
    // The interface goes after the devices that were created from it.
    if (g.directInput) {
        g.directInput->Release();
        g.directInput = nullptr;
    }
    // The identification belonged to the pad just released.
    g.padInstance = {};
    g.padProduct = 0;
    g.xinput = false;
}

void pollInput() {
    // Counting from 0, the first scan after initInput falls on the 60th poll, so no device exists
    // before then.
    if (++g.scanCounter >= kScanInterval) {
        g.scanCounter = 0;
        scanDevices();
    }
    if (g.pad) {
        g.pad->poll();
        const mgfx::S_DX9_PAD_STATE& now = g.pad->getCurrent();
        const mgfx::S_DX9_PAD_STATE& before = g.pad->getPrevious();
        for (std::uint32_t b = 0; b < kPadButtonCount; ++b) {
            const std::uint32_t c = kCanonical[b];
            // A press is down now and up in the previous state, so it lasts for one poll. Logical
            // button 3, for example, reads rgbButtons[1]; the 128 bound is the size of that array.
            g.pressed[b] = now.valid && c < 128 && now.state.rgbButtons[c] != 0 &&
                           before.state.rgbButtons[c] == 0;
        }
    }
    if (g.keyboard) g.keyboard->poll();
    if (g.touch) g.touch->update();
}

void refreshPadInput() {
    if (g.pad) g.pad->poll();
    if (g.keyboard) g.keyboard->poll();
    // Drops the pad's edges, so isPadButton reports no pad press until the next pollInput, while
    // held queries still use the fresh state.
    clearPressed();
}

bool isPadButton(std::uint32_t button, std::uint32_t mode, const char* label) {
    if (button >= kPadButtonCount) return false;
    // 3 - button turns 1 into 2 and 2 into 1. Everything below, the keyboard test included, uses
    // the swapped number.
    if (g.swap && (button == 1 || button == 2)) button = 3 - button;
    // Without a pad neither touch nor the label is handled; only the keyboard answers.
    if (!g.pad) return isPadButtonRaw(button, mode);

    if (label && label[0]) {
        const char* old = g.labels[button];
        if (!old) {
            // The first label stands unless it begins with "#" or the new one is strong. After
            // "##+1", "Open" takes over; a later "Close" is ignored, but "~Close" would replace
            // it.
            g.labels[button] = label;
        } else if (old[0] == '\0' || old[0] == '#' || isLabelStrong(label)) {
            takeLabel(button, label);
        }
    }

    bool r;
    if (mode == PAD_QUERY_PRESSED) {
        // Touch and keyboard answers return at once, so only pad input reaches the wake-up calls
        // below.
        if ((g.touch && g.touch->pressed(button)) || isPadButtonRaw(button, mode)) return true;
        r = g.pressed[button];
    } else if (mode == PAD_QUERY_HELD) {
        if ((g.touch && g.touch->held(button)) || isPadButtonRaw(button, mode)) return true;
        r = g.pad->isHeld(kCanonical[button]);
    } else {
        return false;
    }
    if (r) {
        // The user is present: keep the display and the system awake.
        win32::SetThreadExecutionState(win32::ES_CONTINUOUS | win32::ES_DISPLAY_REQUIRED |
                                       win32::ES_SYSTEM_REQUIRED);
        // ES_CONTINUOUS alone ends the standing request made just above. The idle timers have been
        // reset, but the system may sleep again once the pad is left alone.
        win32::SetThreadExecutionState(win32::ES_CONTINUOUS);
    }
    return r;
}

bool isPadCommand(std::uint32_t command, std::uint32_t mode, const char* label) {
    if (command >= kCommandCount) return false;
    const std::uint32_t button = kCommandButtons[command];
    const bool r = isPadButton(button, mode, label);
    if (label && label[0]) {
        // isPadButton swapped only its own copy, so the swap is repeated to reach the same label
        // slot. Here the label always wins, whatever its first character, and is recorded even
        // without a pad.
        std::uint32_t physical = button;
        if (g.swap && (button == 1 || button == 2)) physical = 3 - button;
        takeLabel(physical, label);
    }
    return r;
}

bool isPadButtonRaw(std::uint32_t button, std::uint32_t mode) {
    if (!g.keyboard || button >= kPadButtonCount) return false;
    const ButtonKeys& keys = kKeys[button];
    std::uint8_t key = keys.first;
    // The second key counts only while the first is absent or up; the third is tested on its own.
    // No swap is applied here, so callers pass the button already swapped.
    if (key == 0 || g.keyboard->getKeyCount(key) == 0) key = keys.second;
    if (key != 0 && keyTest(key, mode)) return true;
    return keys.third != 0 && keyTest(keys.third, mode);
}

bool isKeyboardKey(std::uint32_t usage, std::uint32_t mode) {
    return g.keyboard && keyTest(usage, mode);
}

bool isNoPadButtonHeldExcept(std::uint32_t button) {
    for (std::uint32_t b = 0; b < kPadButtonCount; ++b) {
        // Buttons 5, 6, 8 and 9 never count as held here. The empty label below keeps this check
        // from leaving help labels behind.
        if (b == button || b == 5 || b == 6 || b == 8 || b == 9) continue;
        if (isPadButton(b, PAD_QUERY_HELD, "")) return false;
    }
    return true;
}

void getPadStickLeft(float* x, float* y, const char* label, float deadZone) {
    readStick(0, x, y, label, deadZone);
}

void getPadStickRight(float* x, float* y, const char* label, float deadZone) {
    readStick(1, x, y, label, deadZone);
}

float getCameraRotationInput(std::uint32_t axis) {
    constexpr float kDeadZone = 0.25f;
    float x = 0.0f;
    float y = 0.0f;
    switch (axis) {
        // Axes 0 and 1 read the same stick, so the label of whichever is asked last remains.
        case 0:
            getPadStickRight(&x, &y, "##IV_CAMERA_ROT_X", kDeadZone);
            return -y;
        case 1:
            getPadStickRight(&x, &y, "##IV_CAMERA_ROT_Y", kDeadZone);
            return x;
        case 2: {
            float v = 0.0f;
            // Buttons 7 and 8 held together cancel out to 0.
            if (isPadButton(7, PAD_QUERY_HELD, "##+1")) v += 1.0f;
            if (isPadButton(8, PAD_QUERY_HELD, "##-1")) v -= 1.0f;
            return v;
        }
        default:
            return 0.0f;
    }
}

// TolmApp::onUpdate calls this each frame; labels recorded before it are lost, those recorded
// after it last until the next call.
void clearPadLabels() {
    for (std::uint32_t b = 0; b < kPadButtonCount; ++b) {
        g.labels[b] = nullptr;
        g.displaced[b] = nullptr;
    }
    g.stickLabels[0] = g.stickLabels[1] = nullptr;
}

void clearConfirmCancelLabels() {
    // Both slots are cleared together, so the result is the same whether or not the swap is set.
    for (const std::uint32_t b : {1u, 2u}) {
        g.labels[b] = nullptr;
        g.displaced[b] = nullptr;
    }
}

bool isTouchButton(std::uint32_t, std::uint32_t) { return false; }
bool isDebugKeyboardKey(std::uint32_t, std::uint32_t) { return false; }

void startInputEnvelope(float start, float end, std::int32_t curveIndex, float rate) {
    // A start request during a running envelope is dropped, not queued.
    if (!g.envelope || g.envelope->isRunning()) return;
    g.envelope->start(curveIndex, start, end, rate);
}

void updateInputEnvelope(float frameTime) {
    // The envelope stands still while the option switch is anything but 1.
    if (g.envelope && getSystemOptionSwitch() == 1) g.envelope->advance(frameTime);
}

// Borrowed pointer: shutdownInput deletes the envelope, so do not keep it across a restart of the
// input layer.
const VNCurve<float>* getInputEnvelope() { return g.envelope; }

// Takes effect from the next query; labels already recorded stay in their old slots.
void setPadButtonSwap(bool swap) { g.swap = swap; }
bool getPadButtonSwap() { return g.swap; }

const char* getPadButtonLabel(std::uint32_t button) {
    // No swap is applied: while it is set, the label given for button 1 is read with 2.
    return button < kPadButtonCount ? g.labels[button] : nullptr;
}

const char* getPadButtonDisplacedLabel(std::uint32_t button) {
    return button < kPadButtonCount ? g.displaced[button] : nullptr;
}

const char* getPadStickLabel(std::uint32_t stick) {
    return stick < 2 ? g.stickLabels[stick] : nullptr;
}

bool isPadLabelShown(const char* label) { return label && label[0] && label[0] != '#'; }

// Null until a scan has found a pad, and not to be kept past shutdownInput, which gives up the
// layer's reference.
mgfx::CDX9StandardPad* getInputPad() { return g.pad; }
mgfx::CDX9StandardKeyboard* getInputKeyboard() { return g.keyboard; }
std::uint32_t getInputPadProduct() { return g.padProduct; }
bool isInputPadXInput() { return g.xinput; }

}  // namespace vantor
