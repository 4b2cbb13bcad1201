// The item rules' save-data services: serials, knowledge, recipe books, found recipe effects,
// the alchemy level and the item-added achievement event, answered from the user data. The
// application installs them at initialise and removes them at finalise. Game thread only.
#pragma once

#include <cstdint>

#include "data/items/item_services.h"

class SaveItemServices : public vantor::ItemSaveServices {
public:
    std::int16_t nextItemSerial() override;
    std::int16_t newItemThreshold() override;
    std::int32_t traitKnowledge(std::int32_t trait) override;
    bool setPotentialKnowledge(std::int32_t trait, std::int32_t level, bool force) override;
    void recordItemKnowledge(const vantor::ItemInstance& item, std::int32_t level) override;
    std::int32_t learnBookOfItem(std::int32_t item) override;
    void markMixRecipeEffectFound(std::int32_t recipe, std::int32_t position) override;
    std::int32_t alchemyLevel() override;
    void itemAdded(std::int32_t item, std::int32_t count) override;
};

// Installs the process's SaveItemServices as the item rules' save services; uninstall restores
// the neutral ones.
void installSaveItemServices();
void uninstallSaveItemServices();
// Whether the save data's services are the installed ones.
bool saveItemServicesInstalled();

// New game for the item state: boxes set up and reset, explore equipment reset, knowledge, found
// recipe effects and tutorial marks 0, alchemy levels reset.
void resetItemState();
