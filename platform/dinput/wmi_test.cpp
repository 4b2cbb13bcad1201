// Tests of the COM/WMI stand-in: the device-identifier walk and its release accounting.
#include "platform/dinput/wmi.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace wmi {
namespace {

class WmiTest : public ::testing::Test {
protected:
    void SetUp() override { Host::reset(); }
    void TearDown() override { Host::reset(); }

    // Locator, services and enumerator, or the first failing result.
    HRESULT open() {
        void* created = nullptr;
        HRESULT hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IWbemLocator, &created);
        // On an early return, the pointers obtained so far stay in the members, where close finds
        // them.
        if (FAILED(hr)) return hr;
        locator = static_cast<IWbemLocator*>(created);
        BSTR ns = SysAllocString(L"\\\\.\\root\\cimv2");
        hr = locator->ConnectServer(ns, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services);
        // Freed before the result is examined, so a failing connection leaves no string alive.
        SysFreeString(ns);
        if (FAILED(hr)) return hr;
        hr = CoSetProxyBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                               RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                               EOAC_NONE);
        if (FAILED(hr)) return hr;
        BSTR cls = SysAllocString(L"Win32_PNPEntity");
        hr = services->CreateInstanceEnum(
            cls, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, &enumerator);
        SysFreeString(cls);
        return hr;
    }
    template <typename T>
    static void drop(T*& object) {
        // Taking the pointer by reference lets it be nulled here, so close works after a partial
        // open and can be called twice.
        if (object) object->Release();
        object = nullptr;
    }
    void close() {
        drop(enumerator);
        drop(services);
        drop(locator);
    }
    static std::wstring deviceId(IWbemClassObject* object) {
        VARIANT v;
        VariantInit(&v);
        EXPECT_EQ(object->Get(L"DeviceID", 0, &v, nullptr, nullptr), S_OK);
        EXPECT_EQ(v.vt, VT_BSTR);
        // The text is copied out because VariantClear below frees the BSTR; building a wstring
        // from a null pointer would be undefined.
        std::wstring text = v.bstrVal ? v.bstrVal : L"";
        // Exactly one string may be alive here, so callers must not hold a BSTR of their own.
        EXPECT_EQ(Host::liveStrings(), 1);
        VariantClear(&v);
        return text;
    }

    IWbemLocator* locator = nullptr;
    IWbemServices* services = nullptr;
    IEnumWbemClassObject* enumerator = nullptr;
};

TEST_F(WmiTest, WalkHandsOutEveryIdInBatchesAndEverythingIsReleased) {
    std::vector<std::string> ids;
    // The number is appended unpadded: 0 gives "IG_00", while 44 gives the three-digit "IG_044"
    // checked below.
    for (int i = 0; i < 45; ++i) ids.push_back("USB\\VID_045E&PID_028E&IG_0" + std::to_string(i));
    Host::setDeviceIds(ids);

    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // The repeated call still counts, hence depth 2 and two CoUninitialize calls at the end.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(Host::comInitDepth(), 2);
    ASSERT_EQ(open(), S_OK);
    // The locator, the services and the enumerator.
    EXPECT_EQ(Host::liveObjects(), 3);

    std::vector<std::wstring> seen;
    std::vector<ULONG> batches;
    std::vector<HRESULT> results;
    for (;;) {
        IWbemClassObject* objects[20] = {};
        // Starts at a value Next could not return for a batch of 20, so the final 0 proves that
        // Next wrote it.
        ULONG returned = 99;
        const HRESULT hr = enumerator->Next(10000, 20, objects, &returned);
        results.push_back(hr);
        batches.push_back(returned);
        // The loop ends on an empty batch, not on WBEM_S_FALSE: the third batch answers
        // WBEM_S_FALSE and still carries 5 objects that must be read and released.
        if (FAILED(hr) || returned == 0) break;
        // Objects of earlier batches are already released, so only the current batch adds to the
        // three interfaces.
        EXPECT_EQ(Host::liveObjects(), 3 + static_cast<int>(returned));
        for (ULONG i = 0; i < returned; ++i) {
            seen.push_back(deviceId(objects[i]));
            objects[i]->Release();
        }
    }
    EXPECT_EQ(batches, std::vector<ULONG>({20, 20, 5, 0}));
    EXPECT_EQ(results, std::vector<HRESULT>({S_OK, S_OK, WBEM_S_FALSE, WBEM_S_FALSE}));
    // Four entries, because the last, empty call is recorded as well.
    EXPECT_EQ(Host::nextTimeouts(), std::vector<LONG>(4, 10000));
    ASSERT_EQ(seen.size(), 45u);
    EXPECT_EQ(seen[0], L"USB\\VID_045E&PID_028E&IG_00");
    EXPECT_EQ(seen[44], L"USB\\VID_045E&PID_028E&IG_044");

    close();
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(Host::liveObjects(), 0);
    EXPECT_EQ(Host::liveStrings(), 0);
    EXPECT_EQ(Host::comInitDepth(), 0);
}

