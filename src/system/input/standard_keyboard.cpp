// The buffered DirectInput keyboard: creation, polls with key repeat, and the keyboard registry.
#include <new>

#include "system/input/device_setup.h"
#include "system/input/key_codes.h"
#include "system/input/standard_devices.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

// Opens a buffered keyboard and turns its input into a list of key events for each poll, with
// repeats of the last key. createStandardKeyboard sets up, registers and acquires the device under
// the system lock. After that, poll empties the event list, reads the buffer and passes each entry
// to convert, which updates the modifiers, locks and counts and sends presses to queue. The
// per-key counts link the two sides: they tell the caller how long a key is held and also time the
// repeat.
constexpr S_ALLOCATION_INFO kKeyboardAllocation{ALLOC_TAG_CHUNK_STREAM, 0};  // tag 3

// Keyboard registry; changed only under the system lock.
detail::DeviceRegistry g_keyboards;

// Must run before the device is acquired, because DirectInput refuses a new buffer size
// afterwards. The size equals the array in poll, so one read can take the whole buffer.
bool setBufferSize(dinput::IDirectInputDevice8A* device) {
    dinput::DIPROPDWORD size{};
    size.diph.dwSize = sizeof size;
    size.diph.dwHeaderSize = sizeof size.diph;
    size.diph.dwObj = 0;
    size.diph.dwHow = dinput::DIPH_DEVICE;
    size.dwData = kKeyEventCapacity;
    return dinput::SUCCEEDED(device->SetProperty(dinput::DIPROP::BUFFERSIZE, &size.diph));
}

}  // namespace

CDX9StandardKeyboard* createStandardKeyboard(std::uint32_t lockToggles,
                                             const S_DX9_INPUT_CREATE_PARAM* param) {
    CDX9System* system = getSystem();
    if (system == nullptr || param == nullptr) return nullptr;
    system->lockSystem();
    // The steps sit in a lambda so that an early return still reaches the unlock below.
    CDX9StandardKeyboard* keyboard = [&]() -> CDX9StandardKeyboard* {
        if (g_keyboards.isFull()) return nullptr;
        detail::FoundDevice found;
        if (!detail::openFirstDevice(*param, dinput::DI8DEVCLASS_KEYBOARD,
                                     dinput::DI8DEVTYPE_KEYBOARD, g_keyboards, dinput::c_dfDIKeyboard,
                                     &found)) {
            return nullptr;
        }
        dinput::IDirectInputDevice8A* device = found.device;
        void* memory = nullptr;
        if (!setBufferSize(device) ||
            (memory = system->getAllocator()->allocateZeroed(sizeof(CDX9StandardKeyboard),
                                                             &kKeyboardAllocation)) == nullptr) {
            // No keyboard object owns the interface yet, so it is released here.
            device->Release();
            return nullptr;
        }
        auto* created = new (memory) CDX9StandardKeyboard();
        detail::registerDevice(g_keyboards, created, found);
        created->m_layoutKind = found.subtype;
        created->m_locks = lockToggles;
        created->m_repeatDelay = 10;
        created->m_repeatInterval = 2;
        created->addRef();
        // The result is not checked: poll acquires again when its own calls fail.
        device->Acquire();
        return created;
    }();
    system->unlockSystem();
    return keyboard;
}

// Destroys this object, so nothing may touch it after the call.
void CDX9StandardKeyboard::onFinalRelease() { detail::releaseDevice(g_keyboards, this); }

