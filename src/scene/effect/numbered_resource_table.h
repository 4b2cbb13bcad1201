// The effect pack table: every effect number mapped to the effect pack that holds it and its
// position there, packs loaded on demand through the resource service with a reference count
// per pack, and effect objects made from the loaded packs.
//
// The index is an XML file: the root's children are packs ("path", relative to "RES:"; the pack
// number is the value of the first three characters of the path's last component), each with
// one child per effect in pack order ("number", 0 when absent). A number listed twice keeps its
// last position. A pack of n entries holds effect data in 0..n-3, its texture set in n-2 and its
// effect mesh container in n-1; an effect entry's name begins with its three-digit number.
// The first two packs in number order are loaded at creation and stay until a forced release.
//
// Process-wide. create runs before the table is used (the application's load step); afterwards
// the game thread alone uses it. The maps come from the default heap (tag 45), so the table is
// destroyed before the heaps go.
#pragma once

#include <cstdint>
#include <vector>

namespace mgfx {
class CEffectObject;
}  // namespace mgfx

namespace vantor {

class VNResourceHandle;

class VNNumberedResourceTable {
public:
    // A pack as the table holds it.
    struct PackState {
        int number;
        const char* path;          // valid while the table holds the pack
        VNResourceHandle* handle;  // null while not acquired
        std::int32_t references;
    };
    // Where an effect is.
    struct EffectPlace {
        int number;
        int pack;
        int index;
    };

    // Makes both maps (an existing table is destroyed first), reads the index and acquires,
    // waiting, the first two packs (see packs() for how they loaded). False when the index
    // cannot be read: the maps are then empty.
    static bool create(const char* indexPath);
    // Force-releases every pack and deletes both maps.
    static void destroy();
    static bool exists();

    // A known pack gains a reference; a pack without a handle is requested (channel 1) and,
    // unless noWait, waited for. A request the service refuses adds no reference.
    static void acquire(int packNumber, bool noWait);
    // A known pack with a handle loses a reference; at 0, or when forced, the handle is waited
    // for and released and the count is 0. A pack without a handle is left as it is.
    static void release(int packNumber, bool force);
    static void forceReleaseAll();
    // Forced release of every pack but the first two in number order.
    static void releaseAll();
    // Acquires every pack, waiting for each.
    static void acquireAll();
    // With a handle: whether its load has ended. Without one: starts the load (acquire without
    // waiting) and answers false. False for an unknown pack.
    static bool isPackLoaded(int packNumber);
    // Empties both maps without releasing anything.
    static void clear();

    static bool hasEffect(int effectNumber);
    // The value of the first three characters of the first effect entry, of the loaded packs
    // in number order, whose name contains the text; -1 when none does (or for null).
    static int findEffectNumber(const char* text);
    // The registered name of the effect's entry in its loaded pack, or null.
    static const char* getEffectName(int effectNumber);
    // A new effect object (one reference) of the effect, its pack loaded (and waited for) when
    // it has no handle; the mesh container goes to every container. Null for an unknown
    // number or pack, a pack that did not load, an index outside 0..n-3, a missing effect data
    // or texture set, or no effect system.
    static mgfx::CEffectObject* createEffect(int effectNumber);

    // The packs in number order and the effects in number order.
    static std::vector<PackState> packs();
    static std::vector<EffectPlace> effects();
};

// Restarts every container, clears their attachment words, drops the reference and sets the
// pointer to null; null does nothing.
void releaseEffectInstance(mgfx::CEffectObject*& instance);

}  // namespace vantor
