// The pair listener table: slots, their members and the per-pair frame counters.
#include "gfx/collision/space/collision_pair_listener.h"

#include <cstdint>
#include <initializer_list>

namespace mgfx {
namespace {

// Places contact listeners in numbered slots, enters proxies into those slots, and during a frame
// turns each offered pair into a count and possibly a notification. Membership is kept twice, in a
// slot's member array and as bits in the proxy's listener words, so onPair can pick slots from two
// proxies' words without searching arrays. Slots may share a pair list, where the slot index tells
// their counters apart. The private helpers expect the lock to be held already, and onPair relies
// on beginFrame having taken it.
constexpr std::uint32_t slotBit(std::uint32_t slot) { return 1u << slot; }

// The proxies of a pair in counter order (lower address first).
void orderPairListenerProxies(CCollisionProxy*& a, CCollisionProxy*& b) {
    // The addresses are compared as integers because < on pointers to unrelated objects has no
    // specified result.
    if (reinterpret_cast<std::uintptr_t>(b) < reinterpret_cast<std::uintptr_t>(a)) {
        CCollisionProxy* held = a;
        a = b;
        b = held;
    }
}

// Holds the table's lock for the length of one call.
class PairListenerLockGuard {
public:
    explicit PairListenerLockGuard(CCollisionSpinLock& lock) : m_lock(lock) { m_lock.lock(); }
    ~PairListenerLockGuard() { m_lock.unlock(); }
    PairListenerLockGuard(const PairListenerLockGuard&) = delete;
    PairListenerLockGuard& operator=(const PairListenerLockGuard&) = delete;

private:
    CCollisionSpinLock& m_lock;
};

}  // namespace

// Clearing here, while the arrays still exist, hands back the members' references and bits before
// the storage goes.
CCollisionPairListenerTable::~CCollisionPairListenerTable() { clear(); }

std::int32_t CCollisionPairListenerTable::addListener(const SCollisionPairListenerDesc& desc,
                                                      ICollisionPairListener* object) {
    // The value later indexes m_pairLists without another check, so it is refused before a slot
    // changes.
    if (desc.pairList >= kSlotCount) return -1;
    PairListenerLockGuard guard(m_lock);
    // One snapshot is enough, since the bits change only under the lock. With slots 0, 1 and 3
    // used (binary 1011) the loop stops at 2.
    const std::uint32_t used = usedSlots();
    for (std::uint32_t i = 0; i < kSlotCount; ++i) {
        if ((used & slotBit(i)) != 0) continue;
        SCollisionPairListenerSlot& slot = m_slots[i];
        slot.listener = object;
        slot.pairList = desc.pairList;
        slot.mode = desc.mode;
        slot.threshold = desc.threshold;
        slot.flags = desc.flags;
        slot.unread[0] = desc.unread[0];
        slot.unread[1] = desc.unread[1];
        slot.maskA = 0;
        slot.maskB = 0;
        // The bit is published after the fields are written, so a reader without the lock that
        // sees the bit also sees the filled slot.
        m_usedBits.store(used | slotBit(i), std::memory_order_release);
        m_usedCount.fetch_add(1, std::memory_order_acq_rel);
        return static_cast<std::int32_t>(i);
    }
    return -1;
}

bool CCollisionPairListenerTable::removeListener(std::uint32_t slot) {
    PairListenerLockGuard guard(m_lock);
    if (!isUsed(slot)) return false;
    removeListenerLocked(slot);
    return true;
}

void CCollisionPairListenerTable::clear() {
    // An empty table returns without taking the lock. With slots in use, the thread that opened a
    // frame must close it before calling this, or it waits for itself.
    if (usedSlots() == 0) return;
    PairListenerLockGuard guard(m_lock);
    for (std::uint32_t i = 0; i < kSlotCount; ++i) {
        if (isUsed(i)) removeListenerLocked(i);
    }
}

void CCollisionPairListenerTable::removeListenerLocked(std::uint32_t index) {
    SCollisionPairListenerSlot& slot = m_slots[index];
    // Each pass removes one member, so the loop ends. Passing false keeps the listener from
    // hearing ends while it is being removed.
    while (!slot.members.empty()) {
        CCollisionProxy* member = slot.members[slot.members.size() - 1];
        removeMemberLocked(index, member, false);
    }
    slot.members.release();
    // Counters of pairs that were never members (exclusive slots) go as well.
    CCollisionArray<SCollisionPairCounter>& list = m_pairLists[slot.pairList];
    std::uint32_t kept = 0;
    // Packs the list in place: kept never passes i, so no unread entry is overwritten. Counters of
    // slots 2, 5, 2 with index 2 leave only the one of slot 5.
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        if (list[i].slot != static_cast<std::int32_t>(index)) list[kept++] = list[i];
    }
    list.resize(kept);
    slot.listener = nullptr;
    // Reset only after the sweep above has used it; an earlier reset would sweep list 0 and leave
    // this slot's counters to the next listener at the index.
    slot.pairList = 0;
    slot.mode = 0;
    slot.threshold = 0;
    slot.flags = 0;
    slot.unread[0] = 0;
    slot.unread[1] = 0;
    slot.maskA = 0;
    slot.maskB = 0;
    m_usedBits.fetch_and(~slotBit(index), std::memory_order_acq_rel);
    m_usedCount.fetch_sub(1, std::memory_order_acq_rel);
}

