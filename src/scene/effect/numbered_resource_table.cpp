// The effect pack table: reading the index, the per-pack references, the queries and making
// effect objects from loaded packs.
#include "scene/effect/numbered_resource_table.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <new>

#include "app/memory/memory_allocator.h"
#include "app/memory/std_allocator.h"
#include "gfx/effect/effect_data.h"
#include "gfx/effect/effect_system.h"
#include "scene/effect/effect_system.h"
#include "system/files/data/xml_document.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service.h"

namespace vantor {
namespace {

// Map memory from the default heap (tag 45), or the C runtime without one; each block
// remembers where it came from.
constexpr std::size_t kEffectTableHead = 16;

// Puts a 16-byte head in front of the caller's bytes and returns the address after it: a request
// for 40 bytes takes 56, and the caller gets block + 16. Such a pointer may only go back through
// effectTableFree, which steps back over the head.
void* effectTableAllocate(std::size_t bytes) {
    mgfx::IMemoryAllocator* heap = nullptr;
    auto* block = static_cast<std::uint8_t*>(defaultHeapAllocate(bytes + kEffectTableHead, heap));
    if (block == nullptr) return nullptr;
    // The heap is recorded per block, so freeing does not depend on which heap is the default by
    // then.
    std::memcpy(block, &heap, sizeof heap);
    return block + kEffectTableHead;
}

void effectTableFree(void* p) noexcept {
    if (p == nullptr) return;
    auto* block = static_cast<std::uint8_t*>(p) - kEffectTableHead;
    mgfx::IMemoryAllocator* heap = nullptr;
    std::memcpy(&heap, block, sizeof heap);
    defaultHeapFree(block, heap);
}

template <class T>
struct EffectTableAllocator {
    using value_type = T;
    EffectTableAllocator() noexcept = default;
    template <class U>
    EffectTableAllocator(const EffectTableAllocator<U>&) noexcept {}
    T* allocate(std::size_t count) {
        // The largest count whose byte size plus the head still fits in size_t; a bigger one would
        // wrap around to a small block, so it ends in bad_alloc instead.
        constexpr std::size_t most = (static_cast<std::size_t>(-1) - kEffectTableHead) / sizeof(T);
        void* p = count <= most ? effectTableAllocate(count * sizeof(T)) : nullptr;
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { effectTableFree(p); }
    template <class U>
    bool operator==(const EffectTableAllocator<U>&) const noexcept {
        // Each block carries its own heap, so memory taken through one allocator object can be
        // freed through another.
        return true;
    }
};

// A pack named by the index. A null handle means the pack is not held, and the count only has
// meaning while the handle is set.
struct EffectPack {
    VNResourceHandle* handle = nullptr;
    String path;
    // Counts acquire() calls, not references on the handle: however high it goes, the table holds
    // one handle and releases it once.
    std::int32_t references = 0;
};

// Where an effect lives: its pack's number and its position among that pack's entries. The effect
// number itself is the map key.
struct EffectEntry {
    int pack = 0;
    int index = 0;
};

template <class V>
using EffectTableMap =
    std::map<int, V, std::less<int>, EffectTableAllocator<std::pair<const int, V>>>;
using PackMap = EffectTableMap<EffectPack>;
using EffectMap = EffectTableMap<EffectEntry>;

struct EffectTableState {
    PackMap* packs = nullptr;
    EffectMap* effects = nullptr;
};
EffectTableState g_effectTable;

// Returns null when memory runs out, unlike the maps' own allocations, which throw.
template <class T>
T* effectTableNew() {
    void* memory = effectTableAllocate(sizeof(T));
    return memory != nullptr ? new (memory) T() : nullptr;
}

template <class T>
void effectTableDelete(T*& object) {
    if (object == nullptr) return;
    object->~T();
    effectTableFree(object);
    object = nullptr;
}

// The pointer stays good while other packs are added, since map nodes do not move; clearing or
// deleting the map ends it.
EffectPack* findPack(int number) {
    if (g_effectTable.packs == nullptr) return nullptr;
    auto found = g_effectTable.packs->find(number);
    return found != g_effectTable.packs->end() ? &found->second : nullptr;
}

const EffectEntry* findEffect(int number) {
    if (g_effectTable.effects == nullptr) return nullptr;
    auto found = g_effectTable.effects->find(number);
    return found != g_effectTable.effects->end() ? &found->second : nullptr;
}

// The decimal value at the start of the text as atoi reads it, kept within int.
int leadingNumber(const char* text) {
    if (text == nullptr) return 0;
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// The value of the first three characters of the text.
int numberOfFirstThree(const char* text) {
    // Four zeroed bytes with at most three copied keep the text terminated. "012_smoke" becomes
    // "012" and gives 12; a name that does not start with a number gives 0.
    char digits[4] = {};
    if (text != nullptr) std::strncpy(digits, text, 3);
    return leadingNumber(digits);
}

// Takes the number from the file name after the last slash, so "a/b/045_x.gz" gives 45. The path
// must not be null.
int packNumberOfPath(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return numberOfFirstThree(slash != nullptr ? slash + 1 : path);
}

// The index's packs and effects into the maps; false when the file cannot be read.
bool readEffectIndex(const char* indexPath) {
    VNXMLDocument document;
    if (indexPath == nullptr || document.loadRootFile(indexPath) != XML_ID_SUCCESS) return false;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr) return false;
    for (const tinyxml2::XMLElement* pack = root->FirstChildElement(); pack != nullptr;
         pack = pack->NextSiblingElement()) {
        const char* path = pack->Attribute("path");
        if (path == nullptr) path = "";
        const int number = packNumberOfPath(path);
        // If two index elements give the same pack number, the later path replaces the earlier
        // one, while the effects listed under both stay mapped to that number.
        EffectPack& entry = (*g_effectTable.packs)[number];
        entry.handle = nullptr;
        entry.path = path;
        entry.references = 0;
        // An effect's position is its place among the child elements, so the index must list
        // effects in the same order as the pack stores them. A missing number attribute counts as
        // effect 0, and a repeated number keeps the last place read.
        int index = 0;
        for (const tinyxml2::XMLElement* effect = pack->FirstChildElement(); effect != nullptr;
             effect = effect->NextSiblingElement(), ++index) {
            (*g_effectTable.effects)[leadingNumber(effect->Attribute("number"))] = {number, index};
        }
    }
    return true;
}

// The handle's sub-handles once it has loaded; null while loading or after a failure.
const std::vector<VNResourceHandle*>* loadedEntries(const EffectPack& pack) {
    if (pack.handle == nullptr || pack.handle->state() != RESOURCE_LOADED) return nullptr;
    return &pack.handle->subHandles();
}

// The sub-handle of an effect entry (0..n-3), or null.
VNResourceHandle* effectEntry(const std::vector<VNResourceHandle*>& entries, int index) {
    // The size is made signed so that n - 3 can go below zero: with 2 entries the limit is -1 and
    // even index 0 is refused. With 5 entries, 0 to 2 pass.
    const auto n = static_cast<long>(entries.size());
    if (index < 0 || index > n - 3) return nullptr;
    return entries[static_cast<std::size_t>(index)];
}

// Visits packs in ascending number and passes each one's position, counted from 0. The callback
// may change a pack's fields but must not erase the pack being visited.
template <class Fn>
void forEachPack(Fn fn) {
    if (g_effectTable.packs == nullptr) return;
    int position = 0;
    for (auto& [number, pack] : *g_effectTable.packs) fn(number, pack, position++);
}

}  // namespace

// Starts from an empty table, reads the index, then loads the two lowest-numbered packs and waits
// for them. The result tells whether the index was read, not whether those packs loaded.
bool VNNumberedResourceTable::create(const char* indexPath) {
    destroy();
    g_effectTable.packs = effectTableNew<PackMap>();
    g_effectTable.effects = effectTableNew<EffectMap>();
    if (g_effectTable.packs == nullptr || g_effectTable.effects == nullptr) {
        destroy();
        return false;
    }
    bool read = false;
    // The maps' allocator throws when memory runs out; here that counts as a failed read, and the
    // entries added so far are cleared below.
    try {
        read = readEffectIndex(indexPath);
    } catch (const std::bad_alloc&) {
        read = false;
    }
    if (!read) {
        // The empty maps stay, so exists() is true after a failed read while lookups find nothing.
        clear();
        return false;
    }
    // With packs 3, 10 and 25 this picks 3 and 10, the same two positions that releaseAll()
    // spares.
    std::vector<int> first;
    forEachPack([&](int number, EffectPack&, int position) {
        if (position < 2) first.push_back(number);
    });
    for (int number : first) acquire(number, false);
    return true;
}

// Handles go first, because deleting the maps does not release them. Repeated calls are harmless,
// as the pointers are nulled.
void VNNumberedResourceTable::destroy() {
    forceReleaseAll();
    effectTableDelete(g_effectTable.packs);
    effectTableDelete(g_effectTable.effects);
}

bool VNNumberedResourceTable::exists() { return g_effectTable.packs != nullptr; }

// The first call requests the pack and leaves the count at 1; later calls only add to it. An
// unknown number or a refused request changes nothing. With noWait the pack may still be loading
// on return.
void VNNumberedResourceTable::acquire(int packNumber, bool noWait) {
    EffectPack* pack = findPack(packNumber);
    if (pack == nullptr) return;
    if (pack->handle == nullptr) {
        pack->handle = requestEffectPack(pack->path.c_str(), 1, 0);
        if (pack->handle == nullptr) return;
        pack->references = 0;
    }
    ++pack->references;
    if (!noWait) pack->handle->wait();
}

// From a count of 3, a plain call leaves 2 and keeps the pack, while a forced call drops it at
// once. After the handle is gone, further calls do nothing.
void VNNumberedResourceTable::release(int packNumber, bool force) {
    EffectPack* pack = findPack(packNumber);
    if (pack == nullptr || pack->handle == nullptr) return;
    if (pack->references > 0) --pack->references;
    if (pack->references > 0 && !force) return;
    // A pack requested without waiting may still be loading, so its load ends before the handle is
    // let go.
    pack->handle->wait();
    pack->handle->release();
    pack->handle = nullptr;
    pack->references = 0;
}

void VNNumberedResourceTable::forceReleaseAll() {
    forEachPack([](int number, EffectPack&, int) { release(number, true); });
}

// Drops packs whatever their count, except the two lowest-numbered ones; forceReleaseAll() takes
// those too.
void VNNumberedResourceTable::releaseAll() {
    forEachPack([](int number, EffectPack&, int position) {
        if (position >= 2) release(number, true);
    });
}

// Adds a reference to packs already held as well, and waits for each pack before requesting the
// next.
void VNNumberedResourceTable::acquireAll() {
    forEachPack([](int number, EffectPack&, int) { acquire(number, false); });
}

// Not a pure query: asking about a pack that is not held starts its load and takes a reference,
// which needs a release() later. Repeated polling adds no more references once the handle exists.
bool VNNumberedResourceTable::isPackLoaded(int packNumber) {
    EffectPack* pack = findPack(packNumber);
    if (pack == nullptr) return false;
    if (pack->handle != nullptr) return pack->handle->isLoaded();
    acquire(packNumber, true);
    return false;
}

// Forgets the entries without releasing handles, so no pack may be held when this runs; create()
// calls it before requesting any.
void VNNumberedResourceTable::clear() {
    if (g_effectTable.packs != nullptr) g_effectTable.packs->clear();
    if (g_effectTable.effects != nullptr) g_effectTable.effects->clear();
}

bool VNNumberedResourceTable::hasEffect(int effectNumber) {
    return findEffect(effectNumber) != nullptr;
}

// Searches only packs that have finished loading, in ascending number, and requests none. The
// result comes from the entry's name, not from the index: "spark" found in "012_spark" gives 12.
// Empty text matches the first entry present.
int VNNumberedResourceTable::findEffectNumber(const char* text) {
    if (text == nullptr || g_effectTable.packs == nullptr) return -1;
    for (const auto& [number, pack] : *g_effectTable.packs) {
        (void)number;
        const std::vector<VNResourceHandle*>* entries = loadedEntries(pack);
        if (entries == nullptr) continue;
        // Adding 2 to i, rather than subtracting it from the unsigned size, keeps packs of fewer
        // than two entries from wrapping around; the last two entries are not effects.
        for (std::size_t i = 0; i + 2 < entries->size(); ++i) {
            const VNResourceHandle* entry = (*entries)[i];
            if (entry == nullptr || entry->name().find(text) == std::string::npos) continue;
            return numberOfFirstThree(entry->name().c_str());
        }
    }
    return -1;
}

// Null also when the pack is not loaded; unlike createEffect(), this does not request it.
const char* VNNumberedResourceTable::getEffectName(int effectNumber) {
    const EffectEntry* place = findEffect(effectNumber);
    const EffectPack* pack = place != nullptr ? findPack(place->pack) : nullptr;
    const std::vector<VNResourceHandle*>* entries =
        pack != nullptr ? loadedEntries(*pack) : nullptr;
    const VNResourceHandle* entry =
        entries != nullptr ? effectEntry(*entries, place->index) : nullptr;
    return entry != nullptr ? entry->name().c_str() : nullptr;
}

// Looks up the effect's place, makes sure its pack is loaded, which can block the caller, and
// builds the object from the effect's entry and the pack's shared ones.
mgfx::CEffectObject* VNNumberedResourceTable::createEffect(int effectNumber) {
    const EffectEntry* place = findEffect(effectNumber);
    if (place == nullptr) return nullptr;
    const int packNumber = place->pack;
    const int index = place->index;
    EffectPack* pack = findPack(packNumber);
    if (pack == nullptr) return nullptr;
    // The reference taken here is not given back after the object is made, so the pack stays held
    // until a release. A pack already held gains none.
    if (pack->handle == nullptr) acquire(packNumber, false);
    if (pack->handle == nullptr || pack->handle->wait() != RESOURCE_LOADED) return nullptr;
    const std::vector<VNResourceHandle*>& entries = pack->handle->subHandles();
    const VNResourceHandle* dataEntry = effectEntry(entries, index);
    if (dataEntry == nullptr) return nullptr;
    // An accepted effect index means at least 3 entries, so both subtractions stay in range.
    const VNResourceHandle* textureEntry = entries[entries.size() - 2];
    const VNResourceHandle* meshEntry = entries[entries.size() - 1];
    auto* data = dynamic_cast<const mgfx::CEffectData*>(dataEntry->get());
    mgfx::CResource* textures = textureEntry != nullptr ? textureEntry->get() : nullptr;
    if (data == nullptr || textures == nullptr) return nullptr;
    mgfx::CEffectSystem* system = getEffectSystem();
    if (system == nullptr) return nullptr;
    mgfx::CEffectObject* object =
        system->createEffectObject(data, textures, heapForType(HEAP_MAIN));
    // The last entry is optional: if it is absent or of another type, the object is still
    // returned, without a mesh container.
    if (object != nullptr && meshEntry != nullptr) {
        if (auto* mesh = dynamic_cast<mgfx::CEffectMeshContainer*>(meshEntry->get()))
            object->setMeshContainer(mesh);
    }
    return object;
}

// A snapshot in ascending pack number. The handles are passed on without an added reference, so
// they are only good while the table holds the pack.
std::vector<VNNumberedResourceTable::PackState> VNNumberedResourceTable::packs() {
    std::vector<PackState> out;
    forEachPack([&](int number, EffectPack& pack, int) {
        out.push_back({number, pack.path.c_str(), pack.handle, pack.references});
    });
    return out;
}

std::vector<VNNumberedResourceTable::EffectPlace> VNNumberedResourceTable::effects() {
    std::vector<EffectPlace> out;
    if (g_effectTable.effects == nullptr) return out;
    for (const auto& [number, place] : *g_effectTable.effects)
        out.push_back({number, place.pack, place.index});
    return out;
}

// The release drops one reference, and another holder may keep the object alive, so its containers
// are first halted and cut from their parent.
void releaseEffectInstance(mgfx::CEffectObject*& instance) {
    if (instance == nullptr) return;
    for (std::uint32_t i = 0; i < instance->getContainerCount(); ++i) {
        mgfx::CEffectContainer* container = instance->getContainer(i);
        container->haltEmission();
        container->parent = nullptr;
        container->nodeBase = 0;
    }
    mgfx::safeRelease(instance);
}

}  // namespace vantor
