// Our stand-in for the DirectInput 8 interface the input layer calls: game controllers with
// absolute axes, a hat and 128 buttons, and the buffered keyboard.
//
// Contract, in brief:
// - The attached hardware is a process-wide list that tests build through dinput::Hardware:
//   pads and keyboards with their identifiers, plugged in or not. EnumDevices lists the plugged
//   devices of a class in the order they were added (DIEDFL_ATTACHEDONLY) or all of them.
// - Objects are reference counted (AddRef/Release answer the new count).
// - A device must be given its data format and be acquired before Poll, GetDeviceState and
//   GetDeviceData work; otherwise they answer DIERR_NOTACQUIRED. An unplugged device, or one
//   whose acquisition the script took away, answers DIERR_INPUTLOST from Poll, GetDeviceState
//   and GetDeviceData and stays unacquired; Acquire fails while it is unplugged and works again
//   once it is plugged back in.
// - Pads: axes report the raw values the script set (the range set by DIPROP_RANGE is recorded,
//   not applied); GetDeviceState copies the whole DIJOYSTATE2. Poll answers DI_NOEFFECT.
// - Keyboards: key presses and releases the script makes are queued as buffered events (data
//   0x80 for a press, 0 for a release, dwOfs the DIK code) up to the DIPROP_BUFFERSIZE the
//   caller set; further events are dropped and the next GetDeviceData answers
//   DI_BUFFEROVERFLOW. GetDeviceData hands out at most *count events, oldest first.
// - Misuse answers as the real interface does: wrong struct sizes or a missing data format
//   DIERR_INVALIDPARAM, format or property changes while acquired DIERR_ACQUIRED, GetDeviceData
//   without a buffer size DIERR_NOTBUFFERED, Acquire while unplugged DIERR_UNPLUGGED.
// - Tests can make the next calls of a kind fail (dinput::Hardware::failNext).
// - Run setting Z64_PAD_PRESS_EVERY=<n>, a decimal count 1..1000000 (anything else or nothing:
//   off), read by each DirectInput8Create: while on, the hardware holds one pad more (added once,
//   after the devices already there) whose button kRunPadButton is down for the n-th, 2n-th, ...
//   successful Poll of that device and up for every other one.
// - Objects, the hardware list and event queues live in C-runtime memory (platform/crt/crt_alloc.h).
// Used from one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/crt/crt_alloc.h"

namespace dinput {

using HRESULT = std::int32_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using BOOL = int;
using HWND = void*;
using HINSTANCE = void*;
using UINT_PTR = std::uintptr_t;

constexpr HRESULT DI_OK = 0;
constexpr HRESULT DI_NOEFFECT = 1;
constexpr HRESULT DI_BUFFEROVERFLOW = 1;
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
constexpr HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT DIERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DIERR_ACQUIRED = static_cast<HRESULT>(0x800700AAu);
constexpr HRESULT DIERR_NOTBUFFERED = static_cast<HRESULT>(0x80040207u);
constexpr HRESULT DIERR_UNPLUGGED = static_cast<HRESULT>(0x80040209u);
constexpr HRESULT DIERR_OBJECTNOTFOUND = static_cast<HRESULT>(0x80070002u);
constexpr HRESULT DIERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);
bool operator==(const GUID& a, const GUID& b);

// The interface identifier DirectInput8Create is asked for (the ANSI interface).
extern const GUID IID_IDirectInput8A;

// Device classes and types.
constexpr DWORD DI8DEVCLASS_ALL = 0;
constexpr DWORD DI8DEVCLASS_KEYBOARD = 3;
constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;
constexpr DWORD DIEDFL_ALLDEVICES = 0;
constexpr DWORD DIEDFL_ATTACHEDONLY = 1;
constexpr BYTE DI8DEVTYPE_KEYBOARD = 0x13;
constexpr BYTE DI8DEVTYPE_GAMEPAD = 0x15;
constexpr BYTE DI8DEVTYPEKEYBOARD_PCENH = 4;
constexpr BYTE DI8DEVTYPEKEYBOARD_JAPAN106 = 10;

constexpr BOOL DIENUM_STOP = 0;
constexpr BOOL DIENUM_CONTINUE = 1;

