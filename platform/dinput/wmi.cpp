// COM and WMI stand-in: the plug-and-play device list.
#include "platform/dinput/wmi.h"

namespace wmi {

BSTR SysAllocString(const OLECHAR*) { return nullptr; }
void SysFreeString(BSTR) {}
void VariantInit(VARIANT* value) { *value = {VT_EMPTY, nullptr}; }
HRESULT VariantClear(VARIANT*) { return S_OK; }
IUnknown::IUnknown() = default;
IUnknown::~IUnknown() = default;
ULONG IUnknown::AddRef() { return ++count_; }
ULONG IUnknown::Release() {
    ULONG n = --count_;
    if (n == 0) delete this;
    return n;
}
HRESULT IWbemClassObject::Get(const OLECHAR*, LONG, VARIANT*, void*, void*) { return E_FAIL; }
HRESULT IEnumWbemClassObject::Next(LONG, ULONG, IWbemClassObject**, ULONG*) { return E_FAIL; }
HRESULT IWbemServices::CreateInstanceEnum(const BSTR, LONG, void*, IEnumWbemClassObject**) { return E_FAIL; }
HRESULT IWbemLocator::ConnectServer(const BSTR, const BSTR, const BSTR, const BSTR, LONG, const BSTR, void*, IWbemServices**) { return E_FAIL; }
HRESULT CoInitialize(void*) { return E_FAIL; }
void CoUninitialize() {}
HRESULT CoCreateInstance(CLSID, IUnknown*, DWORD, IID, void**) { return E_FAIL; }
HRESULT CoSetProxyBlanket(IUnknown*, DWORD, DWORD, OLECHAR*, DWORD, DWORD, void*, DWORD) { return E_FAIL; }
void Host::reset() {}
void Host::setDeviceIds(std::vector<std::string>) {}
void Host::failNext(Stage) {}
int Host::liveObjects() { return 0; }
int Host::liveStrings() { return 0; }
int Host::comInitDepth() { return 0; }
std::vector<LONG> Host::nextTimeouts() { return {}; }

}  // namespace wmi
