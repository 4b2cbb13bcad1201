// The process-wide scripted hardware behind the DirectInput stand-in; private to this folder.
//
// Hardware entries live in a pool that only grows; device numbers count from the pool index at
// the last reset. An entry removed by reset while objects are open stays (detached, unplugged)
// until its last object is released. Every public entry point takes the mutex; callbacks run
// without it.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/dinput/dinput.h"

namespace dinput {

enum class Kind { Pad, Keyboard };

constexpr int kPadAxes = 6;  // lX .. lRz
constexpr DWORD kPovOffset = 32;
constexpr DWORD kButtonOffset = 48;

struct Entry : platform::CrtObject {
    Kind kind = Kind::Pad;
    BYTE subtype = 0;
    int buttons = 0;
    platform::CrtString name;
    GUID instance{};
    GUID product{};
    bool plugged = true;
    bool detached = false;  // removed by reset while objects were open
    unsigned epoch = 0;     // counts unplugs and lost acquisitions
    int openObjects = 0;
    DIJOYSTATE2 pad{};
    std::array<BYTE, 256> keys{};
    std::array<std::pair<LONG, LONG>, kPadAxes> ranges{};
    DWORD axisMode = 0xFFFFFFFFu;
    DWORD bufferSize = 0;
    int pressEvery = 0;       // the run pad: its press period in polls; 0 for other devices
    std::uint32_t polls = 0;  // successful polls of the run pad

    BYTE type() const { return kind == Kind::Pad ? DI8DEVTYPE_GAMEPAD : DI8DEVTYPE_KEYBOARD; }
    DWORD devType() const { return type() | (static_cast<DWORD>(subtype) << 8); }
};

struct Registry {
    std::mutex mutex;
    platform::CrtVector<std::unique_ptr<Entry>> pool;
    std::size_t base = 0;  // pool index of device number 0
    platform::CrtVector<IDirectInputDevice8A*> objects;
    std::array<std::pair<HRESULT, unsigned>, static_cast<std::size_t>(Op::Count)> failures{};
    DWORD sequence = 0;

    static Registry& get();

    // All of these expect the mutex held.
    Entry* entry(int poolIndex);
    // The entry of a device number of the current hardware; aborts on a bad number.
    int poolIndexOf(int device);
    Entry& device(int number) { return *pool[static_cast<std::size_t>(poolIndexOf(number))]; }
    // Consumes one scripted failure of the kind; answers DI_OK when none is due.
    HRESULT takeFailure(Op op);
    // The object holds its acquisition: acquired, plugged and not lost since.
    bool holds(const IDirectInputDevice8A& object);
    // Before a read: DIERR_NOTACQUIRED, or DIERR_INPUTLOST once (the object then lets go).
    HRESULT readable(IDirectInputDevice8A& object);
    // Queues a key event on every object of the keyboard that holds its acquisition.
    void queueKey(int poolIndex, DWORD dik, bool down);
    bool anyHolds(int poolIndex);
    void add(IDirectInputDevice8A* object);
    void remove(IDirectInputDevice8A* object);
};

// Reads Z64_PAD_PRESS_EVERY and, while it is on, adds the run pad unless the hardware already
// holds one. Takes the mutex.
void plugRunPadFromEnvironment();

// Misuse of the test scripting: a test bug, reported loudly.
[[noreturn]] void scriptError(const char* what, int device);

// Bytes GetDeviceState copies for a data format, 0 for an unknown one.
DWORD formatSize(const DIDATAFORMAT* format);

}  // namespace dinput