constexpr DWORD DISCL_EXCLUSIVE = 1;
constexpr DWORD DISCL_NONEXCLUSIVE = 2;
constexpr DWORD DISCL_FOREGROUND = 4;
constexpr DWORD DISCL_BACKGROUND = 8;

struct DIDEVICEINSTANCEA {
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;  // low byte type, second byte subtype
    char tszInstanceName[260];
    char tszProductName[260];
};
using LPDIENUMDEVICESCALLBACKA = BOOL (*)(const DIDEVICEINSTANCEA* instance, void* context);

// 44 bytes, as the library passes it. dwFlags has DIDC_ATTACHED while the device is plugged in.
constexpr DWORD DIDC_ATTACHED = 1;
struct DIDEVCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDevType;
    DWORD dwAxes;
    DWORD dwButtons;
    DWORD dwPOVs;
    DWORD dwFFSamplePeriod;
    DWORD dwFFMinTimeResolution;
    DWORD dwFirmwareRevision;
    DWORD dwHardwareRevision;
    DWORD dwFFDriverVersion;
};
static_assert(sizeof(DIDEVCAPS) == 44);

// Object enumeration.
constexpr DWORD DIDFT_ALL = 0;
constexpr DWORD DIDFT_ABSAXIS = 2;
constexpr DWORD DIDFT_AXIS = 3;
constexpr DWORD DIDFT_PSHBUTTON = 4;
constexpr DWORD DIDFT_BUTTON = 0xC;
constexpr DWORD DIDFT_POV = 0x10;
struct DIDEVICEOBJECTINSTANCEA {
    DWORD dwSize;
    GUID guidType;
    DWORD dwOfs;   // offset in DIJOYSTATE2
    DWORD dwType;  // kind bits and the object's instance number (bits 8-23)
    DWORD dwFlags;
    char tszName[260];
};
using LPDIENUMDEVICEOBJECTSCALLBACKA = BOOL (*)(const DIDEVICEOBJECTINSTANCEA* object,
                                               void* context);

// Properties: identifiers are small numbers passed where the real interface passes a GUID.
enum class DIPROP : std::uintptr_t { BUFFERSIZE = 1, AXISMODE = 2, RANGE = 4 };
constexpr DWORD DIPH_DEVICE = 0;
constexpr DWORD DIPH_BYOFFSET = 1;
constexpr DWORD DIPH_BYID = 2;
constexpr DWORD DIPROPAXISMODE_ABS = 0;
constexpr DWORD DIPROPAXISMODE_REL = 1;
struct DIPROPHEADER {
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};
struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData;
};
struct DIPROPRANGE {
    DIPROPHEADER diph;
    LONG lMin;
    LONG lMax;
};

// Data formats: the two predefined ones the library uses.
struct DIDATAFORMAT {
    int kind;  // 1 joystick (DIJOYSTATE2), 2 keyboard (256 key bytes)
};
extern const DIDATAFORMAT c_dfDIJoystick2;
extern const DIDATAFORMAT c_dfDIKeyboard;

struct DIJOYSTATE2 {
    LONG lX, lY, lZ;
    LONG lRx, lRy, lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];  // hundredths of a degree clockwise from up; 0xFFFFFFFF centred
    BYTE rgbButtons[128];
    LONG lVX, lVY, lVZ, lVRx, lVRy, lVRz;
    LONG rglVSlider[2];
    LONG lAX, lAY, lAZ, lARx, lARy, lARz;
    LONG rglASlider[2];
    LONG lFX, lFY, lFZ, lFRx, lFRy, lFRz;
    LONG rglFSlider[2];
};
static_assert(sizeof(DIJOYSTATE2) == 272);

struct DIDEVICEOBJECTDATA {
    DWORD dwOfs;   // DIK code for keyboards
    DWORD dwData;  // bit 7 set on a press
    DWORD dwTimeStamp;
    DWORD dwSequence;
    UINT_PTR uAppData;
};

