// The item rules' field and quest-board services, answered from the field's gathering level,
// its current map and the quest board, and the party rules' world services: the event area's
// follower rebuild and enemy groups, the field's enemy placements and current map, the options'
// difficulty and synthesis's recipe ideas. The program's entry installs them for the run. Game
// thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "data/items/item_services.h"
#include "data/party/party_services.h"

class ItemWorldServicesImpl : public vantor::ItemWorldServices {
public:
    std::int32_t randomInFifth(std::int32_t a, std::int32_t b, std::int32_t k) override;
    bool collectLevelExists() override;
    std::int32_t getCollectLevel() override;
    bool isCurrentFieldMapKind19to21() override;
    void refreshQuestCompletionMarks(std::int32_t itemId) override;
};

// Installs the process's ItemWorldServicesImpl; uninstall restores the neutral services.
void installItemWorldServices();
void uninstallItemWorldServices();
bool itemWorldServicesInstalled();

// Installs the services for a scope.
class ScopedItemWorldServices {
public:
    ScopedItemWorldServices() { installItemWorldServices(); }
    ~ScopedItemWorldServices() { uninstallItemWorldServices(); }
    ScopedItemWorldServices(const ScopedItemWorldServices&) = delete;
    ScopedItemWorldServices& operator=(const ScopedItemWorldServices&) = delete;
};

class PartyWorldServicesImpl : public vantor::PartyWorldServices {
public:
    // The event area's registry build of the list (the third value is not used).
    void prepareCharaRegistry(std::int32_t list, std::int32_t defer, std::int32_t) override;
    std::int32_t difficulty() override;
    bool enemyGroupHasMonster(std::int32_t g, std::int32_t m) override;
    const vantor::EnemyPlacement* enemyPlacement(std::int32_t id) override;
    void enemyPlacementsOfMap(std::int32_t m, std::vector<std::int32_t>& list) override;
    std::int32_t recipeIdeaState(std::int32_t idea) override;
    bool isCurrentFieldMapZero() override;
};

// Installs the process's PartyWorldServicesImpl; uninstall restores the neutral services.
void installPartyWorldServices();
void uninstallPartyWorldServices();
bool partyWorldServicesInstalled();

class ScopedPartyWorldServices {
public:
    ScopedPartyWorldServices() { installPartyWorldServices(); }
    ~ScopedPartyWorldServices() { uninstallPartyWorldServices(); }
    ScopedPartyWorldServices(const ScopedPartyWorldServices&) = delete;
    ScopedPartyWorldServices& operator=(const ScopedPartyWorldServices&) = delete;
};
