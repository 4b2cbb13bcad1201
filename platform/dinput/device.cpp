// DirectInput stand-in: the device object (capabilities, objects, properties, acquisition, reads).
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dinput/registry.h"

namespace dinput {
namespace {

using Lock = std::lock_guard<std::mutex>;

// The order is that of lX to lRz in DIJOYSTATE2, because the axis number also gives the byte
// offset (number * 4).
constexpr const char* kAxisNames[kPadAxes] = {"X Axis",     "Y Axis",     "Z Axis",
                                              "X Rotation", "Y Rotation", "Z Rotation"};

// The kind bits fill the low byte and the instance number starts at bit 8: button 3 is 4 | 0x300 =
// 0x304. rangeAxis takes identifiers apart by the same layout, so the two must change together.
DWORD objectId(DWORD kindBit, int instance) {
    return kindBit | (static_cast<DWORD>(instance) << 8);
}

// Fields not set here, such as guidType and dwFlags, stay zero. A name too long for tszName is
// cut, still with its terminator.
DIDEVICEOBJECTINSTANCEA object(DWORD kindBit, int instance, DWORD offset, const char* name) {
    DIDEVICEOBJECTINSTANCEA o{};
    o.dwSize = sizeof o;
    o.dwOfs = offset;
    o.dwType = objectId(kindBit, instance);
    std::snprintf(o.tszName, sizeof o.tszName, "%s", name);
    return o;
}

// The objects of a device in enumeration order, filtered by DIDFT_* kind bits (0 for all).
platform::CrtVector<DIDEVICEOBJECTINSTANCEA> objectsOf(const Entry& e, DWORD flags) {
    // DIDFT_ALL is 0 and shares no bit with any kind, so it needs its own test. The combined masks
    // work through the bit test: DIDFT_AXIS (3) contains DIDFT_ABSAXIS (2), and DIDFT_BUTTON (0xC)
    // contains DIDFT_PSHBUTTON (4).
    const auto wanted = [&](DWORD kindBit) { return flags == DIDFT_ALL || (flags & kindBit) != 0; };
    platform::CrtVector<DIDEVICEOBJECTINSTANCEA> list;
    char name[32];
    if (e.kind == Kind::Keyboard) {
        // A keyboard has nothing but keys, so asking it for axes or hats gives an empty list, not
        // an error.
        if (!wanted(DIDFT_PSHBUTTON)) return list;
        for (int key = 0; key < 256; ++key) {
            std::snprintf(name, sizeof name, "Key %d", key);
            list.push_back(object(DIDFT_PSHBUTTON, key, static_cast<DWORD>(key), name));
        }
        return list;
    }
    if (wanted(DIDFT_ABSAXIS)) {
        for (int axis = 0; axis < kPadAxes; ++axis) {
            // Each axis is a 4-byte LONG from offset 0 on: axis 3 sits at 12, which is lRx.
            list.push_back(
                object(DIDFT_ABSAXIS, axis, static_cast<DWORD>(axis) * 4, kAxisNames[axis]));
        }
    }
    if (wanted(DIDFT_PSHBUTTON)) {
        for (int button = 0; button < e.buttons; ++button) {
            std::snprintf(name, sizeof name, "Button %d", button);
            // Buttons take one byte each, so the button number is added to the offset unscaled.
            list.push_back(
                object(DIDFT_PSHBUTTON, button, kButtonOffset + static_cast<DWORD>(button), name));
        }
    }
    if (wanted(DIDFT_POV)) list.push_back(object(DIDFT_POV, 0, kPovOffset, "Hat Switch"));
    return list;
}

// The pad axis a DIPROP_RANGE header names: its index, or -1 with the error in *hr.
int rangeAxis(const Entry& e, const DIPROPHEADER& h, HRESULT* hr) {
    *hr = DIERR_OBJECTNOTFOUND;
    // A keyboard leaves with DIERR_OBJECTNOTFOUND, set above as the answer for everything not
    // recognised.
    if (e.kind != Kind::Pad) return -1;
    for (int axis = 0; axis < kPadAxes; ++axis) {
        // The mask drops the top byte, which is not part of the kind or instance number. Axis 2 is
        // named either by identifier 0x202 or by offset 8.
        if ((h.dwHow == DIPH_BYID && (h.dwObj & 0x00FFFFFFu) == objectId(DIDFT_ABSAXIS, axis)) ||
            (h.dwHow == DIPH_BYOFFSET && h.dwObj == static_cast<DWORD>(axis) * 4)) {
            return axis;
        }
    }
    // An existing object that is not an axis has no range.
    const bool otherObject =
        h.dwHow == DIPH_BYID
            ? (h.dwObj & 0xFFu) == DIDFT_POV ||
                  ((h.dwObj & 0xFFu) == DIDFT_PSHBUTTON &&
                   (h.dwObj >> 8 & 0xFFFFu) < static_cast<DWORD>(e.buttons))
            : h.dwObj == kPovOffset || (h.dwObj >= kButtonOffset &&
                                        h.dwObj < kButtonOffset + static_cast<DWORD>(e.buttons));
    // On a pad with 16 buttons, identifier 0x304 (button 3) ends here, while 0x1404 (button 20)
    // does not exist and keeps DIERR_OBJECTNOTFOUND.
    if (otherObject) *hr = DIERR_UNSUPPORTED;
    return -1;
}

}  // namespace

// Takes the registry mutex, which is not recursive, so a device must be constructed with that
// mutex free.
IDirectInputDevice8A::IDirectInputDevice8A(int index) : index_(index) {
    Registry& r = Registry::get();
    Lock lock(r.mutex);
    r.add(this);
}

// Reached through the last Release, which therefore must not be called with the registry mutex
// held.
IDirectInputDevice8A::~IDirectInputDevice8A() {
    Registry& r = Registry::get();
    Lock lock(r.mutex);
    r.remove(this);
}

HRESULT IDirectInputDevice8A::GetCapabilities(DIDEVCAPS* caps) {
    Registry& r = Registry::get();
    Lock lock(r.mutex);
    // A scripted failure is taken before the arguments are looked at, so it wins over
    // DIERR_INVALIDPARAM. The other methods that script failures keep this order.
    if (const HRESULT hr = r.takeFailure(Op::GetCapabilities); FAILED(hr)) return hr;
    if (caps == nullptr || caps->dwSize != sizeof(DIDEVCAPS)) return DIERR_INVALIDPARAM;
    const Entry& e = *r.entry(index_);
    *caps = DIDEVCAPS{};
    caps->dwSize = sizeof(DIDEVCAPS);
    // An unplugged device still answers its capabilities; only this flag tells the difference.
    caps->dwFlags = e.plugged ? DIDC_ATTACHED : 0;
    caps->dwDevType = e.devType();
    caps->dwAxes = e.kind == Kind::Pad ? kPadAxes : 0;
    caps->dwButtons = static_cast<DWORD>(e.buttons);
    caps->dwPOVs = e.kind == Kind::Pad ? 1 : 0;
    return DI_OK;
}

HRESULT IDirectInputDevice8A::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* context,
                                          DWORD flags) {
    // Declared outside the locked block so that the copied list outlives the lock and the
    // callbacks can run from it.
    platform::CrtVector<DIDEVICEOBJECTINSTANCEA> list;
    {
        Registry& r = Registry::get();
        Lock lock(r.mutex);
        if (const HRESULT hr = r.takeFailure(Op::EnumObjects); FAILED(hr)) return hr;
        if (callback == nullptr) return DIERR_INVALIDPARAM;
        list = objectsOf(*r.entry(index_), flags);
    }
    // Without the lock: the callback sets properties.
    for (const DIDEVICEOBJECTINSTANCEA& o : list) {
        // Stopping early is not an error: the caller gets DI_OK either way.
        if (callback(&o, context) != DIENUM_CONTINUE) break;
    }
    return DI_OK;
}

