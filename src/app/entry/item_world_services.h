// The item rules' field and quest-board services, answered from the field's gathering level,
// its current map and the quest board; the party rules' world services: the event area's
// follower rebuild and enemy groups, the field's enemy placements and current map, the options'
// difficulty and synthesis's recipe ideas; and the clock's services: the field's environment,
// music and remarks, the world map, the quest board and rumors, the calendar display, the last
// location and the field log of executed events, and for the world, field, shop and music state
// the field's music cache and animation table, the world map's tables and the shops' tables;
// and the save data's hooks: the system file, the
// save-slot screen, the loaded game's start on a mode manager and the save summary's place
// texts. The program's entry installs them for the run.
// Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/items/item_services.h"
#include "data/party/party_services.h"
#include "save/image/save_data_hooks.h"
#include "save/state/clock_services.h"

class ItemWorldServicesImpl : public vantor::ItemWorldServices {
public:
    std::int32_t randomInFifth(std::int32_t a, std::int32_t b, std::int32_t k) override;
    bool collectLevelExists() override;
    std::int32_t getCollectLevel() override;
    bool isCurrentFieldMapKind19to21() override;
    void refreshQuestCompletionMarks(std::int32_t itemId) override;
};

// Installs the process's ItemWorldServicesImpl and the gathering rules' rumor bonus; uninstall
// restores the neutral services.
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

class ClockWorldServicesImpl : public ClockWorldServices {
public:
    void showCalendarDateTime(std::int32_t day, std::int32_t hour, std::int32_t minute) override;
    void showTimeOfDayIcon(std::int32_t period) override;
    bool environmentExists() override;
    std::int32_t environmentWeather() override;
    void advanceEnvironmentTime(bool zoneChanged, std::int32_t days, std::int32_t hours,
                                std::int32_t minutes, std::int32_t cause) override;
    void setEnvironmentChanged() override;
    void setEnvironmentTimeOfDay(std::int32_t period, bool applyNow) override;
    bool environmentStateExists() override;
    bool fieldWorldExists() override;
    std::int32_t currentFieldMapId() override;
    bool isCurrentFieldMapKind19to21() override;
    bool isCurrentFieldMapZero() override;
    bool isEventRunning() override;
    void refreshEnemySymbols() override;
    bool onFieldWeatherChange(std::int32_t map, std::int32_t oldWeather,
                              std::int32_t newWeather) override;
    void updateMinimapSymbols() override;
    void refreshFieldTimeOfDayObjects() override;
    void selectMapBgm() override;
    void flushPendingBgm() override;
    void refreshMusicObjects() override;
    bool remarkLogExists() override;
    void pickTimeOfDayTweet(std::int32_t kind, std::int32_t period) override;
    bool isWorldMapActive() override;
    void refreshWorldMapTimeOfDay() override;
    void refreshQuestBoardForNewDay() override;
    void updateRumorsForNewDay() override;
    void resetLastLocation() override;
    void onFieldLogEventExecuted(std::int32_t event) override;
    std::int32_t currentFieldAreaIndex() override;
    std::int32_t learnedRecipeIdeaCount() override;
    std::int32_t mixSkillType(std::int32_t skill) override;
    void resetFieldMusicCache() override;
    std::int32_t animationInitialVisibility(std::int32_t index) override;
    void collectRouteGimmickCandidates(std::vector<RouteGimmickCandidate>& list,
                                       std::int32_t route) override;
    std::int32_t gimmickKeyToIndex(std::int32_t key) override;
    std::int32_t mapLinkFieldMap(std::int32_t point, std::int32_t link) override;
    const ShopGoodsDefinition* shopGoods(std::int32_t shop, std::int32_t goods) override;
    std::int32_t shopFirstRow(std::int32_t shop) override;
    const ShopGoodsDefinition* shopRow(std::int32_t row) override;
    const ShopItemTemplate* findShopItemTemplate(const std::string& list,
                                                 std::int32_t item) override;
    void parseShopItemList(const std::string& list, std::vector<std::int32_t>& items) override;
};

// Installs the process's ClockWorldServicesImpl; uninstall restores the neutral services.
void installClockWorldServices();
void uninstallClockWorldServices();
bool clockWorldServicesInstalled();

class ScopedClockWorldServices {
public:
    ScopedClockWorldServices() { installClockWorldServices(); }
    ~ScopedClockWorldServices() { uninstallClockWorldServices(); }
    ScopedClockWorldServices(const ScopedClockWorldServices&) = delete;
    ScopedClockWorldServices& operator=(const ScopedClockWorldServices&) = delete;
};

// The save-data manager's hooks: the system file from the UI area and the save-slot screen as an
// add request of type 34 on layer 0 of the owner (direction: 1 load, 0 save). Without an owner
// the screen cannot be requested.
class SaveDataHooksImpl : public SaveDataHooks {
public:
    std::int32_t readSystemFile(SaveImagePair& pair) override;
    std::int32_t writeSystemFile(SaveImagePair& pair) override;
    std::int32_t openSaveSlotsForLoad(SaveImagePair& pair, GameModeManager* owner) override;
    std::int32_t openSaveSlotsForSave(SaveImagePair& pair, bool withSystem,
                                      GameModeManager* owner) override;
    void resetPlayerCharaList() override;
    void setNowLoadingActive(bool active, bool restart) override;
    void setFieldEntryKind(std::int32_t kind) override;
    void startLoadedGame(GameModeManager* manager, const LoadedGameStart& start) override;
    GameModeManager* createModeManager() override;
    const char* fieldMapName(std::int32_t mapIndex) override;
    const char* worldPlaceText(std::int32_t placeIndex) override;
};

// Installs the process's SaveDataHooksImpl; uninstall restores the neutral hooks.
void installSaveDataHooks();
void uninstallSaveDataHooks();
bool saveDataHooksInstalled();

class ScopedSaveDataHooks {
public:
    ScopedSaveDataHooks() { installSaveDataHooks(); }
    ~ScopedSaveDataHooks() { uninstallSaveDataHooks(); }
    ScopedSaveDataHooks(const ScopedSaveDataHooks&) = delete;
    ScopedSaveDataHooks& operator=(const ScopedSaveDataHooks&) = delete;
};
