// The pair listener table of a collision space: up to 32 slots, each watching the contacts
// between proxies chosen by group bits, with a per-pair frame counter.
//
// A slot's members are entered through its mask A or mask B (or both sets at once in mode 1,
// or exclusively in mode 2); the slot holds one reference on each member. The proxy's four
// listener words hold, in order: the slots holding it, the slots it joined through mask B, the
// mode-1 slots holding it, and whether it belongs to an exclusive slot.
// During result dispatch the space opens a frame, offers every touching pair to onPair (a slot
// may consume it) and closes the frame, which ends the contacts not seen again.
// Threading: every operation takes the table's spin lock, and beginFrame keeps it until
// endFrame, so membership changes from other threads wait for the end of dispatch. The lock is
// not recursive: a listener's notify must not call back into the table. Storage comes from the
// collision world (tag 17), so the table must go before the world does.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "gfx/collision/world/collision_array.h"
#include "gfx/collision/world/collision_proxy.h"

namespace mgfx {

// Told about the contacts of its slot: frame count is the count before this frame, or -1 when
// the contact has ended (result then null).
class ICollisionPairListener {
public:
    virtual ~ICollisionPairListener() = default;
    virtual void notify(std::int32_t slot, CCollisionProxy* a, CCollisionProxy* b,
                        std::int32_t frameCount, const void* result) = 0;
};

// Slot flags.
enum : std::uint32_t {
    kPairListenerCountWindow = 1u << 0,   // notify while the count is within the threshold
    kPairListenerInvertWindow = 1u << 1,  // ... or while it is beyond it
    kPairListenerPassThrough = 1u << 2,   // do not consume the pair
    kPairListenerNotifyEnd = 1u << 3,     // notify when a contact ends
};

// Slot modes; any other value notifies only pairs between the two member sets.
enum : std::int32_t {
    kPairListenerModeAll = 1,        // pairs among all members
    kPairListenerModeExclusive = 2,  // members belong to this slot only
};

// What addListener copies into a slot (the listener is replaced by the object argument).
struct SCollisionPairListenerDesc {
    ICollisionPairListener* listener = nullptr;
    std::uint32_t pairList = 0;  // which of the 32 pair lists holds the slot's counters
    std::int32_t mode = 0;
    std::int32_t threshold = 0;
    std::uint32_t flags = 0;
    std::uint32_t unread[2] = {};
};

struct SCollisionPairListenerSlot {
    ICollisionPairListener* listener = nullptr;
    std::uint32_t pairList = 0;
    std::int32_t mode = 0;
    std::int32_t threshold = 0;
    std::uint32_t flags = 0;
    std::uint32_t unread[2] = {};
    CCollisionArray<CCollisionProxy*> members;
    std::uint32_t maskA = 0;
    std::uint32_t maskB = 0;
};

// One watched contact: the proxy with the lower address first.
struct SCollisionPairCounter {
    CCollisionProxy* low;
    CCollisionProxy* high;
    std::int32_t slot;
    std::int32_t frameCount;
    std::uint32_t touched;
};

class CCollisionPairListenerTable {
public:
    static constexpr std::uint32_t kSlotCount = 32;
    static constexpr std::size_t kAlignment = 128;
    // The proxy's listener words.
    static constexpr int kWordListeners = 0;
    static constexpr int kWordSetB = 1;
    static constexpr int kWordModeAll = 2;
    static constexpr int kWordExclusive = 3;

    CCollisionPairListenerTable() = default;
    // Removes every listener and frees the pair lists.
    ~CCollisionPairListenerTable();
    CCollisionPairListenerTable(const CCollisionPairListenerTable&) = delete;
    CCollisionPairListenerTable& operator=(const CCollisionPairListenerTable&) = delete;

