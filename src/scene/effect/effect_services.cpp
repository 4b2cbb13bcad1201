// The effect index and loaded-package tables, and making, releasing and finding effects by them.
#include "scene/effect/effect_services.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "app/memory/memory_allocator.h"
#include "gfx/effect/effect_system.h"
#include "scene/effect/effect_system.h"

namespace vantor {
namespace {

struct EffectIndexEntry {
    int package;
    int entry;
};

// Package pointers are borrowed: nothing here deletes one, so a package must outlive its
// registration.
struct EffectTables {
    std::map<int, EffectIndexEntry> index;
    std::map<int, const VNEffectPackage*> packages;  // walked in number order
    EffectPackageAcquireFn acquire = nullptr;
};
EffectTables& effectTables() {
    static EffectTables tables;
    return tables;
}

// A package that isn't registered is asked for through the callback, which must register it before
// returning. A failure isn't remembered, so the next call asks again.
const VNEffectPackage* effectPackageFor(int number) {
    EffectTables& t = effectTables();
    auto found = t.packages.find(number);
    if (found != t.packages.end()) return found->second;
    if (t.acquire == nullptr) return nullptr;
    t.acquire(number);
    found = t.packages.find(number);
    return found != t.packages.end() ? found->second : nullptr;
}

}  // namespace

void setEffectIndexEntry(int effectNumber, int packageNumber, int entryIndex) {
    effectTables().index[effectNumber] = {packageNumber, entryIndex};
}

void setLoadedEffectPackage(int packageNumber, const VNEffectPackage* package) {
    if (package == nullptr) {
        effectTables().packages.erase(packageNumber);
    } else {
        effectTables().packages[packageNumber] = package;
    }
}

void setEffectPackageAcquire(EffectPackageAcquireFn acquire) { effectTables().acquire = acquire; }

// Drops the callback too, so it must be set again before packages can load on demand.
void clearEffectTables() {
    EffectTables& t = effectTables();
    t.index.clear();
    t.packages.clear();
    t.acquire = nullptr;
}

// The last two entries of a package serve all its effects. With six entries, 0 to 3 are effects, 4
// is the shared data and 5 is bound to each container.
mgfx::CEffectInstance* createEffectInstance(int effectNumber) {
    EffectTables& t = effectTables();
    const auto indexed = t.index.find(effectNumber);
    if (indexed == t.index.end()) return nullptr;
    const VNEffectPackage* package = effectPackageFor(indexed->second.package);
    if (package == nullptr) return nullptr;
    // Signed, so that n - 3 goes negative for a small package instead of wrapping; with two
    // entries every index is refused.
    const auto n = static_cast<long>(package->entries.size());
    const long entry = indexed->second.entry;
    if (n < 2 || entry < 0 || entry > n - 3) return nullptr;
    const void* data = package->entries[static_cast<std::size_t>(entry)].data;
    const void* shared = package->entries[static_cast<std::size_t>(n - 2)].data;
    if (data == nullptr || shared == nullptr) return nullptr;
    mgfx::CEffectSystem* system = getEffectSystem();
    if (system == nullptr) return nullptr;
    mgfx::CEffectInstance* instance = system->createInstance(
        static_cast<const mgfx::S_EFFECT_DATA*>(data), shared, heapForType(HEAP_MAIN));
    if (instance == nullptr) return nullptr;
    // Optional, unlike the shared data: without it the instance is returned unbound.
    if (const void* binding = package->entries[static_cast<std::size_t>(n - 1)].data) {
        for (std::uint32_t i = 0; i < instance->getContainerCount(); ++i) {
            instance->getContainer(i)->bind(binding);
        }
    }
    return instance;
}

void releaseEffectInstance(mgfx::CEffectInstance*& instance) {
    if (instance == nullptr) return;
    // Containers are reset and detached first, while the instance is still certain to exist.
    for (std::uint32_t i = 0; i < instance->getContainerCount(); ++i) {
        mgfx::CEffectContainer* container = instance->getContainer(i);
        container->restart();
        container->attach(nullptr, 0);
    }
    mgfx::safeRelease(instance);
}

// Matches a case-sensitive substring and returns the first hit, lowest package number first. The
// number comes from the name's first three characters, not from the index: "002_pair" gives 2.
int findEffectNumberByName(const char* pattern) {
    if (pattern == nullptr) return -1;
    for (const auto& [number, package] : effectTables().packages) {
        (void)number;
        const std::size_t n = package->entries.size();
        // Written as i + 2 < n because n - 2 would wrap for fewer than two entries.
        for (std::size_t i = 0; i + 2 < n; ++i) {
            const std::string& name = package->entries[i].name;
            if (name.find(pattern) == std::string::npos) continue;
            // The fourth, zeroed character ends the string, as copy adds no terminator.
            char digits[4] = {};
            name.copy(digits, 3);
            return static_cast<int>(std::strtol(digits, nullptr, 10));
        }
    }
    return -1;
}

}  // namespace vantor