// DirectInput keyboard codes (scan codes).
enum : DWORD {
    DIK_ESCAPE = 0x01, DIK_1 = 0x02, DIK_2 = 0x03, DIK_3 = 0x04, DIK_4 = 0x05, DIK_5 = 0x06,
    DIK_6 = 0x07, DIK_7 = 0x08, DIK_8 = 0x09, DIK_9 = 0x0A, DIK_0 = 0x0B, DIK_MINUS = 0x0C,
    DIK_EQUALS = 0x0D, DIK_BACK = 0x0E, DIK_TAB = 0x0F, DIK_Q = 0x10, DIK_W = 0x11, DIK_E = 0x12,
    DIK_R = 0x13, DIK_T = 0x14, DIK_Y = 0x15, DIK_U = 0x16, DIK_I = 0x17, DIK_O = 0x18,
    DIK_P = 0x19, DIK_LBRACKET = 0x1A, DIK_RBRACKET = 0x1B, DIK_RETURN = 0x1C,
    DIK_LCONTROL = 0x1D, DIK_A = 0x1E, DIK_S = 0x1F, DIK_D = 0x20, DIK_F = 0x21, DIK_G = 0x22,
    DIK_H = 0x23, DIK_J = 0x24, DIK_K = 0x25, DIK_L = 0x26, DIK_SEMICOLON = 0x27,
    DIK_APOSTROPHE = 0x28, DIK_GRAVE = 0x29, DIK_LSHIFT = 0x2A, DIK_BACKSLASH = 0x2B,
    DIK_Z = 0x2C, DIK_X = 0x2D, DIK_C = 0x2E, DIK_V = 0x2F, DIK_B = 0x30, DIK_N = 0x31,
    DIK_M = 0x32, DIK_COMMA = 0x33, DIK_PERIOD = 0x34, DIK_SLASH = 0x35, DIK_RSHIFT = 0x36,
    DIK_MULTIPLY = 0x37, DIK_LMENU = 0x38, DIK_SPACE = 0x39, DIK_CAPITAL = 0x3A, DIK_F1 = 0x3B,
    DIK_F2 = 0x3C, DIK_F3 = 0x3D, DIK_F4 = 0x3E, DIK_F5 = 0x3F, DIK_F6 = 0x40, DIK_F7 = 0x41,
    DIK_F8 = 0x42, DIK_F9 = 0x43, DIK_F10 = 0x44, DIK_NUMLOCK = 0x45, DIK_SCROLL = 0x46,
    DIK_NUMPAD7 = 0x47, DIK_NUMPAD8 = 0x48, DIK_NUMPAD9 = 0x49, DIK_SUBTRACT = 0x4A,
    DIK_NUMPAD4 = 0x4B, DIK_NUMPAD5 = 0x4C, DIK_NUMPAD6 = 0x4D, DIK_ADD = 0x4E,
    DIK_NUMPAD1 = 0x4F, DIK_NUMPAD2 = 0x50, DIK_NUMPAD3 = 0x51, DIK_NUMPAD0 = 0x52,
    DIK_DECIMAL = 0x53, DIK_OEM_102 = 0x56, DIK_F11 = 0x57, DIK_F12 = 0x58, DIK_KANA = 0x70,
    DIK_ABNT_C1 = 0x73, DIK_CONVERT = 0x79,
    DIK_NOCONVERT = 0x7B, DIK_YEN = 0x7D, DIK_CIRCUMFLEX = 0x90, DIK_AT = 0x91,
    DIK_COLON = 0x92, DIK_KANJI = 0x94, DIK_NUMPADENTER = 0x9C, DIK_RCONTROL = 0x9D,
    DIK_DIVIDE = 0xB5, DIK_SYSRQ = 0xB7, DIK_RMENU = 0xB8, DIK_PAUSE = 0xC5, DIK_HOME = 0xC7,
    DIK_UP = 0xC8, DIK_PRIOR = 0xC9, DIK_LEFT = 0xCB, DIK_RIGHT = 0xCD, DIK_END = 0xCF,
    DIK_DOWN = 0xD0, DIK_NEXT = 0xD1, DIK_INSERT = 0xD2, DIK_DELETE = 0xD3, DIK_LWIN = 0xDB,
    DIK_RWIN = 0xDC, DIK_APPS = 0xDD,
};

class IUnknown : public platform::CrtObject {
public:
    IUnknown(const IUnknown&) = delete;
    IUnknown& operator=(const IUnknown&) = delete;
    virtual DWORD AddRef();
    virtual DWORD Release();

protected:
    IUnknown() = default;
    virtual ~IUnknown() = default;
    DWORD count_ = 1;
};