    // The lowest free slot with a copy of desc and the object, both masks clear; -1 when all
    // slots are used or desc names a pair list beyond the 32.
    std::int32_t addListener(const SCollisionPairListenerDesc& desc,
                             ICollisionPairListener* object);
    // Frees the slot: its members lose its bits and its reference, its counters are dropped.
    // False for a slot not in use.
    bool removeListener(std::uint32_t slot);
    void clear();

    // Puts group bit g (0..31) into mask B when maskB, else mask A; false when the slot is not
    // in use, g is beyond 31 or its bit is already in the other mask.
    bool setGroup(std::uint32_t slot, std::uint32_t group, bool maskB);
    // Clears group bit g from whichever mask holds it.
    bool removeGroup(std::uint32_t slot, std::uint32_t group);

    // Enters the proxy into a slot. False when the slot is not in use, the proxy is exclusive
    // somewhere, exclusive is asked while the proxy is in any slot, or storage fails. A proxy
    // already in the slot stays as it is (true).
    bool enterProxy(std::uint32_t slot, CCollisionProxy* proxy, bool throughMaskB, bool modeAll,
                    bool exclusive);
    // Enters the proxy into every slot whose masks meet its group bits (mask A first); false when
    // it has no group bits or at the first slot that refuses it.
    bool addProxy(CCollisionProxy* proxy);
    // Takes the proxy out of every slot whose masks meet its group bits; false when it was not a
    // member of one of them (that slot is left as it is).
    bool removeProxy(CCollisionProxy* proxy);
    // Takes the proxy out of one slot; its contacts there end (the listener is told as at the
    // end of a frame). False when it was not a member.
    bool removeMember(std::uint32_t slot, CCollisionProxy* proxy);

    // Takes the lock until endFrame and clears every counter's touched flag.
    void beginFrame();
    // Offers a touching pair inside a frame; true when a slot consumed it. Outside a frame: false.
    bool onPair(CCollisionProxy* a, CCollisionProxy* b, const void* result);
    // Ends the contacts not touched this frame and releases the lock (nothing outside a frame).
    void endFrame();

    // Read without the lock (the space checks the count before offering pairs).
    std::uint32_t listenerCount() const { return m_usedCount.load(std::memory_order_acquire); }
    std::uint32_t usedSlots() const { return m_usedBits.load(std::memory_order_acquire); }
    bool isLocked() const { return m_lock.isHeld(); }
    bool isFrameOpen() const { return m_frameOpen.load(std::memory_order_acquire) != 0; }
    // Null for a slot not in use.
    const SCollisionPairListenerSlot* slot(std::uint32_t index) const;
    const CCollisionArray<SCollisionPairCounter>& pairList(std::uint32_t index) const {
        return m_pairLists[index % kSlotCount];
    }

private:
    bool isUsed(std::uint32_t slot) const {
        return slot < kSlotCount && ((usedSlots() >> slot) & 1u) != 0;
    }
    void removeListenerLocked(std::uint32_t slot);
    bool enterLocked(std::uint32_t slot, CCollisionProxy* proxy, bool throughMaskB, bool modeAll,
                     bool exclusive);
    // Clears the proxy's bits of the slot, drops its counters there (telling the listener when
    // tellEnd) and the slot's reference. False when it was not a member.
    bool removeMemberLocked(std::uint32_t slot, CCollisionProxy* proxy, bool tellEnd);
    // Counts the pair's frame in the slot; true when the listener is to be told (count in out).
    bool touchPair(std::uint32_t slot, CCollisionProxy* a, CCollisionProxy* b,
                   std::int32_t& previous);
    void notifyEnd(const SCollisionPairCounter& counter);

    CCollisionSpinLock m_lock;
    std::atomic<std::uint32_t> m_usedBits{0};
    std::atomic<std::uint32_t> m_usedCount{0};
    std::atomic<std::uint32_t> m_frameOpen{0};
    SCollisionPairListenerSlot m_slots[kSlotCount];
    CCollisionArray<SCollisionPairCounter> m_pairLists[kSlotCount];
};

}  // namespace mgfx
