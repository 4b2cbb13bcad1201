// The live-object registry: its stacks, its two storages and its one process-wide instance.
#include "app/framework/active_object_registry.h"

#include <algorithm>
#include <new>

namespace {

// Static storage rather than a heap block: the registry may be made again by a late first use
// after the application has destroyed it, when the engine heaps may be gone, and a static object
// could be torn down at exit before the objects that still leave it.
alignas(ActiveObjectRegistry) unsigned char g_registryStorage[sizeof(ActiveObjectRegistry)];
ActiveObjectRegistry* g_registry = nullptr;

bool validSlot(int slot) { return slot >= 0 && slot < ActiveObjectRegistry::kSlots; }

}  // namespace

ActiveObjectRegistry& activeObjectRegistry() {
    if (g_registry == nullptr) g_registry = ::new (g_registryStorage) ActiveObjectRegistry();
    return *g_registry;
}

ActiveObjectRegistry& ActiveObjectRegistry::create() { return activeObjectRegistry(); }

void ActiveObjectRegistry::destroy() {
    if (g_registry == nullptr) return;
    g_registry->~ActiveObjectRegistry();
    g_registry = nullptr;
}

bool ActiveObjectRegistry::exists() { return g_registry != nullptr; }

void ActiveObjectRegistry::push(int slot, void* object) {
    if (slot != kSlotGameModeManager) pushAny(slot, object);
}

void ActiveObjectRegistry::remove(int slot, const void* object) {
    if (slot != kSlotGameModeManager) removeAny(slot, object);
}

void* ActiveObjectRegistry::top(int slot) const {
    if (!validSlot(slot)) return nullptr;
    const Stack& objects = m_stacks[slot];
    return objects.empty() ? nullptr : objects.back();
}

const ActiveObjectRegistry::Stack& ActiveObjectRegistry::stack(int slot) const {
    return validSlot(slot) ? m_stacks[slot] : m_none;
}

void ActiveObjectRegistry::pushSequence(GameModeManager* manager) {
    pushAny(kSlotGameModeManager, manager);
}

void ActiveObjectRegistry::removeSequence(const GameModeManager* manager) {
    removeAny(kSlotGameModeManager, manager);
}

void ActiveObjectRegistry::pushAny(int slot, void* object) {
    if (validSlot(slot) && object != nullptr) m_stacks[slot].push_back(object);
}

void ActiveObjectRegistry::removeAny(int slot, const void* object) {
    if (!validSlot(slot)) return;
    Stack& objects = m_stacks[slot];
    const auto it = std::find(objects.begin(), objects.end(), object);
    if (it != objects.end()) objects.erase(it);
}

GameModeManager* currentSequence() {
    // Only pushSequence writes slot 0, so every entry there is a manager.
    return static_cast<GameModeManager*>(activeObjectRegistry().top(kSlotGameModeManager));
}
