// The post-effect pack and its lookup by name.
#include "scene/posteffect/post_effect_pack.h"

#include <cstring>

#include "gfx/posteffect/posteffect.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service.h"

namespace vantor {
namespace {
// Keeps one loaded pack of post effects in a global handle and finds its entries by name or index.
// Loading replaces the previous pack and blocks until the new one is ready; until a load succeeds,
// each lookup answers null. The effects returned belong to the pack, so callers must not release
// them.
constexpr int kPostEffectPackChannel = 1;

VNResourceHandle* g_postEffectPack = nullptr;

mgfx::CPostEffect* postEffectOfEntry(const VNResourceHandle* entry) {
    // An entry that holds another kind of resource gives null through the dynamic cast.
    return entry != nullptr ? dynamic_cast<mgfx::CPostEffect*>(entry->get()) : nullptr;
}
}  // namespace

bool loadPostEffectPack(const char* path) {
    releasePostEffectPack();
    if (path == nullptr) return false;
    VNResourceHandle* pack = requestPostEffectPack(path, kPostEffectPackChannel);
    if (pack == nullptr) return false;
    if (pack->wait() != RESOURCE_LOADED) {
        // The handle has not been stored yet, so it must be given back here.
        pack->release();
        return false;
    }
    g_postEffectPack = pack;
    return true;
}

void releasePostEffectPack() {
    VNResourceHandle* pack = g_postEffectPack;
    // Cleared before the release, so a lookup made while the pack is being released finds no pack.
    g_postEffectPack = nullptr;
    if (pack != nullptr) pack->release();
}

// A binary search that needs the entries in ascending strcmp order; in an unsorted pack it can
// miss a name that is present.
mgfx::CPostEffect* findPostEffect(const char* name) {
    if (g_postEffectPack == nullptr || name == nullptr) return nullptr;
    const auto& entries = g_postEffectPack->subHandles();
    std::ptrdiff_t low = 0;
    // Signed, so that an empty pack starts at -1 and skips the loop.
    std::ptrdiff_t high = static_cast<std::ptrdiff_t>(entries.size()) - 1;
    while (low <= high) {
        const std::ptrdiff_t probe = low + (high - low) / 2;
        const VNResourceHandle* entry = entries[static_cast<std::size_t>(probe)];
        // A missing entry has no name to steer by, so the search ends here.
        if (entry == nullptr) return nullptr;
        // strcmp compares as unsigned char.
        const int order = std::strcmp(entry->name().c_str(), name);
        if (order == 0) return postEffectOfEntry(entry);
        if (order < 0) {
            low = probe + 1;
        } else {
            high = probe - 1;
        }
    }
    return nullptr;
}

mgfx::CPostEffect* getPostEffectByIndex(int index) {
    if (g_postEffectPack == nullptr || index < 0) return nullptr;
    const auto& entries = g_postEffectPack->subHandles();
    if (static_cast<std::size_t>(index) >= entries.size()) return nullptr;
    return postEffectOfEntry(entries[static_cast<std::size_t>(index)]);
}

}  // namespace vantor
