// The graphics library's two DirectInput devices: the game pad and the buffered keyboard.
//
// Each device owns one DirectInput device interface and is a safe resource (count under the
// system lock). Creation and release change a per-class registry of 16 slots under the system
// lock. Polls and reads run on the game thread only; the pad's recorder and player slots are
// locked streams that another component may attach or detach between polls.
#pragma once

#include <cstdint>

#include "platform/dinput/dinput.h"
#include "system/mgfx/resource.h"

namespace mgfx {

struct S_LOCKED_STREAM;

// Passed by address to both creation operations.
struct S_DX9_INPUT_CREATE_PARAM {
    void* window;
    dinput::IDirectInput8A* directInput;
    std::uint32_t cooperativeFlags;  // the engine passes 6 (non-exclusive, foreground)
};

// One poll's state: the valid flag and the joystick state, its buttons in canonical order once
// the layout callback has run.
struct S_DX9_PAD_STATE {
    std::uint8_t valid;
    dinput::DIJOYSTATE2 state;
};

// Called after every successful device read: (state, X band low, Y band low, X band high,
// Y band high).
using PadLayoutCallback = void (*)(S_DX9_PAD_STATE* state, std::int32_t xLow, std::int32_t yLow,
                                   std::int32_t xHigh, std::int32_t yHigh);

constexpr std::uint32_t kPadRecordBytes = 12;

// What the pad and the keyboard share: the DirectInput device, its identifiers, the links and
// the slot of its class's registry.
class CDX9InputDevice : public CSafeResource {
public:
    const dinput::GUID& getInstanceId() const { return m_instance; }
    const dinput::GUID& getProductId() const { return m_product; }
    std::int32_t getSlot() const { return m_slot; }

    dinput::IDirectInputDevice8A* m_device = nullptr;
    dinput::GUID m_instance{};
    dinput::GUID m_product{};
    CDX9InputDevice* m_next = nullptr;
    CDX9InputDevice* m_prev = nullptr;
    std::int32_t m_slot = -1;
};

class CDX9StandardPad : public CDX9InputDevice {
public:
    // Unacquires, releases the device, frees the slot and the memory (under the system lock).
    void onFinalRelease() override;

    // One poll (or one record of the player); answers whether the new state is valid.
    bool poll();

    // Reads of the current state; false or 0 when it is not valid.
    bool isHeld(std::uint32_t button) const;
    bool isPressed(std::uint32_t button) const;
    void getLeftStick(std::int32_t* x, std::int32_t* y) const;
    void getRightStick(std::int32_t* x, std::int32_t* y) const;
    void getLeftStickF(float* x, float* y) const;
    void getRightStickF(float* x, float* y) const;

    // Fraction of full scale; recomputes the four band limits.
    void setDeadZone(float fraction);
    void setLayoutCallback(PadLayoutCallback callback) { m_layout = callback; }
    void setRecorder(S_LOCKED_STREAM* recorder) { m_recorder = recorder; }
    void setPlayer(S_LOCKED_STREAM* player) { m_player = player; }

    float getDeadZone() const { return m_deadZone; }
    const S_DX9_PAD_STATE& getCurrent() const { return m_current; }
    const S_DX9_PAD_STATE& getPrevious() const { return m_previous; }
    std::int32_t getXBandLow() const { return m_xLow; }
    std::int32_t getXBandHigh() const { return m_xHigh; }
    std::int32_t getYBandLow() const { return m_yLow; }
    std::int32_t getYBandHigh() const { return m_yHigh; }

    // The 12-byte input record of a key log (little-endian).
    static void packRecord(const S_DX9_PAD_STATE& state, std::int32_t xLow, std::int32_t yLow,
                           std::int32_t xHigh, std::int32_t yHigh,
                           std::uint8_t record[kPadRecordBytes]);
    static void unpackRecord(const std::uint8_t record[kPadRecordBytes], S_DX9_PAD_STATE* state);

private:
    friend CDX9StandardPad* createStandardPad(const S_DX9_INPUT_CREATE_PARAM* param);
    CDX9StandardPad() = default;

    S_DX9_PAD_STATE m_previous{};
    S_DX9_PAD_STATE m_current{};
    float m_deadZone = 0.3f;
    std::int32_t m_xLow = 0;
    std::int32_t m_xHigh = 0;
    std::int32_t m_yLow = 0;
    std::int32_t m_yHigh = 0;
    S_LOCKED_STREAM* m_recorder = nullptr;
    S_LOCKED_STREAM* m_player = nullptr;
    PadLayoutCallback m_layout = nullptr;
};

// The first attached game controller that no open pad uses, or null.
CDX9StandardPad* createStandardPad(const S_DX9_INPUT_CREATE_PARAM* param);

// Lock toggles and modifiers of the keyboard.
enum : std::uint32_t {
    KEY_LOCK_NUM = 0x01,
    KEY_LOCK_CAPS = 0x02,
    KEY_LOCK_SCROLL = 0x04,
    KEY_LOCK_INSERT = 0x20,
};
// Key codes are HID usages in the low 8 bits; this bit marks a key without a character.
constexpr std::uint16_t KEY_NO_CHARACTER = 0x8000;
constexpr std::uint32_t kKeyEventCapacity = 62;
constexpr std::uint32_t kMaxQueuedKeys = 61;

class CDX9StandardKeyboard : public CDX9InputDevice {
public:
    void onFinalRelease() override;

    // One poll; true when a key event was read or a repeat fired.
    bool poll();

    // 0 up, 1 pressed in the last poll, higher while held (low 8 bits of the code).
    std::uint8_t getKeyCount(std::uint32_t code) const { return m_counts[code & 0xFF]; }
    std::uint32_t getEventCount() const { return m_eventCount; }
    std::uint16_t getEventCode(std::uint32_t i) const { return m_eventCodes[i]; }
    std::uint16_t getEventChar(std::uint32_t i) const { return m_eventChars[i]; }
    void setRepeat(std::uint8_t delay, std::uint8_t interval) {
        m_repeatDelay = delay;
        m_repeatInterval = interval;
    }
    std::uint8_t getLayoutKind() const { return m_layoutKind; }
    std::uint32_t getLockToggles() const { return m_locks; }
    std::uint32_t getModifiers() const { return m_modifiers; }
    std::uint16_t getLastKey() const { return m_lastKey; }

private:
    friend CDX9StandardKeyboard* createStandardKeyboard(std::uint32_t lockToggles,
                                                        const S_DX9_INPUT_CREATE_PARAM* param);
    CDX9StandardKeyboard() = default;
    // Converts one buffered event (DirectInput code, press flag).
    void convert(std::uint32_t dik, bool press);
    void queue(std::uint16_t code, std::uint16_t character);

    std::uint8_t m_layoutKind = 0;
    std::uint32_t m_locks = 0;
    std::uint32_t m_modifiers = 0;
    std::uint32_t m_eventCount = 0;
    std::uint16_t m_eventCodes[kKeyEventCapacity] = {};
    std::uint16_t m_eventChars[kKeyEventCapacity] = {};
    std::uint8_t m_repeatDelay = 10;
    std::uint8_t m_repeatInterval = 2;
    std::uint16_t m_lastKey = 0;
    std::uint8_t m_counts[256] = {};
};

CDX9StandardKeyboard* createStandardKeyboard(std::uint32_t lockToggles,
                                             const S_DX9_INPUT_CREATE_PARAM* param);

// Open devices of each class (for tests and diagnostics).
std::uint32_t getOpenPadCount();
std::uint32_t getOpenKeyboardCount();

}  // namespace mgfx