bool CDX9StandardKeyboard::poll() {
    m_eventCount = 0;
    if (m_device == nullptr) return false;
    dinput::HRESULT hr = m_device->Poll();
    // DI_NOEFFECT is the normal answer of a device that needs no polling. On other codes the
    // device is acquired again and this poll reports no events.
    if (hr != dinput::DI_OK && hr != dinput::DI_NOEFFECT) {
        m_device->Acquire();
        return false;
    }
    dinput::DIDEVICEOBJECTDATA data[kKeyEventCapacity];
    dinput::DWORD count = kKeyEventCapacity;
    hr = m_device->GetDeviceData(sizeof(dinput::DIDEVICEOBJECTDATA), data, &count, 0);
    // An overflow still delivers the entries that were kept, so they are processed.
    if (hr != dinput::DI_OK && hr != dinput::DI_BUFFEROVERFLOW) {
        m_device->Acquire();
        return false;
    }
    if (count > kKeyEventCapacity) count = kKeyEventCapacity;

    if (count == 0) {
        // Key repeat of the last key pressed.
        if (m_lastKey == 0 || m_repeatDelay == 0) return false;
        std::uint8_t& held = m_counts[m_lastKey & 0xFF];
        const std::uint32_t c = held;
        // A key pressed and released within one batch is still the last key, but its count is 0
        // and it must not repeat.
        if (c == 0) return false;
        // With delay 10 and interval 2, a press sets the count to 1 and nine empty polls raise it
        // to 10; the next one fires and leaves 11. The poll after that computes 11 - 2 + 1 = 10,
        // so the key fires again on the second poll. A repeat skips convert and therefore flips no
        // lock.
        if (c == m_repeatDelay) {
            const bool japanese = m_layoutKind == dinput::DI8DEVTYPEKEYBOARD_JAPAN106;
            queue(m_lastKey, keys::keyCharacter(m_lastKey, japanese, m_modifiers, m_locks));
            return true;
        }
        std::uint32_t next = c;
        if (c > m_repeatDelay) {
            // Never back to 0 or 1 (released or just pressed) whatever the interval.
            next = c > m_repeatInterval + 1u ? c - m_repeatInterval : 1u;
        }
        if (c < 255) ++next;
        held = static_cast<std::uint8_t>(next > 255 ? 255 : next);
        return false;
    }

    // Any buffered event ends the current repeat, even a release of another key; a press in this
    // batch starts a new one.
    m_lastKey = 0;
    for (dinput::DWORD i = 0; i < count; ++i) convert(data[i].dwOfs, (data[i].dwData & 0x80) != 0);
    return true;
}

void CDX9StandardKeyboard::convert(std::uint32_t dik, bool press) {
    const bool japanese = m_layoutKind == dinput::DI8DEVTYPEKEYBOARD_JAPAN106;
    const keys::KeyMapping key = keys::mapKey(dik, japanese, m_locks);
    switch (key.kind) {
        case keys::KeyKind::Ignored:
            return;
        case keys::KeyKind::Modifier:
            if (press) {
                m_modifiers |= key.modifier;
            } else {
                m_modifiers &= ~static_cast<std::uint32_t>(key.modifier);
            }
            return;
        case keys::KeyKind::Key:
            if (!press) {
                // The low 8 bits do not depend on Num Lock, so the release clears the right count
                // even if the toggle changed while the key was held.
                m_counts[key.code & 0xFF] = 0;
                return;
            }
            // Flipped before the character lookup, so the lookup sees the new state. A lock of 0
            // changes nothing.
            m_locks ^= key.lock;
            queue(key.code, keys::keyCharacter(key.code, japanese, m_modifiers, m_locks));
            return;
    }
}

void CDX9StandardKeyboard::queue(std::uint16_t code, std::uint16_t character) {
    // A press beyond the limit leaves its count and the last key untouched.
    if (m_eventCount >= kMaxQueuedKeys) return;
    std::uint8_t& held = m_counts[code & 0xFF];
    // Stops at 255, since wrapping to 0 would make a held key look released.
    if (held != 255) ++held;
    m_eventCodes[m_eventCount] = code;
    m_eventChars[m_eventCount] = character;
    ++m_eventCount;
    m_lastKey = code;
}

std::uint32_t getOpenKeyboardCount() { return g_keyboards.count; }

}  // namespace mgfx