TEST_F(WmiTest, MisuseAnswersTheErrorsOfTheRealCalls) {
    void* out = nullptr;
    EXPECT_EQ(
        CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator, &out),
        CO_E_NOTINITIALIZED);
    // The rejected call must not start COM; otherwise the next line would get S_FALSE instead of
    // S_OK.
    EXPECT_EQ(CoInitialize(&out), E_INVALIDARG);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_EQ(open(), S_OK);

    IWbemServices* other = nullptr;
    BSTR ns = SysAllocString(L"\\\\.\\root\\default");
    EXPECT_EQ(locator->ConnectServer(ns, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &other),
              WBEM_E_INVALID_NAMESPACE);
    EXPECT_EQ(other, nullptr);
    IEnumWbemClassObject* otherEnum = nullptr;
    BSTR cls = SysAllocString(L"Win32_Process");
    EXPECT_EQ(services->CreateInstanceEnum(cls, 0, nullptr, &otherEnum), WBEM_E_INVALID_CLASS);
    EXPECT_EQ(otherEnum, nullptr);
    SysFreeString(ns);
    SysFreeString(cls);

    Host::setDeviceIds({"HID\\VID_0E8F&PID_0012"});  // taken when the enumeration was made
    IWbemClassObject* object = nullptr;
    ULONG returned = 0;
    EXPECT_EQ(enumerator->Next(0, 1, &object, nullptr), WBEM_E_INVALID_PARAMETER);
    // The list was empty when open made the enumerator, so the identifier set above does not
    // appear.
    EXPECT_EQ(enumerator->Next(0, 1, &object, &returned), WBEM_S_FALSE);
    EXPECT_EQ(returned, 0u);

    // Made directly, without an enumerator; the creator's single reference goes with the Release
    // below.
    auto* probe = new IWbemClassObject(L"X");
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(probe->Get(L"Name", 0, &v, nullptr, nullptr), WBEM_E_NOT_FOUND);
    probe->Release();
    // The failed Get left the VARIANT as it was, so there is nothing to clear.
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(Host::liveStrings(), 0);

    close();
    CoUninitialize();
    CoUninitialize();  // one too many is ignored: the thread is simply without COM
    EXPECT_EQ(Host::comInitDepth(), 0);
    EXPECT_EQ(
        CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator, &out),
        CO_E_NOTINITIALIZED);
    // S_OK rather than S_FALSE shows that the surplus CoUninitialize left the depth at zero, not
    // below it.
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
    // The abort happens in the child process of the death test, so this process carries on. The
    // literal was never entered in the string table.
    EXPECT_DEATH(SysFreeString(const_cast<BSTR>(L"literal")), "not a live string");
}

TEST_F(WmiTest, EachStageCanBeMadeToFailOnce) {
    Host::setDeviceIds({"USB\\VID_045E&PID_02FF&IG_00"});
    struct Case {
        Stage stage;
        std::function<HRESULT()> run;
    };
    const auto opened = [this] { return open(); };
    // Hands back the result of Next itself. With one identifier set and one asked for, an
    // unscripted run is a full batch and answers S_OK.
    const auto nextOne = [this] {
        const HRESULT hr = open();
        if (FAILED(hr)) return hr;
        IWbemClassObject* object = nullptr;
        ULONG returned = 0;
        const HRESULT next = enumerator->Next(5, 1, &object, &returned);
        // A failed Next reports 0 returned, and object is then still null.
        if (returned) object->Release();
        return next;
    };
    for (const Case& c : {Case{Stage::CoInitialize, [] { return CoInitialize(nullptr); }},
                          Case{Stage::CreateLocator, opened}, Case{Stage::Connect, opened},
                          Case{Stage::ProxyBlanket, opened}, Case{Stage::CreateEnum, opened},
                          Case{Stage::Next, nextOne}}) {
        // Every case starts with COM running, so the CoInitialize case makes a nested call.
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        Host::failNext(c.stage);
        EXPECT_TRUE(FAILED(c.run())) << static_cast<int>(c.stage);
        // Drops whatever the failed run had already opened, since the second run overwrites the
        // members.
        close();
        // The same call now succeeds, which shows that the failure was used up. CoInitialize
        // answers S_FALSE because of the call at the top of the loop.
        EXPECT_EQ(c.run(), c.stage == Stage::CoInitialize ? S_FALSE : S_OK)
            << static_cast<int>(c.stage);
        close();
        while (Host::comInitDepth() > 0) CoUninitialize();
        // The loop above ends COM however many calls succeeded: two in the CoInitialize case, one
        // in the others.
        EXPECT_EQ(Host::liveObjects(), 0) << static_cast<int>(c.stage);
    }
}