bool CCollisionPairListenerTable::setGroup(std::uint32_t slot, std::uint32_t group, bool maskB) {
    PairListenerLockGuard guard(m_lock);
    // A shift by 32 or more is undefined for a 32-bit value, so the range is tested before the bit
    // is built.
    if (!isUsed(slot) || group >= 32) return false;
    SCollisionPairListenerSlot& s = m_slots[slot];
    const std::uint32_t bit = 1u << group;
    std::uint32_t& mine = maskB ? s.maskB : s.maskA;
    const std::uint32_t other = maskB ? s.maskA : s.maskB;
    // A group in both masks would leave a proxy's side unclear. Setting it again in the same mask
    // succeeds and changes nothing.
    if ((other & bit) != 0) return false;
    mine |= bit;
    return true;
}

bool CCollisionPairListenerTable::removeGroup(std::uint32_t slot, std::uint32_t group) {
    PairListenerLockGuard guard(m_lock);
    if (!isUsed(slot) || group >= 32) return false;
    SCollisionPairListenerSlot& s = m_slots[slot];
    const std::uint32_t bit = 1u << group;
    // Proxies that are already members stay. removeProxy reads the masks as they stand, so take
    // proxies out before removing the group they entered by.
    s.maskA &= ~bit;
    s.maskB &= ~bit;
    return true;
}

bool CCollisionPairListenerTable::enterProxy(std::uint32_t slot, CCollisionProxy* proxy,
                                             bool throughMaskB, bool modeAll, bool exclusive) {
    PairListenerLockGuard guard(m_lock);
    return enterLocked(slot, proxy, throughMaskB, modeAll, exclusive);
}

bool CCollisionPairListenerTable::enterLocked(std::uint32_t slot, CCollisionProxy* proxy,
                                              bool throughMaskB, bool modeAll, bool exclusive) {
    if (proxy == nullptr || !isUsed(slot)) return false;
    // This comes before the test for an existing entry, so an exclusive member offered again to
    // its own slot is refused as well.
    if (proxy->listenerWord(kWordExclusive) != 0) return false;
    const std::uint32_t listeners = proxy->listenerWord(kWordListeners);
    if (exclusive && listeners != 0) return false;
    const std::uint32_t bit = slotBit(slot);
    // A second entry would hold a second reference that removal never gives back.
    if ((listeners & bit) != 0) return true;
    // Appending is the step that can fail, so it precedes the reference and the words; a failure
    // leaves the proxy unchanged.
    if (!m_slots[slot].members.append(proxy)) return false;
    proxy->addRef();
    if (exclusive) proxy->setListenerWord(kWordExclusive, 1);
    proxy->setListenerWord(kWordListeners, listeners | bit);
    const std::uint32_t setB = proxy->listenerWord(kWordSetB);
    // For slot 2 (bit 4) and an old word of 1, mask B gives 5 and mask A gives 1.
    proxy->setListenerWord(kWordSetB, throughMaskB ? setB | bit : setB & ~bit);
    if (modeAll) proxy->setListenerWord(kWordModeAll, proxy->listenerWord(kWordModeAll) | bit);
    return true;
}

bool CCollisionPairListenerTable::addProxy(CCollisionProxy* proxy) {
    if (proxy == nullptr || proxy->getGroup() == 0) return false;
    PairListenerLockGuard guard(m_lock);
    // This is a bit mask, while setGroup takes a bit number: group 3 appears here as 8.
    const std::uint32_t group = proxy->getGroup();
    for (std::uint32_t i = 0; i < kSlotCount; ++i) {
        if (!isUsed(i)) continue;
        const SCollisionPairListenerSlot& slot = m_slots[i];
        bool throughMaskB = false;
        if ((group & slot.maskA) != 0) {
            throughMaskB = false;
        } else if ((group & slot.maskB) != 0) {
            throughMaskB = true;
        } else {
            continue;
        }
        // enterLocked is called because the lock is already held and cannot be taken twice. A
        // refusal ends the walk without undoing the slots entered so far.
        if (!enterLocked(i, proxy, throughMaskB, slot.mode == kPairListenerModeAll,
                         slot.mode == kPairListenerModeExclusive)) {
            return false;
        }
    }
    // Meeting no slot's masks is not a failure.
    return true;
}

