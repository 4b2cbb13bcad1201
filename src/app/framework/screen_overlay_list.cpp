// The surfaces served once with a copy of the last finished picture.
#include "app/framework/screen_overlay_list.h"

#include <algorithm>
#include <mutex>
#include <new>

#include "app/memory/std_allocator.h"
#include "gfx/device/graphics_device.h"
#include "scene/posteffect/render_targets.h"

namespace {

// The engine's screen texture that holds the previous frame's picture.
constexpr int kOverlaySourceTarget = 2;

// The flag and the surfaces are touched only while the lock is held. The pointers are bare, so a
// surface released while still listed would be written to after its end.
struct OverlayList {
    std::mutex lock;
    bool exists = false;
    vantor::Vector<mgfx::CDX9Surface*> surfaces;
};

// The local static is built on the first call, which the language makes safe when several threads
// arrive at once. It outlives destroy, so a late caller still finds a lock to take.
OverlayList& overlayList() {
    static OverlayList list;
    return list;
}

}  // namespace

// Sets only the flag; a second call keeps the surfaces already listed.
void ScreenOverlayList::create() {
    OverlayList& list = overlayList();
    std::lock_guard hold(list.lock);
    list.exists = true;
}

void ScreenOverlayList::destroy() {
    OverlayList& list = overlayList();
    std::lock_guard hold(list.lock);
    list.exists = false;
    // Gives the storage back to its heap before the heaps go.
    vantor::Vector<mgfx::CDX9Surface*>().swap(list.surfaces);
}

// The answer can be outdated as soon as the lock is released, which is why add tests the flag
// again under its own lock.
bool ScreenOverlayList::exists() {
    OverlayList& list = overlayList();
    std::lock_guard hold(list.lock);
    return list.exists;
}

void ScreenOverlayList::add(mgfx::CDX9Surface* surface) {
    if (surface == nullptr) return;
    OverlayList& list = overlayList();
    std::lock_guard hold(list.lock);
    if (!list.exists) return;
    try {
        list.surfaces.push_back(surface);
    } catch (const std::bad_alloc&) {
        // A full heap leaves the surface unserved.
    }
}

void ScreenOverlayList::remove(mgfx::CDX9Surface* surface) {
    OverlayList& list = overlayList();
    std::lock_guard hold(list.lock);
    auto found = std::find(list.surfaces.begin(), list.surfaces.end(), surface);
    if (found != list.surfaces.end()) list.surfaces.erase(found);
}

unsigned ScreenOverlayList::count() {
    OverlayList& list = overlayList();
    std::lock_guard hold(list.lock);
    return static_cast<unsigned>(list.surfaces.size());
}

// The lock is held until the last copy is done. A remove from another thread therefore returns
// only when no copy into its surface is running, and the owner can then release it.
void ScreenOverlayList::draw(mgfx::CDX9GraphicsDevice* device) {
    OverlayList& list = overlayList();
    std::lock_guard hold(list.lock);
    if (device == nullptr || list.surfaces.empty()) return;
    mgfx::CDX9Surface* source = vantor::getRenderTargetTexture(kOverlaySourceTarget);
    // Both ways out come before a successful push, so there is nothing to pop.
    if (source == nullptr || !device->pushColorTarget(&source, 1, false, 0, 0)) return;
    for (mgfx::CDX9Surface* surface : list.surfaces) device->stretchRect(0, nullptr, surface, nullptr);
    list.surfaces.clear();
    // Pairs with the push above and gives the caller its own colour target back.
    device->popRenderTargets();
}
