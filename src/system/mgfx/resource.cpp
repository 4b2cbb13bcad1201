// Reference counting of CResource and CSafeResource.
#include "system/mgfx/resource.h"

#include <mutex>

#include "system/mgfx/system.h"

namespace mgfx {
namespace {

// Guards safe counts while no system object exists (before start-up, after shut-down).
std::mutex g_fallbackLock;

// Runs fn under the system lock, or under the fallback lock when there is no system.
template <class Fn>
std::int32_t underSystemLock(Fn fn) {
    CDX9System* system = getSystem();
    if (system == nullptr) {
        std::lock_guard guard(g_fallbackLock);
        return fn();
    }
    system->lockSystem();
    std::int32_t result = fn();
    system->unlockSystem();
    return result;
}

}  // namespace

CResource::~CResource() = default;

std::int32_t CResource::addRef() {
    if (!isSafe()) return ++m_refCount;
    return underSystemLock([this] { return ++m_refCount; });
}

std::int32_t CResource::release() {
    std::int32_t count = isSafe() ? underSystemLock([this] { return --m_refCount; }) : --m_refCount;
    if (count == 0) onFinalRelease();
    return count;
}

}  // namespace mgfx