bool CCollisionPairListenerTable::removeProxy(CCollisionProxy* proxy) {
    if (proxy == nullptr) return false;
    PairListenerLockGuard guard(m_lock);
    // Read once up front, because the proxy may be gone after the release for its last slot.
    const std::uint32_t group = proxy->getGroup();
    bool allFound = true;
    for (std::uint32_t i = 0; i < kSlotCount; ++i) {
        if (!isUsed(i)) continue;
        const SCollisionPairListenerSlot& slot = m_slots[i];
        if (((slot.maskA | slot.maskB) & group) == 0) continue;
        // The slot's reference may be the proxy's last: nothing reads it after its last slot.
        if (!removeMemberLocked(i, proxy, true)) allFound = false;
    }
    return allFound;
}

bool CCollisionPairListenerTable::removeMember(std::uint32_t slot, CCollisionProxy* proxy) {
    PairListenerLockGuard guard(m_lock);
    if (proxy == nullptr || !isUsed(slot)) return false;
    return removeMemberLocked(slot, proxy, true);
}

bool CCollisionPairListenerTable::removeMemberLocked(std::uint32_t index, CCollisionProxy* proxy,
                                                     bool tellEnd) {
    SCollisionPairListenerSlot& slot = m_slots[index];
    // Nothing reads through the proxy until it is found as a member, which proves that the slot's
    // reference still keeps it alive.
    if (!slot.members.removeValue(proxy)) return false;
    const std::uint32_t bit = slotBit(index);
    for (int word : {kWordListeners, kWordSetB, kWordModeAll}) {
        proxy->setListenerWord(word, proxy->listenerWord(word) & ~bit);
    }
    // This word is a flag, not slot bits. An exclusive member has just this one slot, and for a
    // shared member the word is already 0.
    proxy->setListenerWord(kWordExclusive, 0);
    // Its contacts in this slot end now, while the proxy is still alive.
    CCollisionArray<SCollisionPairCounter>& list = m_pairLists[slot.pairList];
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        const SCollisionPairCounter counter = list[i];
        // The list may hold other slots' counters, and address order decides whether the proxy is
        // low or high, so the slot and both ends are tested.
        const bool named = counter.slot == static_cast<std::int32_t>(index) &&
                           (counter.low == proxy || counter.high == proxy);
        if (!named) {
            list[kept++] = counter;
        } else if (tellEnd) {
            notifyEnd(counter);
        }
    }
    list.resize(kept);
    // Released last, since this may destroy the proxy whose pointer the notifications above hand
    // out.
    proxy->release();
    return true;
}

void CCollisionPairListenerTable::beginFrame() {
    // Locked by hand instead of through the guard, because the lock must outlive this call;
    // endFrame releases it.
    m_lock.lock();
    for (CCollisionArray<SCollisionPairCounter>& list : m_pairLists) {
        for (SCollisionPairCounter& counter : list) counter.touched = 0;
    }
    std::uint32_t closed = 0;
    m_frameOpen.compare_exchange_strong(closed, 1, std::memory_order_acq_rel);
}

bool CCollisionPairListenerTable::onPair(CCollisionProxy* a, CCollisionProxy* b,
                                         const void* result) {
    // No lock is taken here, so the open frame is what protects the words and counters.
    if (a == nullptr || b == nullptr || a == b || !isFrameOpen()) return false;
    const std::uint32_t listenersA = a->listenerWord(kWordListeners);
    const std::uint32_t listenersB = b->listenerWord(kWordListeners);
    const bool exclusiveA = a->listenerWord(kWordExclusive) != 0;
    const bool exclusiveB = b->listenerWord(kWordExclusive) != 0;
    // A set bit marks a slot where the two entered through different masks. It may also mark a
    // slot only one of them is in, which the shared bits filter out.
    const std::uint32_t setDiffers = a->listenerWord(kWordSetB) ^ b->listenerWord(kWordSetB);
    const std::uint32_t modeAll = a->listenerWord(kWordModeAll);

    std::uint32_t slots = 0;
    if (!exclusiveA && !exclusiveB) {
        slots = listenersA & listenersB;
        if (slots == 0) return false;
        // If both joined slots 0 and 1 through mask A and slot 1 has mode 1, then slots is 3,
        // modeAll 2 and setDiffers 0: the pair goes on, and the loop skips slot 0.
        if ((slots & modeAll) == 0 && (slots & setDiffers) == 0) return false;
    } else if (exclusiveA && exclusiveB && listenersA == listenersB) {
        return false;
    } else {
        // An exclusive slot hears its member with any partner, even one in no slot. If both are
        // exclusive in different slots, the slot of a is taken.
        slots = exclusiveA ? listenersA : listenersB;
    }

    bool consumed = false;
    for (std::uint32_t i = 0; i < kSlotCount; ++i) {
        if ((slots & slotBit(i)) == 0 || !isUsed(i)) continue;
        const SCollisionPairListenerSlot& slot = m_slots[i];
        if (slot.listener == nullptr) continue;
        // Of the shared slots, one that watches only pairs between its two sets hears no pair
        // that joined it through one mask.
        if (!exclusiveA && !exclusiveB && (modeAll & slotBit(i)) == 0 &&
            (setDiffers & slotBit(i)) == 0) {
            continue;
        }
        std::int32_t previous = 0;
        // touchPair orders its own copies of the pointers, so the listener gets the pair as the
        // caller gave it.
        if (touchPair(i, a, b, previous)) {
            slot.listener->notify(static_cast<std::int32_t>(i), a, b, previous, result);
        }
        // Consuming does not depend on the listener being told: a pair still short of its
        // threshold is consumed too.
        if ((slot.flags & kPairListenerPassThrough) == 0) consumed = true;
    }
    return consumed;
}