HRESULT IDirectInputDevice8A::SetProperty(DIPROP property, const DIPROPHEADER* header) {
    Registry& r = Registry::get();
    Lock lock(r.mutex);
    if (const HRESULT hr = r.takeFailure(Op::SetProperty); FAILED(hr)) return hr;
    // Checks the common header only; each property below checks dwSize against its own struct
    // before casting to it.
    if (header == nullptr || header->dwHeaderSize != sizeof(DIPROPHEADER))
        return DIERR_INVALIDPARAM;
    if (acquired_) return DIERR_ACQUIRED;
    Entry& e = *r.entry(index_);
    switch (property) {
        case DIPROP::RANGE: {
            if (header->dwSize != sizeof(DIPROPRANGE)) return DIERR_INVALIDPARAM;
            const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
            if (range->lMin >= range->lMax) return DIERR_INVALIDPARAM;
            // A device-wide range names no object, so dwObj must be 0, and it overwrites the
            // ranges of all axes, including those set one by one before.
            if (header->dwHow == DIPH_DEVICE) {
                if (header->dwObj != 0) return DIERR_INVALIDPARAM;
                if (e.kind != Kind::Pad) return DIERR_UNSUPPORTED;
                e.ranges.fill({range->lMin, range->lMax});
                return DI_OK;
            }
            HRESULT hr = DI_OK;
            const int axis = rangeAxis(e, *header, &hr);
            if (axis < 0) return hr;
            e.ranges[static_cast<std::size_t>(axis)] = {range->lMin, range->lMax};
            // Not hr: rangeAxis leaves DIERR_OBJECTNOTFOUND in it even when it finds the axis.
            return DI_OK;
        }
        case DIPROP::AXISMODE:
        case DIPROP::BUFFERSIZE: {
            // Both properties belong to the whole device, so addressing a single object is
            // refused.
            if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE ||
                header->dwObj != 0) {
                return DIERR_INVALIDPARAM;
            }
            const DWORD value = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
            if (property == DIPROP::BUFFERSIZE) {
                // Kept twice: GetDeviceData goes by this object's own size, while the entry holds
                // the last size set through any object of the same device.
                bufferSize_ = value;
                e.bufferSize = value;
                return DI_OK;
            }
            if (value != DIPROPAXISMODE_ABS && value != DIPROPAXISMODE_REL)
                return DIERR_INVALIDPARAM;
            e.axisMode = value;
            return DI_OK;
        }
    }
    return DIERR_UNSUPPORTED;
}

