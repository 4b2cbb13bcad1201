// Display modes of the primary display, from a scripted list.
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/crt/crt_alloc.h"
#include "platform/win32/win32.h"

namespace win32 {
namespace {

// Answers display mode queries from a list in memory. The list starts with the built-in modes, and
// setDisplayModes replaces it whole or, given null, brings the built-in ones back. Query and
// replacement both hold the mutex of the one shared object, so a query sees either the old list or
// the new one. A caller counts modeIndex up from 0 until the answer is FALSE.
platform::CrtVector<DisplayMode> defaultModes() {
    return {
        {800, 600, 32, 60, DMDFO_DEFAULT},   {1024, 768, 32, 60, DMDFO_DEFAULT},
        {1280, 720, 32, 60, DMDFO_DEFAULT},  {1280, 1024, 32, 60, DMDFO_DEFAULT},
        {1366, 768, 32, 60, DMDFO_DEFAULT},  {1600, 900, 32, 60, DMDFO_DEFAULT},
        {1920, 1080, 32, 60, DMDFO_DEFAULT}, {1920, 1080, 32, 144, DMDFO_DEFAULT},
    };
}

struct Modes : platform::CrtObject {
    std::mutex mutex;
    platform::CrtVector<DisplayMode> list = defaultModes();
};

// Made at the first call and never deleted, so a thread still running while statics are destroyed
// can use it.
Modes& modes() {
    static Modes* m = new Modes;
    return *m;
}

bool isPrimary(const char* deviceName) {
    return deviceName == nullptr || std::strcmp(deviceName, "\\\\.\\DISPLAY1") == 0;
}

}  // namespace

BOOL EnumDisplaySettingsA(const char* deviceName, DWORD modeIndex, DEVMODEA* mode) {
    if (mode == nullptr || !isPrimary(deviceName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DisplayMode found;
    {
        Modes& m = modes();
        std::lock_guard lock(m.mutex);
        // The built-in list answers for 0 to 7; 8 returns FALSE and leaves *mode and the last
        // error untouched.
        if (modeIndex >= m.list.size()) return FALSE;
        found = m.list[modeIndex];
    }
    *mode = DEVMODEA{};
    std::memcpy(mode->dmDeviceName, "DISPLAY1", sizeof("DISPLAY1"));
    mode->dmSize = sizeof(DEVMODEA);
    mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS |
                     DM_DISPLAYFREQUENCY | DM_DISPLAYFIXEDOUTPUT;
    mode->dmBitsPerPel = found.bitsPerPel;
    mode->dmPelsWidth = found.width;
    mode->dmPelsHeight = found.height;
    mode->dmDisplayFrequency = found.frequency;
    mode->dmDisplayFixedOutput = found.fixedOutput;
    return TRUE;
}

void setDisplayModes(const DisplayMode* list, std::size_t count) {
    Modes& m = modes();
    std::lock_guard lock(m.mutex);
    if (list == nullptr) {
        m.list = defaultModes();
    } else {
        // A non-null list with a count of 0 leaves no modes, so even index 0 answers FALSE.
        m.list.assign(list, list + count);
    }
}

}  // namespace win32
