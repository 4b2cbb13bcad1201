// Keyboard and game-controller events into the DirectInput and plug-and-play stand-ins.
#include "platform/window/desktop_input.h"

#include "platform/dinput/dinput.h"
#include "platform/dinput/wmi.h"
#include "platform/window/key_table.h"

namespace desktop {

namespace {
constexpr int kPadButtons = 10;
// Offsets in DIJOYSTATE2 of the axes an XInput pad reports.
constexpr dinput::DWORD kOffsetX = 0, kOffsetY = 4, kOffsetZ = 8, kOffsetRx = 12, kOffsetRy = 16;
}  // namespace

void DesktopInput::start(bool japanese) {
    if (keyboard_ >= 0) return;
    japanese_ = japanese;
    keyboard_ = dinput::Hardware::addKeyboard(japanese ? dinput::DI8DEVTYPEKEYBOARD_JAPAN106
                                                       : dinput::DI8DEVTYPEKEYBOARD_PCENH);
}

void DesktopInput::stop() {
    if (keyboard_ >= 0) dinput::Hardware::unplug(keyboard_);
    keyboard_ = -1;
    held_.fill(false);
    for (const Pad& pad : pads_) dinput::Hardware::unplug(pad.device);
    pads_.clear();
    // Spare pads were unplugged when they were put here, so forgetting them is enough.
    spare_.clear();
    wmi::Host::setDeviceIds(nullptr, 0);
}

void DesktopInput::key(int usage, bool down) {
    if (keyboard_ < 0) return;
    const dinput::DWORD dik = directInputKeyOf(usage, japanese_);
    // A code of 0 means DirectInput has no such key. The held_ test lets through changes only: a
    // release of a key that is not down goes no further.
    if (dik == 0 || held_[dik] == down) return;
    held_[dik] = down;
    if (down) {
        dinput::Hardware::keyDown(keyboard_, dik);
    } else {
        dinput::Hardware::keyUp(keyboard_, dik);
    }
}

void DesktopInput::focusLost() {
    if (keyboard_ >= 0) {
        dinput::Hardware::loseAcquisition(keyboard_);
        for (std::size_t dik = 0; dik < held_.size(); ++dik) {
            if (!held_[dik]) continue;
            // Cleared so that the next press of this key is not taken for one already held, and a
            // late release is ignored.
            held_[dik] = false;
            dinput::Hardware::keyUp(keyboard_, static_cast<dinput::DWORD>(dik));
        }
    }
    for (const Pad& pad : pads_) dinput::Hardware::loseAcquisition(pad.device);
}

void DesktopInput::padAdded(std::int32_t id, const char* name) {
    if (padDevice(id) >= 0) return;
    int device;
    if (!spare_.empty()) {
        device = spare_.back();
        spare_.pop_back();
        dinput::Hardware::padState(device) = dinput::DIJOYSTATE2{};
        // Zero would not be neutral for a hat: 0 means up, and all bits set means centred.
        for (dinput::DWORD& pov : dinput::Hardware::padState(device).rgdwPOV) pov = 0xFFFFFFFFu;
        dinput::Hardware::plug(device);
    } else {
        device = dinput::Hardware::addPad(kXInputProductWord, kPadButtons,
                                          name != nullptr && *name != '\0' ? name : "pad");
    }
    pads_.push_back(Pad{id, device});
    publishIds();
}

void DesktopInput::padRemoved(std::int32_t id) {
    for (auto it = pads_.begin(); it != pads_.end(); ++it) {
        if (it->id != id) continue;
        dinput::Hardware::unplug(it->device);
        // Saved before the erase below, after which 'it' can no longer be read.
        spare_.push_back(it->device);
        pads_.erase(it);
        publishIds();
        return;
    }
}

void DesktopInput::padRead(std::int32_t id, const PadReading& reading) {
    const int device = padDevice(id);
    if (device < 0) return;
    // Asked at each reading, because the program may set new ranges while the pad is plugged in.
    const PadRanges ranges{dinput::Hardware::axisRange(device, kOffsetX),
                           dinput::Hardware::axisRange(device, kOffsetY),
                           dinput::Hardware::axisRange(device, kOffsetZ),
                           dinput::Hardware::axisRange(device, kOffsetRx),
                           dinput::Hardware::axisRange(device, kOffsetRy)};
    writePadState(reading, ranges, dinput::Hardware::padState(device));
}

int DesktopInput::padDevice(std::int32_t id) const {
    for (const Pad& pad : pads_) {
        if (pad.id == id) return pad.device;
    }
    return -1;
}

// One plug-and-play identifier per plugged pad, numbered by its device.
void DesktopInput::publishIds() {
    constexpr std::size_t kIdSize = 96;
    // Sized once before pointers into it are taken; growing it later could move the text and leave
    // 'ids' dangling.
    platform::CrtVector<char> text(pads_.size() * kIdSize);
    platform::CrtVector<const char*> ids;
    for (std::size_t i = 0; i < pads_.size(); ++i) {
        xinputDeviceId(pads_[i].device, &text[i * kIdSize], kIdSize);
        ids.push_back(&text[i * kIdSize]);
    }
    wmi::Host::setDeviceIds(ids.data(), ids.size());
}

}  // namespace desktop