HRESULT IDirectInputDevice8A::SetDataFormat(const DIDATAFORMAT* format) {
    Registry& r = Registry::get();
    Lock lock(r.mutex);
    if (const HRESULT hr = r.takeFailure(Op::SetDataFormat); FAILED(hr)) return hr;
    if (formatSize(format) == 0) return DIERR_INVALIDPARAM;
    if (acquired_) return DIERR_ACQUIRED;
    // Each device kind reads only its own predefined format.
    const Kind kind = r.entry(index_)->kind;
    // Compares two yes/no answers: a pad with a non-joystick format and a keyboard with the
    // joystick format both differ and are refused. GetDeviceState relies on this when it picks
    // what to copy.
    if ((kind == Kind::Pad) != (format->kind == c_dfDIJoystick2.kind)) return DIERR_INVALIDPARAM;
    // Only the pointer is kept, so the format must outlive the device, as the two predefined
    // globals do.
    format_ = format;
    return DI_OK;
}

// Validates the flags and stores nothing; the window is ignored and later reads do not depend on
// this call.
HRESULT IDirectInputDevice8A::SetCooperativeLevel(HWND, DWORD flags) {
    Registry& r = Registry::get();
    Lock lock(r.mutex);
    if (const HRESULT hr = r.takeFailure(Op::SetCooperativeLevel); FAILED(hr)) return hr;
    const DWORD sharing = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
    const DWORD focus = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
    // Exactly one flag of each pair is required: 6 (non-exclusive, foreground) passes, while 7 has
    // both sharing flags and 4 has none.
    if ((sharing != DISCL_EXCLUSIVE && sharing != DISCL_NONEXCLUSIVE) ||
        (focus != DISCL_FOREGROUND && focus != DISCL_BACKGROUND)) {
        return DIERR_INVALIDPARAM;
    }
    // Nobody may hold the keyboard for themselves while in the background.
    if (r.entry(index_)->kind == Kind::Keyboard && flags == (DISCL_EXCLUSIVE | DISCL_BACKGROUND)) {
        return DIERR_UNSUPPORTED;
    }
    return DI_OK;
}

