// The system object's thread and critical-section objects.
#include <cstring>
#include <iterator>
#include <new>

#include "system/mgfx/system.h"

namespace mgfx {
namespace {

// Builds and tears down the system's reference-counted thread and critical-section objects in
// memory from the system's allocator. createThread fills in the object while its thread is
// suspended and then resumes it; entry waits for start, runs the function and drops the thread's
// own reference. Whichever side releases last runs onFinalRelease, which hands the memory back
// through getSystem, so the system has to exist until then.
constexpr S_ALLOCATION_INFO kThreadInfo{ALLOC_TAG_SYSTEM, 0};

// Indexed by createThread's priorityIndex, so the order matters: 0 is idle, 3 normal and 6 time
// critical.
constexpr int kPriorities[] = {
    win32::THREAD_PRIORITY_IDLE,          win32::THREAD_PRIORITY_LOWEST,
    win32::THREAD_PRIORITY_BELOW_NORMAL,  win32::THREAD_PRIORITY_NORMAL,
    win32::THREAD_PRIORITY_ABOVE_NORMAL,  win32::THREAD_PRIORITY_HIGHEST,
    win32::THREAD_PRIORITY_TIME_CRITICAL,
};

// Runs after the object's destructor, so the allocator is found through the global system and not
// through the object.
void freeToSystem(void* memory) {
    if (CDX9System* system = getSystem()) system->getAllocator()->free(memory);
}

}  // namespace

// Returns null for a bad argument or a failed step, and each failure path undoes the steps before
// it.
CDX9SimpleThread* CDX9System::createThread(ThreadFunction fn, void* userData, unsigned stackSize,
                                           int priorityIndex, const char* name) {
    if (fn == nullptr || priorityIndex < 0 || priorityIndex >= std::ssize(kPriorities)) {
        return nullptr;
    }
    // The name is kept right behind the object in the same allocation: "loader" adds 6 + 1 = 7
    // bytes. An empty name adds 1 and so still counts as a name.
    const std::size_t nameBytes = name != nullptr ? std::strlen(name) + 1 : 0;
    void* memory = m_allocator->allocateAligned(sizeof(CDX9SimpleThread) + nameBytes,
                                                alignof(CDX9SimpleThread), &kThreadInfo);
    if (memory == nullptr) return nullptr;
    // Auto-reset and initially unset: each wait uses up one signal, so the function can wait on
    // the event again.
    win32::HANDLE event = win32::CreateEventA(win32::FALSE, win32::FALSE, nullptr);
    if (event == nullptr) {
        m_allocator->free(memory);
        return nullptr;
    }
    // Built before the thread exists; the thread cannot touch it until ResumeThread.
    auto* thread = new (memory) CDX9SimpleThread();
    win32::DWORD id = 0;
    win32::HANDLE handle = win32::BeginThreadEx(stackSize, &CDX9SimpleThread::entry, thread,
                                                win32::CREATE_SUSPENDED, &id);
    if (handle == nullptr) {
        thread->~CDX9SimpleThread();
        win32::CloseHandle(event);
        m_allocator->free(memory);
        return nullptr;
    }
    win32::SetThreadPriority(handle, kPriorities[priorityIndex]);

    if (nameBytes != 0) std::memcpy(static_cast<char*>(memory) + sizeof *thread, name, nameBytes);
    // These fields must be set before ResumeThread, because entry reads them without a lock.
    thread->m_threadId = id;
    thread->m_handle = handle;
    thread->m_startEvent = event;
    thread->m_userData = userData;
    thread->m_function = fn;
    thread->m_hasName = nameBytes != 0;
    thread->addRef();  // the creator's
    // The running thread's reference is taken here rather than on the thread: a creator that
    // starts and releases at once could otherwise free the object before the thread counts.
    thread->addRef();
    win32::ResumeThread(handle);
    return thread;
}

unsigned CDX9SimpleThread::entry(void* self) {
    auto* thread = static_cast<CDX9SimpleThread*>(self);
    // The running thread's reference was taken by createThread.
    if (thread->m_hasName) win32::SetCurrentThreadName(thread->getName());
    // A start that comes before this wait is not lost, as the event stays set until a wait takes
    // it.
    win32::WaitForSingleObject(thread->m_startEvent, win32::INFINITE);
    const std::uint32_t code = thread->m_function(thread, thread->m_userData);
    thread->release();  // may destroy the object
    return code;
}

void CDX9SimpleThread::start() { win32::SetEvent(m_startEvent); }

// Returns only after start has let the function run to its end. The caller must hold a reference,
// because the thread gives up its own before it exits.
std::uint32_t CDX9SimpleThread::join() {
    win32::WaitForSingleObject(m_handle, win32::INFINITE);
    win32::DWORD code = win32::STILL_ACTIVE;
    if (win32::GetExitCodeThread(m_handle, &code) == win32::FALSE) return win32::STILL_ACTIVE;
    return code;
}

const char* CDX9SimpleThread::getName() const {
    return m_hasName ? reinterpret_cast<const char*>(this) + sizeof *this : nullptr;
}

// May run on the thread itself, called from entry; closing a thread's handle does not end the
// thread.
void CDX9SimpleThread::onFinalRelease() {
    win32::CloseHandle(m_startEvent);
    win32::CloseHandle(m_handle);
    this->~CDX9SimpleThread();
    freeToSystem(this);
}

CDX9CriticalSection* createCriticalSection(CDX9System* system) {
    if (system == nullptr) return nullptr;
    void* memory = system->getAllocator()->allocateAligned(
        sizeof(CDX9CriticalSection), alignof(CDX9CriticalSection), &kThreadInfo);
    if (memory == nullptr) return nullptr;
    auto* section = new (memory) CDX9CriticalSection();
    win32::InitializeCriticalSection(&section->m_section);
    section->addRef();
    return section;
}

void CDX9CriticalSection::onFinalRelease() {
    win32::DeleteCriticalSection(&m_section);
    this->~CDX9CriticalSection();
    freeToSystem(this);
}

}  // namespace mgfx
