// The COM layer: apartments per thread, the class table, CoCreateInstance and the task
// allocator.
#include "platform/win32/com.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/crt/crt_alloc.h"

namespace win32 {

// Process-wide state behind one mutex holds the class table and the scripted failures, while a
// plain counter per thread holds the apartment depth. The counter decides whether CoCreateInstance
// may go on, the table which factory it calls. Registration and the failure hooks write the table;
// creation looks the class up, copies its factory out and calls it. A scripted failure is a
// countdown that each affected call lowers by one before any real work. The two task allocator
// fields are atomics, so allocating and freeing do not take the mutex.
const IID IID_IUnknown = {
    0x5A0C9E11, 0x3B2D, 0x4F61, {0x9A, 0x10, 0x00, 0x7A, 0x64, 0x55, 0x01, 0x01}};

namespace {

thread_local int t_apartmentDepth = 0;

// An entry can have a null factory, either because a failure was scripted before the class was
// registered or because null was registered over it. Once its failures are used up, such an entry
// answers like an unregistered class.
struct ClassEntry {
    CLSID clsid;
    ComClassFactory factory;
    HRESULT failure;
    int failures;
};

struct ComState {
    std::mutex mutex;
    platform::CrtVector<ClassEntry> classes;
    HRESULT initializeFailure = S_OK;  // guarded by mutex
    int initializeFailures = 0;
    std::atomic<bool> taskAllocatorFails{false};
    std::atomic<long> liveTaskBlocks{0};
};

ComState& state() {
    static ComState* s = new ComState();  // never destroyed: threads may outlive statics
    return *s;
}

// The caller holds the mutex. The pointer is good only until the vector grows, since push_back may
// move the entries.
ClassEntry* findClass(ComState& s, const CLSID& clsid) {
    for (ClassEntry& entry : s.classes) {
        if (entry.clsid == clsid) return &entry;
    }
    return nullptr;
}

}  // namespace

HRESULT CoInitializeEx(void* reserved, std::uint32_t) {
    if (reserved != nullptr) return E_INVALIDARG;
    {
        ComState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // A scripted failure returns before the depth is touched, so such a call must not be
        // paired with CoUninitialize.
        if (s.initializeFailures > 0) {
            --s.initializeFailures;
            return s.initializeFailure;
        }
    }
    // The depth is compared before it is raised: 0 answers S_OK and leaves 1, 1 answers S_FALSE
    // and leaves 2.
    return t_apartmentDepth++ == 0 ? S_OK : S_FALSE;
}

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
    if (t_apartmentDepth > 0) --t_apartmentDepth;
}

void registerComClass(const CLSID& clsid, ComClassFactory factory) {
    ComState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    ClassEntry* entry = findClass(s, clsid);
    if (entry == nullptr) {
        s.classes.push_back(ClassEntry{clsid, factory, S_OK, 0});
    } else {
        entry->factory = factory;
    }
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, std::uint32_t, const IID& iid,
                         void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (t_apartmentDepth == 0) return CO_E_NOTINITIALIZED;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    ComClassFactory factory = nullptr;
    {
        ComState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        ClassEntry* entry = findClass(s, clsid);
        if (entry != nullptr && entry->failures > 0) {
            --entry->failures;
            return entry->failure;
        }
        if (entry != nullptr) factory = entry->factory;
    }
    if (factory == nullptr) return REGDB_E_CLASSNOTREG;
    // Called after the lock has ended. The mutex is not recursive, so a factory that itself
    // creates or registers a class would deadlock under it.
    return factory(iid, out);
}

void* CoTaskMemAlloc(std::size_t size) {
    ComState& s = state();
    if (s.taskAllocatorFails.load()) return nullptr;
    // malloc(0) may answer null, which would look like a failed allocation, so a request for 0
    // bytes takes 1.
    void* block = std::malloc(size != 0 ? size : 1);
    if (block != nullptr) ++s.liveTaskBlocks;
    return block;
}

void CoTaskMemFree(void* block) {
    if (block == nullptr) return;
    --state().liveTaskBlocks;
    std::free(block);
}

namespace com_hooks {

void failInitialize(HRESULT result, int count) {
    ComState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.initializeFailure = result;
    s.initializeFailures = count > 0 ? count : 0;
}

void failCreateInstance(const CLSID& clsid, HRESULT result, int count) {
    ComState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    ClassEntry* entry = findClass(s, clsid);
    if (entry == nullptr) {
        s.classes.push_back(ClassEntry{clsid, nullptr, S_OK, 0});
        entry = &s.classes.back();
    }
    entry->failure = result;
    entry->failures = count > 0 ? count : 0;
}

void setTaskAllocatorFails(bool fails) { state().taskAllocatorFails = fails; }

int apartmentDepth() { return t_apartmentDepth; }

long liveTaskBlocks() { return state().liveTaskBlocks.load(); }

void reset() {
    ComState& s = state();
    s.taskAllocatorFails = false;
    std::lock_guard<std::mutex> lock(s.mutex);
    // The stored result may stay as it is, because it is read only while the countdown is above 0.
    s.initializeFailures = 0;
    for (ClassEntry& entry : s.classes) entry.failures = 0;
}

}  // namespace com_hooks

}  // namespace win32