class IDirectInputDevice8A : public IUnknown {
public:
    HRESULT GetCapabilities(DIDEVCAPS* caps);
    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* context, DWORD flags);
    HRESULT SetProperty(DIPROP property, const DIPROPHEADER* header);
    HRESULT Acquire();
    HRESULT Unacquire();
    HRESULT GetDeviceState(DWORD size, void* data);
    HRESULT GetDeviceData(DWORD objectDataSize, DIDEVICEOBJECTDATA* data, DWORD* count,
                          DWORD flags);
    HRESULT SetDataFormat(const DIDATAFORMAT* format);
    HRESULT SetCooperativeLevel(HWND window, DWORD flags);
    HRESULT Poll();

    // Internal: made by IDirectInput8A::CreateDevice for hardware entry 'index'.
    explicit IDirectInputDevice8A(int index);

private:
    friend struct Registry;
    ~IDirectInputDevice8A() override;
    int index_;
    const DIDATAFORMAT* format_ = nullptr;
    bool acquired_ = false;
    unsigned epoch_ = 0;         // the hardware's loss count when acquired
    DWORD bufferSize_ = 0;       // DIPROP_BUFFERSIZE of this object
    bool overflowed_ = false;    // events were dropped since the last GetDeviceData
    platform::CrtVector<DIDEVICEOBJECTDATA> queue_;
    std::size_t nextEvent_ = 0;  // first event of the keyboard queue not yet handed out
};

class IDirectInput8A : public IUnknown {
public:
    HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback, void* context,
                        DWORD flags);
    HRESULT CreateDevice(const GUID& instance, IDirectInputDevice8A** device, void* outer);
};

// version must be DIRECTINPUT_VERSION and iid IID_IDirectInput8A.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, const GUID& iid, void** out,
                           void* outer);

// The pad of the Z64_PAD_PRESS_EVERY setting: buttons in the canonical order, so that device
// button 2 is the one the game reads as confirm.
constexpr std::uint32_t kRunPadProduct = 0x333111FF;
constexpr int kRunPadButtons = 32;
constexpr int kRunPadButton = 2;

// ---------------------------------------------------------------------------------------------
// Scripting for tests

enum class Op {
    Create,  // DirectInput8Create
    CreateDevice,
    GetCapabilities,
    SetDataFormat,
    SetCooperativeLevel,
    EnumObjects,
    SetProperty,  // every SetProperty call
    Acquire,
    Count
};

// The attached hardware. Device numbers are handed out in the order of adding.
class Hardware {
public:
    // Removes every device and scripted failure. Devices still open keep working as unplugged.
    static void reset();

    // A game controller with 'buttons' buttons and one hat; its product identifier's first
    // word is (product id << 16) | vendor id. Axes centred at 0 (Y at 1 is not implied), hat
    // centred, buttons up. Answers the device number.
    static int addPad(std::uint32_t productWord, int buttons = 16, const char* name = "pad");
    // A keyboard of the given subtype.
    static int addKeyboard(BYTE subtype = DI8DEVTYPEKEYBOARD_PCENH);

    static void unplug(int device);
    static void plug(int device);
    // The device stays plugged in but loses its acquisition (as when the window loses focus).
    static void loseAcquisition(int device);

    // Pads: the raw state that GetDeviceState copies.
    static DIJOYSTATE2& padState(int device);
    static void setButton(int device, int button, bool down);
    static void setHat(int device, DWORD value);

    // Keyboards: queue a press or a release of a DIK code.
    static void keyDown(int device, DWORD dik);
    static void keyUp(int device, DWORD dik);

    // The next 'times' calls of a kind answer hr.
    static void failNext(Op op, HRESULT hr = E_FAIL, unsigned times = 1);

    // What the devices were told, for tests.
    static GUID instanceOf(int device);
    static GUID productOf(int device);
    static bool isAcquired(int device);
    static int openDevices();  // device objects alive
    // The range set on the axis at this DIJOYSTATE2 offset, {0, 0} when none was set.
    static std::pair<LONG, LONG> axisRange(int device, DWORD offset);
    static DWORD axisMode(int device);  // DIPROPAXISMODE_*, 0xFFFFFFFF when never set
    static DWORD bufferSize(int device);
};

}  // namespace dinput
