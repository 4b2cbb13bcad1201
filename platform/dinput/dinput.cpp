// DirectInput 8 stand-in: scripted hardware, devices, enumeration.
#include "platform/dinput/dinput.h"

namespace dinput {

const GUID IID_IDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const DIDATAFORMAT c_dfDIJoystick2 = {1};
const DIDATAFORMAT c_dfDIKeyboard = {2};

bool operator==(const GUID&, const GUID&) { return false; }
DWORD IUnknown::AddRef() { return ++count_; }
DWORD IUnknown::Release() {
    DWORD n = --count_;
    if (n == 0) delete this;
    return n;
}
HRESULT IDirectInputDevice8A::GetCapabilities(DIDEVCAPS*) { return E_FAIL; }
HRESULT IDirectInputDevice8A::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA, void*, DWORD) { return E_FAIL; }
HRESULT IDirectInputDevice8A::SetProperty(DIPROP, const DIPROPHEADER*) { return E_FAIL; }
HRESULT IDirectInputDevice8A::Acquire() { return E_FAIL; }
HRESULT IDirectInputDevice8A::Unacquire() { return E_FAIL; }
HRESULT IDirectInputDevice8A::GetDeviceState(DWORD, void*) { return E_FAIL; }
HRESULT IDirectInputDevice8A::GetDeviceData(DWORD, DIDEVICEOBJECTDATA*, DWORD*, DWORD) { return E_FAIL; }
HRESULT IDirectInputDevice8A::SetDataFormat(const DIDATAFORMAT*) { return E_FAIL; }
HRESULT IDirectInputDevice8A::SetCooperativeLevel(HWND, DWORD) { return E_FAIL; }
HRESULT IDirectInputDevice8A::Poll() { return E_FAIL; }
IDirectInputDevice8A::IDirectInputDevice8A(int index) : index_(index) {}
IDirectInputDevice8A::~IDirectInputDevice8A() = default;
HRESULT IDirectInput8A::EnumDevices(DWORD, LPDIENUMDEVICESCALLBACKA, void*, DWORD) { return E_FAIL; }
HRESULT IDirectInput8A::CreateDevice(const GUID&, IDirectInputDevice8A**, void*) { return E_FAIL; }
HRESULT DirectInput8Create(HINSTANCE, DWORD, const GUID&, void**, void*) { return E_FAIL; }

void Hardware::reset() {}
int Hardware::addPad(std::uint32_t, int, const char*) { return -1; }
int Hardware::addKeyboard(BYTE) { return -1; }
void Hardware::unplug(int) {}
void Hardware::plug(int) {}
void Hardware::loseAcquisition(int) {}
DIJOYSTATE2& Hardware::padState(int) {
    static DIJOYSTATE2 none{};
    return none;
}
void Hardware::setButton(int, int, bool) {}
void Hardware::setHat(int, DWORD) {}
void Hardware::keyDown(int, DWORD) {}
void Hardware::keyUp(int, DWORD) {}
void Hardware::failNext(Op, HRESULT, unsigned) {}
GUID Hardware::instanceOf(int) { return {}; }
GUID Hardware::productOf(int) { return {}; }
bool Hardware::isAcquired(int) { return false; }
int Hardware::openDevices() { return 0; }
std::pair<LONG, LONG> Hardware::axisRange(int, DWORD) { return {0, 0}; }
DWORD Hardware::axisMode(int) { return 0xFFFFFFFFu; }
DWORD Hardware::bufferSize(int) { return 0; }

}  // namespace dinput
