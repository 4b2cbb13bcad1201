// The cycle collector by trial deletion over the VM's list of collectable objects.
//
// 1. Each object's scratch count starts at its reference count; every reference one collectable
//    object holds to another is subtracted. What remains are the references held from outside
//    (VM fields, the stack, the host, non-collectable objects): objects left above zero are roots.
// 2. The list is split into a reached part and an unknown part by relinking; the reached part is
//    scanned as a queue and every unknown object it refers to moves to its end. No allocation,
//    no recursion.
// 3. What stays unknown is garbage: it is pinned, emptied with clearReferences (breaking every
//    cycle), then unpinned, which frees it. Reference counts are never changed by the marking,
//    so references from garbage to survivors are dropped with the normal counting.
#include "collector.h"

#include <cstdint>

#include "object.h"
#include "vm.h"

namespace sq {

class Collector {
public:
    static std::size_t run(VM& vm);

private:
    static constexpr std::uint32_t kReached = 0xFFFFFFFFu;

    struct List {
        Object* head = nullptr;
        Object* tail = nullptr;
    };
    struct Split {
        List reached;
        List unknown;
    };

    static bool inHeap(const Object* o) { return o->m_collectable && o->m_linked; }
    static void append(List& list, Object* o);
    static void remove(List& list, Object* o);
    static void subtractInternal(Object* child, void* user);
    static void reach(Object* child, void* user);
};

void Collector::append(List& list, Object* o) {
    o->m_gcPrev = list.tail;
    o->m_gcNext = nullptr;
    if (list.tail != nullptr)
        list.tail->m_gcNext = o;
    else
        list.head = o;
    list.tail = o;
}

void Collector::remove(List& list, Object* o) {
    if (o->m_gcPrev != nullptr)
        o->m_gcPrev->m_gcNext = o->m_gcNext;
    else
        list.head = o->m_gcNext;
    if (o->m_gcNext != nullptr)
        o->m_gcNext->m_gcPrev = o->m_gcPrev;
    else
        list.tail = o->m_gcPrev;
    o->m_gcPrev = o->m_gcNext = nullptr;
}

void Collector::subtractInternal(Object* child, void* /*user*/) {
    if (inHeap(child) && child->m_gcCount > 0) --child->m_gcCount;
}

void Collector::reach(Object* child, void* user) {
    if (!inHeap(child) || child->m_gcCount == kReached) return;
    auto* split = static_cast<Split*>(user);
    remove(split->unknown, child);
    child->m_gcCount = kReached;
    append(split->reached, child);
}

std::size_t Collector::run(VM& vm) {
    for (Object* o = vm.m_collectables; o != nullptr; o = o->m_gcNext) o->m_gcCount = o->m_refCount;
    for (Object* o = vm.m_collectables; o != nullptr; o = o->m_gcNext)
        o->visitReferences(&subtractInternal, nullptr);

    Split split;
    Object* o = vm.m_collectables;
    while (o != nullptr) {
        Object* next = o->m_gcNext;
        if (o->m_gcCount > 0) {
            o->m_gcCount = kReached;
            append(split.reached, o);
        } else {
            append(split.unknown, o);
        }
        o = next;
    }
    for (Object* r = split.reached.head; r != nullptr; r = r->m_gcNext)
        r->visitReferences(&reach, &split);

    // The VM's list again: the garbage first, then the survivors.
    std::size_t garbageCount = 0;
    for (Object* g = split.unknown.head; g != nullptr; g = g->m_gcNext) ++garbageCount;
    if (split.unknown.head != nullptr) {
        split.unknown.tail->m_gcNext = split.reached.head;
        if (split.reached.head != nullptr) split.reached.head->m_gcPrev = split.unknown.tail;
        vm.m_collectables = split.unknown.head;
    } else {
        vm.m_collectables = split.reached.head;
    }
    if (garbageCount == 0) return 0;

    const std::size_t before = vm.m_collectableCount;
    Object* g = vm.m_collectables;
    for (std::size_t i = 0; i < garbageCount; ++i, g = g->m_gcNext) g->incRef();
    g = vm.m_collectables;
    for (std::size_t i = 0; i < garbageCount; ++i, g = g->m_gcNext) g->clearReferences();
    // What has not been unpinned yet cannot be freed by freeing another, so next stays valid.
    g = vm.m_collectables;
    for (std::size_t i = 0; i < garbageCount; ++i) {
        Object* next = g->m_gcNext;
        g->decRef();
        g = next;
    }
    return before - vm.m_collectableCount;
}

std::size_t collectGarbage(VM& vm) { return Collector::run(vm); }

}  // namespace sq
