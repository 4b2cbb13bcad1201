// Model instance contexts: creation, the batch-record list and slot assignment.
#include "gfx/model/model_instance_context.h"

#include <new>

#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {

namespace model_instance_context_detail {
// Passed by address to allocate, so every context block is requested with this same descriptor.
constexpr S_ALLOCATION_INFO kAllocInfo{7, 0};
}  // namespace model_instance_context_detail

// Runs a prefix sum over the counts: counts 3, 0, 2 from a counter of 10 give starts 10, 13, 13,
// 15 and leave 15 for the next record. There is no check for earlier starts, so a second call
// takes a fresh run.
void InstanceBatch::computeStarts() {
    if (slotCounter == nullptr) return;
    std::uint16_t slot = *slotCounter;
    for (int i = 0; i < kInstanceCellCount; ++i) {
        starts[i] = slot;
        slot = static_cast<std::uint16_t>(slot + counts[i]);
    }
    *slotCounter = slot;
}

CModelInstanceContext* CModelInstanceContext::create(IMemoryAllocator* allocator) {
    if (allocator == nullptr) {
        CDX9System* system = getSystem();
        allocator = system ? system->getAllocator() : nullptr;
    }
    if (allocator == nullptr) return nullptr;
    void* block = allocator->allocate(sizeof(CModelInstanceContext),
                                      &model_instance_context_detail::kAllocInfo);
    if (block == nullptr) return nullptr;
    auto* context = new (block) CModelInstanceContext();
    context->allocator = allocator;
    // Gives the caller the one reference it must release.
    context->addRef();
    return context;
}

InstanceBatch* CModelInstanceContext::findBatch(const void* key) const {
    for (InstanceBatch* b = batches; b != nullptr; b = b->next) {
        if (b->key == key) return b;
    }
    return nullptr;
}

// Keys are not checked for duplicates; a newer record hides an older one from findBatch until it
// is unlinked.
void CModelInstanceContext::linkBatch(const void* key, InstanceBatch* batch) {
    batch->key = key;
    batch->next = batches;
    batch->slotCounter = &slotCounter;
    batch->context = this;
    batches = batch;
}

void CModelInstanceContext::unlinkBatch(const void* key) {
    // Walks the links rather than the records, so removing the head needs no separate case.
    for (InstanceBatch** link = &batches; *link != nullptr; link = &(*link)->next) {
        InstanceBatch* b = *link;
        if (b->key != key) continue;
        *link = b->next;
        b->slotCounter = nullptr;
        b->context = nullptr;
        return;
    }
}

void CModelInstanceContext::onFinalRelease() {
    // Copied out first because the member is gone once the destructor has run.
    IMemoryAllocator* owner = allocator;
    this->~CModelInstanceContext();
    owner->free(this);
}

}  // namespace mgfx
