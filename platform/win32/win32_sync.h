// Semaphores and waits on several objects, beside the events and threads of win32.h.
//
// - CreateSemaphoreA: a count between 0 and a maximum; unnamed only (a name fails with
//   ERROR_INVALID_PARAMETER). A wait takes one count; the semaphore is signalled while its
//   count is above 0. ReleaseSemaphore adds to the count; a release past the maximum fails
//   with ERROR_TOO_MANY_POSTS and changes nothing.
// - WaitForMultipleObjects waits until any of the objects is signalled and takes that signal
//   (as WaitForSingleObject would) from the first signalled one in array order. Waiting for
//   all of them is not offered (WAIT_FAILED, ERROR_INVALID_PARAMETER); a PulseEvent releases
//   only waits on the single event.
// Every function may be called from any thread.
#pragma once

#include "platform/win32/win32.h"

namespace win32 {

constexpr DWORD ERROR_TOO_MANY_POSTS = 298;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// Null (ERROR_INVALID_PARAMETER) for a maximum below 1, or an initial count below 0 or above
// the maximum. The security attributes are not used.
HANDLE CreateSemaphoreA(void* security, LONG initialCount, LONG maximumCount, const char* name);
// Adds releaseCount (above 0) to the count; previousCount (optional) receives the count before.
// FALSE for a bad handle (ERROR_INVALID_HANDLE), a count below 1 (ERROR_INVALID_PARAMETER) or
// a count that would pass the maximum (ERROR_TOO_MANY_POSTS).
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount);

// WAIT_OBJECT_0 + the index of the object whose signal was taken, or WAIT_TIMEOUT. WAIT_FAILED
// with ERROR_INVALID_PARAMETER for a count of 0 or above MAXIMUM_WAIT_OBJECTS, a null array or
// waitAll; with ERROR_INVALID_HANDLE when a handle is not a live object.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

}  // namespace win32
