// What the window's events do to the input stand-ins: one keyboard, a pad for each game
// controller, and the plug-and-play list that marks those pads as XInput.
#pragma once

#include <array>
#include <cstdint>

#include "platform/crt/crt_alloc.h"
#include "platform/window/pad_mapping.h"

namespace desktop {

// Window thread only (the thread that also polls the input devices).
class DesktopInput {
public:
    // Adds the keyboard, of the Japanese 106-key kind when 'japanese'.
    void start(bool japanese);
    // Unplugs every device it added and empties the plug-and-play list.
    void stop();

    // A key press or release by USB usage; repeats are the caller's to drop.
    void key(int usage, bool down);
    // The window lost the focus: the devices lose their acquisition and held keys are let go.
    void focusLost();

    // A controller was plugged in or out; 'id' is any number unique while it is plugged in.
    void padAdded(std::int32_t id, const char* name);
    void padRemoved(std::int32_t id);
    void padRead(std::int32_t id, const PadReading& reading);

    // Device numbers of dinput::Hardware, -1 when there is none.
    int keyboardDevice() const { return keyboard_; }
    int padDevice(std::int32_t id) const;

private:
    struct Pad {
        std::int32_t id;
        int device;
    };
    void publishIds();

    int keyboard_ = -1;
    bool japanese_ = false;
    std::array<bool, 256> held_{};
    platform::CrtVector<Pad> pads_;
    platform::CrtVector<int> spare_;  // unplugged pads, plugged in again for the next controller
};

}  // namespace desktop