bool CCollisionPairListenerTable::touchPair(std::uint32_t index, CCollisionProxy* a,
                                            CCollisionProxy* b, std::int32_t& previous) {
    const SCollisionPairListenerSlot& slot = m_slots[index];
    CCollisionArray<SCollisionPairCounter>& list = m_pairLists[slot.pairList];
    orderPairListenerProxies(a, b);
    SCollisionPairCounter* counter = nullptr;
    for (SCollisionPairCounter& c : list) {
        if (c.low == a && c.high == b && c.slot == static_cast<std::int32_t>(index)) {
            counter = &c;
            break;
        }
    }
    if (counter == nullptr) {
        // Without storage the contact is not heard or counted this frame; its next touch tries
        // again from 0.
        if (!list.append({a, b, static_cast<std::int32_t>(index), 0, 0})) return false;
        counter = &list[list.size() - 1];
    }
    // A pair offered twice in a frame, in either order, counts once.
    if (counter->touched != 0) return false;
    const std::int32_t count = counter->frameCount;
    // Counts start at 0, so threshold 2 is told in the third frame and -1 never matches here.
    bool tell = count == slot.threshold;
    // The equality above still holds with a window: threshold 5 inverted tells at 5 through it,
    // then at 6, 7 and so on.
    if ((slot.flags & kPairListenerCountWindow) != 0) {
        tell = tell || ((slot.flags & kPairListenerInvertWindow) == 0 ? count <= slot.threshold
                                                                      : count > slot.threshold);
    }
    previous = count;
    counter->touched = 1;
    // The count stops at the maximum, as signed overflow is undefined.
    if (count < INT32_MAX) counter->frameCount = count + 1;
    return tell;
}

void CCollisionPairListenerTable::notifyEnd(const SCollisionPairCounter& counter) {
    if (counter.slot < 0 || !isUsed(static_cast<std::uint32_t>(counter.slot))) return;
    const SCollisionPairListenerSlot& slot = m_slots[counter.slot];
    if (slot.listener == nullptr) return;
    // Threshold -1 asks for ends without needing the flag.
    if (slot.threshold != -1 && (slot.flags & kPairListenerNotifyEnd) == 0) return;
    // The pair is passed in address order, which may differ from the order onPair was given.
    slot.listener->notify(counter.slot, counter.low, counter.high, -1, nullptr);
}

void CCollisionPairListenerTable::endFrame() {
    if (!isFrameOpen()) return;
    for (CCollisionArray<SCollisionPairCounter>& list : m_pairLists) {
        std::uint32_t kept = 0;
        for (std::uint32_t i = 0; i < list.size(); ++i) {
            const SCollisionPairCounter counter = list[i];
            if (counter.touched != 0) {
                list[kept++] = counter;
            } else {
                // The counter is dropped, so a contact that returns later starts again at 0.
                notifyEnd(counter);
            }
        }
        list.resize(kept);
    }
    std::uint32_t open = 1;
    // Closed before unlocking. Otherwise another thread could take the lock, find the flag still
    // 1, and then have its own frame closed by this exchange.
    m_frameOpen.compare_exchange_strong(open, 0, std::memory_order_acq_rel);
    m_lock.unlock();
}

const SCollisionPairListenerSlot* CCollisionPairListenerTable::slot(std::uint32_t index) const {
    return isUsed(index) ? &m_slots[index] : nullptr;
}

}  // namespace mgfx