TEST_F(WmiTest, ResetForgetsLeftoversWithoutMiscountingThem) {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_EQ(open(), S_OK);
    BSTR kept = SysAllocString(L"kept");
    // Three objects and one string are still alive at this point.
    Host::reset();
    EXPECT_EQ(Host::liveObjects(), 0);
    EXPECT_EQ(Host::liveStrings(), 0);
    EXPECT_EQ(Host::comInitDepth(), 1);  // the thread's apartment is not the host's to end
    CoUninitialize();
    BSTR fresh = SysAllocString(L"fresh");
    EXPECT_EQ(Host::liveStrings(), 1);
    // Releases objects from before the reset; their destructors still find their entries, and the
    // current counts do not move.
    close();
    // An old string can still be freed, and doing so leaves the count of 1 for the fresh one.
    SysFreeString(kept);
    EXPECT_EQ(Host::liveStrings(), 1);
    SysFreeString(fresh);
    EXPECT_EQ(Host::liveStrings(), 0);
}

TEST_F(WmiTest, ObjectsAnswerQueryInterfaceForTheirOwnInterfaceOnly) {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // Starts non-null so that the null check below proves the refused call cleared it.
    void* out = &out;
    EXPECT_EQ(
        CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemServices, &out),
        E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // The locator made for the refused query is already destroyed.
    EXPECT_EQ(Host::liveObjects(), 0);
    ASSERT_EQ(
        CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out),
        S_OK);
    static_cast<IUnknown*>(out)->Release();
    EXPECT_EQ(Host::liveObjects(), 0);

    ASSERT_EQ(open(), S_OK);
    struct Case {
        IUnknown* object;
        const IID* own;
        const IID* other;
    };
    for (const Case& c : {Case{locator, &IID_IWbemLocator, &IID_IWbemServices},
                          Case{services, &IID_IWbemServices, &IID_IEnumWbemClassObject},
                          Case{enumerator, &IID_IEnumWbemClassObject, &IID_IWbemLocator}}) {
        for (const IID* iid : {&IID_IUnknown, c.own}) {
            void* answer = nullptr;
            ASSERT_EQ(c.object->QueryInterface(*iid, &answer), S_OK);
            // Both interfaces must answer with the same address, since that address identifies the
            // object.
            EXPECT_EQ(answer, static_cast<void*>(c.object));
            // One reference from open, one from the query and one from this call make 3; the two
            // releases below return it to open's 1.
            EXPECT_EQ(c.object->AddRef(), 3u);  // one from the query, one here
            EXPECT_EQ(c.object->Release(), 2u);
            EXPECT_EQ(static_cast<IUnknown*>(answer)->Release(), 1u);
        }
        // Non-null again, to show that a refusal writes null.
        void* answer = &answer;
        EXPECT_EQ(c.object->QueryInterface(*c.other, &answer), E_NOINTERFACE);
        EXPECT_EQ(answer, nullptr);
        EXPECT_EQ(c.object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    }
    close();
    CoUninitialize();
    EXPECT_EQ(Host::liveObjects(), 0);
}

// COM is counted per thread: a second thread starts without it, whatever the first holds, and
// its first CoInitialize answers S_OK.
TEST_F(WmiTest, ApartmentsArePerThread) {
    Host::setDeviceIds({"USB\\VID_045E&PID_028E&IG_00"});
    ASSERT_EQ(CoInitialize(nullptr), S_OK);

    // Each starting value differs from the expected one, so a step that did not run fails its
    // check.
    HRESULT withoutCom = S_OK;
    HRESULT firstInit = E_FAIL;
    HRESULT walk = E_FAIL;
    int depthInside = -1;
    int depthAfter = -1;
    std::thread other([&] {  // the host is used by one thread at a time: this one runs alone
        void* created = nullptr;
        withoutCom = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IWbemLocator, &created);
        firstInit = CoInitialize(nullptr);
        // Fills the fixture's own members from this thread; close empties them before the thread
        // ends.
        walk = open();
        close();
        depthInside = Host::comInitDepth();
        CoUninitialize();
        depthAfter = Host::comInitDepth();
    });
    // The results are read only after the join, when the other thread's writes are complete.
    other.join();

    EXPECT_EQ(withoutCom, CO_E_NOTINITIALIZED);
    EXPECT_EQ(firstInit, S_OK);
    EXPECT_EQ(walk, S_OK);
    EXPECT_EQ(depthInside, 1);
    EXPECT_EQ(depthAfter, 0);
    EXPECT_EQ(Host::comInitDepth(), 1);  // this thread's apartment is untouched
    // S_FALSE confirms that this thread's first call still counts, so two CoUninitialize calls
    // follow.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(Host::liveObjects(), 0);
}

}  // namespace
}  // namespace wmi