HRESULT IDirectInputDevice8A::Acquire() {
    Registry& r = Registry::get();
    Lock lock(r.mutex);
    if (const HRESULT hr = r.takeFailure(Op::Acquire); FAILED(hr)) return hr;
    if (format_ == nullptr) return DIERR_INVALIDPARAM;
    // Acquiring again while still held leaves the queue alone, so waiting events survive.
    if (r.holds(*this)) return DI_NOEFFECT;
    const Entry& e = *r.entry(index_);
    // The flag may still be set from an acquisition since lost; clearing it first leaves the
    // device unacquired if it turns out to be unplugged.
    acquired_ = false;
    if (!e.plugged) return DIERR_UNPLUGGED;
    acquired_ = true;
    // Remembers the entry's loss count at this moment, so that a later loss can be told from this
    // acquisition.
    epoch_ = e.epoch;
    // Events from before this acquisition are discarded. nextEvent_ indexes queue_, so both must
    // be reset together.
    queue_.clear();
    nextEvent_ = 0;
    overflowed_ = false;
    return DI_OK;
}

HRESULT IDirectInputDevice8A::Unacquire() {
    Registry& r = Registry::get();
    Lock lock(r.mutex);
    // Asked before the flag is cleared, since the answer depends on it; an acquisition already
    // lost gives DI_NOEFFECT.
    const bool held = r.holds(*this);
    acquired_ = false;
    return held ? DI_OK : DI_NOEFFECT;
}

HRESULT IDirectInputDevice8A::Poll() {
    Registry& r = Registry::get();
    Lock lock(r.mutex);
    // A refused poll returns before the counter below moves, so only successful polls count.
    if (const HRESULT hr = r.readable(*this); FAILED(hr)) return hr;
    Entry& e = *r.entry(index_);
    if (e.pressEvery > 0) {
        // With pressEvery 3 the counter runs 1, 2, 0, 1, 2, 0, so the button is down on the third
        // and sixth poll and up on the others.
        e.polls = (e.polls + 1) % static_cast<std::uint32_t>(e.pressEvery);
        e.pad.rgbButtons[kRunPadButton] = e.polls == 0 ? 0x80 : 0;
    }
    return DI_NOEFFECT;
}

HRESULT IDirectInputDevice8A::GetDeviceState(DWORD size, void* data) {
    Registry& r = Registry::get();
    Lock lock(r.mutex);
    if (data == nullptr) return DIERR_INVALIDPARAM;
    if (const HRESULT hr = r.readable(*this); FAILED(hr)) return hr;
    // format_ is set by now, because Acquire refuses a device without one.
    if (size != formatSize(format_)) return DIERR_INVALIDPARAM;
    const Entry& e = *r.entry(index_);
    if (e.kind == Kind::Pad) {
        std::memcpy(data, &e.pad, sizeof e.pad);
    } else {
        std::memcpy(data, e.keys.data(), e.keys.size());
    }
    return DI_OK;
}

HRESULT IDirectInputDevice8A::GetDeviceData(DWORD objectDataSize, DIDEVICEOBJECTDATA* data,
                                            DWORD* count, DWORD flags) {
    Registry& r = Registry::get();
    Lock lock(r.mutex);
    // Peeking and flushing are not offered.
    if (count == nullptr || data == nullptr || flags != 0 ||
        objectDataSize != sizeof(DIDEVICEOBJECTDATA)) {
        return DIERR_INVALIDPARAM;
    }
    // *count carries the capacity in and the number of events out. It is zeroed before the checks
    // below, so a failing read reports no events.
    const DWORD room = *count;
    *count = 0;
    if (const HRESULT hr = r.readable(*this); FAILED(hr)) return hr;
    if (bufferSize_ == 0) return DIERR_NOTBUFFERED;
    while (*count < room && nextEvent_ < queue_.size()) data[(*count)++] = queue_[nextEvent_++];
    // Handed-out events are erased only once they make up half the queue, which saves shifting the
    // rest on every call. With 10 events and room for 4, the first call erases nothing (8 < 10);
    // the second reaches 8 handed out (16 >= 10) and erases them.
    if (nextEvent_ * 2 >= queue_.size()) {
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(nextEvent_));
        nextEvent_ = 0;
    }
    // The overflow is reported once and then forgotten. DI_BUFFEROVERFLOW is a success code, so
    // the events delivered with it are valid.
    const bool overflowed = overflowed_;
    overflowed_ = false;
    return overflowed ? DI_BUFFEROVERFLOW : DI_OK;
}

}  // namespace dinput
