// Recording item services for tests: knowledge by id, a serial counter and threshold, an
// alchemy level, a field area test and a gathering level that tests set, and a log of the calls
// the item rules make. Install with ScopedItemServices.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "data/items/item_instance.h"
#include "data/items/item_services.h"

namespace vantor::testing_support {

class RecordingItemServices : public ItemSaveServices, public ItemWorldServices {
public:
    // Save data.
    std::int16_t nextItemSerial() override { return serialCounter++; }
    std::int16_t newItemThreshold() override { return threshold; }
    std::int32_t traitKnowledge(std::int32_t trait) override {
        const auto it = traitLevels.find(trait);
        return it != traitLevels.end() ? it->second : 0;
    }
    bool setPotentialKnowledge(std::int32_t trait, std::int32_t level, bool force) override {
        potentialRaises.emplace_back(trait, level);
        std::int32_t& known = traitLevels[trait];
        if (!force && known >= level) return false;
        known = level;
        return true;
    }
    void recordItemKnowledge(const ItemInstance& item, std::int32_t level) override {
        itemKnowledge.emplace_back(item.itemId, level);
    }
    std::int32_t learnBookOfItem(std::int32_t item) override {
        booksLearned.push_back(item);
        return -1;
    }
    void markMixRecipeEffectFound(std::int32_t recipe, std::int32_t position) override {
        recipeFound.emplace_back(recipe, position);
    }
    std::int32_t alchemyLevel() override { return alchemy; }
    void itemAdded(std::int32_t item, std::int32_t count) override {
        addedEvents.emplace_back(item, count);
    }

    // Field and quest board.
    std::int32_t randomInFifth(std::int32_t a, std::int32_t b, std::int32_t k) override {
        fifthCalls.push_back({a, b, k});
        return fifthAnswer < 0 ? a : fifthAnswer;
    }
    bool collectLevelExists() override { return hasCollectLevel; }
    std::int32_t getCollectLevel() override { return hasCollectLevel ? collectLevel : 0; }
    bool isCurrentFieldMapKind19to21() override { return townMap; }
    void refreshQuestCompletionMarks(std::int32_t item) override { questRefreshes.push_back(item); }

    // Settings.
    std::int16_t serialCounter = 0;
    std::int16_t threshold = 0;
    std::int32_t alchemy = 0;
    std::map<std::int32_t, std::int32_t> traitLevels;
    bool hasCollectLevel = false;
    std::int32_t collectLevel = 0;
    bool townMap = false;
    std::int32_t fifthAnswer = -1;  // -1: answer the low bound

    // Calls seen.
    std::vector<std::pair<std::int32_t, std::int32_t>> potentialRaises;
    std::vector<std::pair<std::int32_t, std::int32_t>> itemKnowledge;  // (item id, level)
    std::vector<std::int32_t> booksLearned;
    std::vector<std::pair<std::int32_t, std::int32_t>> recipeFound;
    std::vector<std::pair<std::int32_t, std::int32_t>> addedEvents;  // (item id, count)
    struct FifthCall {
        std::int32_t a, b, k;
    };
    std::vector<FifthCall> fifthCalls;
    std::vector<std::int32_t> questRefreshes;
};

// Installs the services for a scope, then restores the neutral ones.
class ScopedItemServices {
public:
    explicit ScopedItemServices(RecordingItemServices& services) {
        setItemSaveServices(&services);
        setItemWorldServices(&services);
    }
    ~ScopedItemServices() {
        setItemSaveServices(nullptr);
        setItemWorldServices(nullptr);
    }
    ScopedItemServices(const ScopedItemServices&) = delete;
    ScopedItemServices& operator=(const ScopedItemServices&) = delete;
};

}  // namespace vantor::testing_support
