// The COM layer: apartments per thread, CoCreateInstance's answers and hooks, the task allocator.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "platform/win32/com.h"

namespace win32 {
namespace comtest {

// Drives the COM entry points through a fixture that registers one fake class and checks after
// each test that none of its objects is left alive. A probe is born with one reference, and the
// factory gives that one up, so the caller's single Release frees a created object. Apartments are
// counted per thread, so a thread must enter one before create can succeed. Failures are scripted
// through com_hooks and cleared in TearDown. The task allocator is tested without entering an
// apartment.
const CLSID kProbeClass = {
    0x0C0A7E57, 0x0001, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
const CLSID kNobodysClass = {
    0x0C0A7E57, 0x0001, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};
const IID kProbeIid = {
    0x0C0A7E57, 0x0002, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
const IID kOtherIid = {
    0x0C0A7E57, 0x0002, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};

// The literal does not fit a signed 32-bit value, hence the suffix and the cast. No other hook
// here uses it, so getting it back proves the scripted answer came through.
constexpr HRESULT kDenied = static_cast<HRESULT>(0x80070005u);
// Constructions minus destructions. Atomic because the apartment test also makes and releases a
// probe on a second thread.
std::atomic<int> g_liveProbes{0};

// Deletes itself when the count reaches zero, so an instance on the stack must never lose its last
// reference through Release.
class Probe final : public IUnknown {
public:
    Probe() { ++g_liveProbes; }
    ~Probe() { --g_liveProbes; }
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        // The output is already null here, so a refused interface leaves no stale pointer and
        // takes no reference.
        if (!(iid == IID_IUnknown) && !(iid == kProbeIid)) return E_NOINTERFACE;
        AddRef();
        *out = this;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count is copied first because refs_ is gone once the object has deleted itself.
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

private:
    ULONG refs_ = 1;
};

// On success the count goes 1, 2, 1 and the caller holds the only reference. On a refused
// interface it goes from 1 to 0, so the same Release destroys the probe.
HRESULT makeProbe(const IID& iid, void** out) {
    auto* probe = new Probe();
    const HRESULT hr = probe->QueryInterface(iid, out);
    probe->Release();
    return hr;
}

class ComLayer : public ::testing::Test {
protected:
    void SetUp() override {
        registerComClass(kProbeClass, &makeProbe);
        // Tests share the main thread, so an apartment left open by an earlier one would spoil the
        // CO_E_NOTINITIALIZED checks.
        ASSERT_EQ(com_hooks::apartmentDepth(), 0);
    }
    void TearDown() override {
        // Clears scripted failures but leaves the apartment count, so the loop below unwinds
        // whatever a test that stopped at an ASSERT left entered.
        com_hooks::reset();
        while (com_hooks::apartmentDepth() > 0) CoUninitialize();
        EXPECT_EQ(g_liveProbes.load(), 0);
    }
    static HRESULT create(const CLSID& clsid, const IID& iid, void** out,
                          IUnknown* outer = nullptr) {
        return CoCreateInstance(clsid, outer, CLSCTX_INPROC_SERVER, iid, out);
    }
};

TEST_F(ComLayer, EachThreadHasItsOwnApartmentCount) {
    void* out = nullptr;
    EXPECT_EQ(create(kProbeClass, kProbeIid, &out), CO_E_NOTINITIALIZED);
    EXPECT_EQ(CoInitialize(&out), E_INVALIDARG);  // reserved must be null
    EXPECT_EQ(com_hooks::apartmentDepth(), 0);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // S_FALSE is still a success: it adds a level that needs its own CoUninitialize.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    EXPECT_EQ(com_hooks::apartmentDepth(), 2);

    // Each field starts at a value its check would reject, so a step that never ran cannot pass.
    struct Seen {
        HRESULT before = S_OK, first = E_FAIL, second = E_FAIL, created = E_FAIL, after = S_OK;
        int depth = -1;
    } seen;
    std::thread other([&seen] {
        void* object = nullptr;
        seen.before = create(kProbeClass, kProbeIid, &object);
        seen.first = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        seen.second = CoInitialize(nullptr);
        seen.created = create(kProbeClass, kProbeIid, &object);
        if (object != nullptr) static_cast<IUnknown*>(object)->Release();
        CoUninitialize();
        CoUninitialize();
        CoUninitialize();  // one too many does nothing
        seen.depth = com_hooks::apartmentDepth();
        seen.after = create(kProbeClass, kProbeIid, &object);
    });
    // After the join the results can be read without a lock.
    other.join();
    EXPECT_EQ(seen.before, CO_E_NOTINITIALIZED);
    EXPECT_EQ(seen.first, S_OK);  // the first on that thread, whatever this one holds
    EXPECT_EQ(seen.second, S_FALSE);
    EXPECT_EQ(seen.created, S_OK);
    EXPECT_EQ(seen.depth, 0);
    EXPECT_EQ(seen.after, CO_E_NOTINITIALIZED);

    EXPECT_EQ(com_hooks::apartmentDepth(), 2);  // untouched by the other thread
    // Depth goes from 2 to 1, so creation still works; the next call takes it to 0 and creation is
    // refused.
    CoUninitialize();
    EXPECT_EQ(create(kProbeClass, kProbeIid, &out), S_OK);
    static_cast<IUnknown*>(out)->Release();
    CoUninitialize();
    EXPECT_EQ(create(kProbeClass, kProbeIid, &out), CO_E_NOTINITIALIZED);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);  // a fresh first call again
    CoUninitialize();
}

TEST_F(ComLayer, CreateInstanceAnswers) {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // Counts as one live probe, which makes 1 the baseline for this test. It is destroyed before
    // TearDown expects 0.
    Probe outer;
    struct Case {
        const char* what;
        const CLSID* clsid;
        const IID* iid;
        IUnknown* outer;
        HRESULT result;
    };
    const Case cases[] = {
        {"own interface", &kProbeClass, &kProbeIid, nullptr, S_OK},
        {"IUnknown", &kProbeClass, &IID_IUnknown, nullptr, S_OK},
        {"interface the class lacks", &kProbeClass, &kOtherIid, nullptr, E_NOINTERFACE},
        {"aggregation", &kProbeClass, &kProbeIid, &outer, CLASS_E_NOAGGREGATION},
        {"unregistered class", &kNobodysClass, &kProbeIid, nullptr, REGDB_E_CLASSNOTREG},
    };
    for (const Case& c : cases) {
        // Starting from a non-null address lets the null check below prove that the call itself
        // wrote null.
        void* out = &out;  // cleared on failure
        EXPECT_EQ(create(*c.clsid, *c.iid, &out, c.outer), c.result) << c.what;
        if (SUCCEEDED(c.result)) {
            ASSERT_NE(out, nullptr) << c.what;
            EXPECT_EQ(g_liveProbes.load(), 2) << c.what;  // the object and `outer`
            EXPECT_EQ(static_cast<IUnknown*>(out)->Release(), 0u) << c.what;  // one reference
        } else {
            EXPECT_EQ(out, nullptr) << c.what;
        }
        // Back to the baseline on both paths. In the E_NOINTERFACE row this shows that the probe
        // the factory had already built was destroyed.
        EXPECT_EQ(g_liveProbes.load(), 1) << c.what;
    }
    EXPECT_EQ(create(kProbeClass, kProbeIid, nullptr), E_POINTER);

    registerComClass(kProbeClass, nullptr);  // removed
    void* out = &out;
    EXPECT_EQ(create(kProbeClass, kProbeIid, &out), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);
    registerComClass(kProbeClass, &makeProbe);
    EXPECT_EQ(create(kProbeClass, kProbeIid, &out), S_OK);
    static_cast<IUnknown*>(out)->Release();
    CoUninitialize();
}

TEST_F(ComLayer, FailureHooksCountDownAndClear) {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    void* out = nullptr;
    // A count of 2 fails exactly the next two calls; the third creates a probe.
    com_hooks::failCreateInstance(kProbeClass, E_OUTOFMEMORY, 2);
    EXPECT_EQ(create(kProbeClass, kProbeIid, &out), E_OUTOFMEMORY);
    EXPECT_EQ(create(kProbeClass, kProbeIid, &out), E_OUTOFMEMORY);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(g_liveProbes.load(), 0);
    ASSERT_EQ(create(kProbeClass, kProbeIid, &out), S_OK);
    static_cast<IUnknown*>(out)->Release();

    // Only the class named fails; count 0 and reset clear.
    com_hooks::failCreateInstance(kProbeClass, E_FAIL, 3);
    EXPECT_EQ(create(kNobodysClass, kProbeIid, &out), REGDB_E_CLASSNOTREG);
    // Cancels the three failures still pending.
    com_hooks::failCreateInstance(kProbeClass, E_FAIL, 0);
    ASSERT_EQ(create(kProbeClass, kProbeIid, &out), S_OK);
    static_cast<IUnknown*>(out)->Release();
    com_hooks::failCreateInstance(kProbeClass, E_FAIL, 3);
    com_hooks::reset();
    ASSERT_EQ(create(kProbeClass, kProbeIid, &out), S_OK);
    static_cast<IUnknown*>(out)->Release();

    // A failure of a class nobody registered answers first; the class is still unknown after.
    com_hooks::failCreateInstance(kNobodysClass, kDenied, 1);
    EXPECT_EQ(create(kNobodysClass, kProbeIid, &out), kDenied);
    EXPECT_EQ(create(kNobodysClass, kProbeIid, &out), REGDB_E_CLASSNOTREG);
    CoUninitialize();

    // A failed CoInitialize enters no apartment and needs no CoUninitialize.
    com_hooks::failInitialize(E_OUTOFMEMORY, 1);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), E_OUTOFMEMORY);
    EXPECT_EQ(com_hooks::apartmentDepth(), 0);
    // S_OK and not S_FALSE: the failed call above did not count as an entry.
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
    com_hooks::failInitialize(E_FAIL, 2);
    com_hooks::reset();
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

TEST_F(ComLayer, TaskAllocatorCountsItsBlocksAndCanFail) {
    // Counts are compared with this baseline, so blocks held elsewhere in the process do not
    // matter.
    const long before = com_hooks::liveTaskBlocks();
    void* a = CoTaskMemAlloc(64);
    // A request for zero bytes still yields its own block, which is counted and must be freed.
    void* empty = CoTaskMemAlloc(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(a, empty);
    std::memset(a, 0x5A, 64);  // the whole block is usable
    EXPECT_EQ(com_hooks::liveTaskBlocks(), before + 2);

    com_hooks::setTaskAllocatorFails(true);
    EXPECT_EQ(CoTaskMemAlloc(16), nullptr);
    EXPECT_EQ(com_hooks::liveTaskBlocks(), before + 2);
    com_hooks::setTaskAllocatorFails(false);

    CoTaskMemFree(a);
    CoTaskMemFree(nullptr);
    // Only freeing a lowers the count; freeing null changes nothing.
    EXPECT_EQ(com_hooks::liveTaskBlocks(), before + 1);
    com_hooks::setTaskAllocatorFails(true);
    com_hooks::reset();
    void* again = CoTaskMemAlloc(8);
    EXPECT_NE(again, nullptr);
    CoTaskMemFree(again);
    CoTaskMemFree(empty);
    EXPECT_EQ(com_hooks::liveTaskBlocks(), before);
}

}  // namespace comtest
}  // namespace win32
