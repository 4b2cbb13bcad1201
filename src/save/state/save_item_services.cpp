// The save data's implementation of the item rules' services.
#include "save/state/save_item_services.h"

#include "data/items/item_instance.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/mix_state.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_knowledge.h"

namespace {
// Answers the item rules' save-data calls by forwarding them to free functions over the user data,
// except for added items, which become an achievement event. The object holds no data of its own.
// Installing hands its address to the item rules, and comparing that address tells whether it is
// the one in use, so uninstalling leaves any other installed services in place.
SaveItemServices g_saveItemServices;
}  // namespace

// The leading :: selects the free function; without it the name would find this member and call
// itself without end. The other forwards of the same name need it too.
std::int16_t SaveItemServices::nextItemSerial() { return ::nextItemSerial(); }

std::int16_t SaveItemServices::newItemThreshold() { return ::newItemThreshold(); }

std::int32_t SaveItemServices::traitKnowledge(std::int32_t trait) {
    return getPotentialKnowledge(trait);
}

bool SaveItemServices::setPotentialKnowledge(std::int32_t trait, std::int32_t level, bool force) {
    return ::setPotentialKnowledge(trait, level, force);
}

void SaveItemServices::recordItemKnowledge(const vantor::ItemInstance& item, std::int32_t level) {
    ::recordItemKnowledge(item, level);
}

std::int32_t SaveItemServices::learnBookOfItem(std::int32_t item) {
    return ::learnBookOfItem(item);
}

void SaveItemServices::markMixRecipeEffectFound(std::int32_t recipe, std::int32_t position) {
    ::markMixRecipeEffectFound(recipe, position);
}

std::int32_t SaveItemServices::alchemyLevel() { return getMixLevel(0); }

void SaveItemServices::itemAdded(std::int32_t item, std::int32_t count) {
    AchievementEvent event;
    event.setItemAdded(item, count);
    AchievementManager::instance().dispatchEvent(event);
}

void installSaveItemServices() { vantor::setItemSaveServices(&g_saveItemServices); }

void uninstallSaveItemServices() {
    if (saveItemServicesInstalled()) vantor::setItemSaveServices(nullptr);
}

bool saveItemServicesInstalled() { return &vantor::itemSaveServices() == &g_saveItemServices; }

void resetItemState() {
    resetItemBlock();
    resetKnowledge();
    resetMixLevels();
    resetMixRecipes();
}
