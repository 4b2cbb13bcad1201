// The field's and quest board's implementation of the item rules' services; the event area's,
// the field's, the options' and synthesis's of the party rules'; and the field's, world map's,
// quest area's, menu's, framework's and shops' of the clock's.
#include "app/entry/item_world_services.h"

#include "app/framework/framework.h"
#include "app/framework/last_location.h"
#include "app/framework/now_loading.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "app/modes/manager_list.h"
#include "event/chara/player_chara_list.h"
#include "event/enemy_group.h"
#include "field/chara/collect_level.h"
#include "field/data/fm_data_animation.h"
#include "field/data/fm_data_collect_services.h"
#include "field/data/fm_data_enemy.h"
#include "field/data/fm_data_infomation.h"
#include "field/data/random_in_fifth.h"
#include "field/world/current_field_map.h"
#include "field/world/field_log.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_music_cache.h"
#include "field/world/field_time.h"
#include "field/world/fm_world.h"
#include "menu/calendar/calendar_hud.h"
#include "menu/options/difficulty.h"
#include "mix/recipeidea/recipe_idea_state.h"
#include "mix/skill/mix_skill_data.h"
#include "quest/quest_board.h"
#include "quest/rumor_manager.h"
#include "shop/shop_data_tables.h"
#include "ui/save/system_file.h"
#include "widgets/screen/advertise_core.h"
#include "worldmap/world_map_links.h"
#include "worldmap/world_map_time.h"
#include "worldmap/world_place.h"

namespace {
// One object of each kind serves the whole process. Installing hands over its address only, and
// the installed checks below compare against that same address, so these must keep static
// lifetime.
ItemWorldServicesImpl g_itemWorldServices;
PartyWorldServicesImpl g_partyWorldServices;
ClockWorldServicesImpl g_clockWorldServices;
SaveDataHooksImpl g_saveDataHooks;

// The gathering rules' rumor bonus, from the quest area's rumors.
class FMDataCollectServicesImpl : public FMDataCollectServices {
public:
    std::int32_t sumActiveArrangement(std::int32_t map) override {
        return RumorManager::sumActiveArrangement(map);
    }
};
// Has no installer of its own: it is set and removed together with the item services.
FMDataCollectServicesImpl g_collectServices;

// Queues the save-slot screen on layer 0 of the owner with the direction, the user image and the
// image pair as requester.
std::int32_t queueSaveSlots(SaveImagePair& pair, GameModeManager* owner, bool load) {
    // Without an owner nothing is queued and the answer is -1. The 0 below means only that the
    // request was handed to the owner, not that anything was loaded or saved.
    if (owner == nullptr) return -1;
    GAMEMODE_CREATE_DATA data(GAME_MODE_TYPE_INFO_STDSAVELOAD);
    data.saveFlag = load;
    data.saveValueA = pair.user;
    // The pair travels as its address in an integer, so the caller must keep it alive until the
    // queued screen has finished with it.
    data.saveValueB = reinterpret_cast<std::intptr_t>(&pair);
    owner->requestAdd(0, data);
    return 0;
}
}  // namespace

std::int32_t ItemWorldServicesImpl::randomInFifth(std::int32_t a, std::int32_t b, std::int32_t k) {
    // The leading :: picks the free function. Without it the name would find this member again and
    // the call would recurse without end. The same holds for the other forwards in this file whose
    // names match their targets.
    return ::randomInFifth(a, b, k);
}

bool ItemWorldServicesImpl::collectLevelExists() { return ::collectLevelExists(); }

std::int32_t ItemWorldServicesImpl::getCollectLevel() { return ::getCollectLevel(); }

bool ItemWorldServicesImpl::isCurrentFieldMapKind19to21() {
    return ::isCurrentFieldMapKind19to21();
}

void ItemWorldServicesImpl::refreshQuestCompletionMarks(std::int32_t itemId) {
    QuestBoard::refreshCompletionMarks(itemId);
}

void installItemWorldServices() {
    vantor::setItemWorldServices(&g_itemWorldServices);
    setFMDataCollectServices(&g_collectServices);
}

void uninstallItemWorldServices() {
    // Services that someone else has installed since are left in place. The gathering services are
    // cleared under the same condition, so the two stay a pair.
    if (!itemWorldServicesInstalled()) return;
    vantor::setItemWorldServices(nullptr);
    setFMDataCollectServices(nullptr);
}

// Compares addresses, so another object of the same class would not count as installed.
bool itemWorldServicesInstalled() { return &vantor::itemWorldServices() == &g_itemWorldServices; }

void PartyWorldServicesImpl::prepareCharaRegistry(std::int32_t list, std::int32_t defer,
                                                  std::int32_t onlyWhenEmpty) {
    ::prepareCharaRegistry(list, defer, onlyWhenEmpty);
}

std::int32_t PartyWorldServicesImpl::difficulty() { return getDifficulty(); }

bool PartyWorldServicesImpl::enemyGroupHasMonster(std::int32_t g, std::int32_t m) {
    return ::enemyGroupHasMonster(g, m);
}

const vantor::EnemyPlacement* PartyWorldServicesImpl::enemyPlacement(std::int32_t id) {
    const FMDataEnemy* table = FMDataEnemy::instance();
    // No table and no row for the id are treated alike: both lead to a null answer.
    const EnemyPlacement* row = table != nullptr ? table->getPlacement(id) : nullptr;
    // This return also protects the array access below. The id becomes an index only after the
    // table has answered with a row for it, so -1, for instance, never reaches views[id].
    if (row == nullptr) return nullptr;
    // One view per row, so an answer stays valid while others are asked.
    static vantor::EnemyPlacement views[kEnemyPlacementCount];
    vantor::EnemyPlacement& view = views[id];
    // The view is a converted copy, refilled each time its id is asked for. A pointer from an
    // earlier call therefore stays readable, but shows the row as it was at the latest call for
    // that id.
    view = toPartyPlacement(*row);
    return &view;
}

void PartyWorldServicesImpl::enemyPlacementsOfMap(std::int32_t m, std::vector<std::int32_t>& list) {
    // Without a table the list is left exactly as the caller passed it. It is not cleared here
    // either, so entries already in it stay.
    if (const FMDataEnemy* table = FMDataEnemy::instance()) table->collectMapPlacements(m, list);
}

std::int32_t PartyWorldServicesImpl::recipeIdeaState(std::int32_t idea) {
    return ::recipeIdeaState(idea);
}

bool PartyWorldServicesImpl::isCurrentFieldMapZero() { return ::isCurrentFieldMapZero(); }

void installPartyWorldServices() { vantor::setPartyWorldServices(&g_partyWorldServices); }

void uninstallPartyWorldServices() {
    // There is no install count. With two nested scopes the inner one's end already restores the
    // neutral services, and the outer one's end then finds nothing of its own to remove.
    if (partyWorldServicesInstalled()) vantor::setPartyWorldServices(nullptr);
}

bool partyWorldServicesInstalled() {
    return &vantor::partyWorldServices() == &g_partyWorldServices;
}

void ClockWorldServicesImpl::showCalendarDateTime(std::int32_t day, std::int32_t hour,
                                                  std::int32_t minute) {
    CalendarHud::instance().setDateTime(day, hour, minute);
}

void ClockWorldServicesImpl::showTimeOfDayIcon(std::int32_t period) {
    CalendarHud::instance().setTimeOfDayIcon(period);
}

bool ClockWorldServicesImpl::environmentExists() { return ::environmentExists(); }

std::int32_t ClockWorldServicesImpl::environmentWeather() { return ::environmentWeather(); }

void ClockWorldServicesImpl::advanceEnvironmentTime(bool zoneChanged, std::int32_t days,
                                                    std::int32_t hours, std::int32_t minutes,
                                                    std::int32_t cause) {
    ::advanceEnvironmentTime(zoneChanged, days, hours, minutes, cause);
}

void ClockWorldServicesImpl::setEnvironmentChanged() { ::setEnvironmentChanged(); }

void ClockWorldServicesImpl::setEnvironmentTimeOfDay(std::int32_t period, bool applyNow) {
    ::setEnvironmentTimeOfDay(period, applyNow);
}

// The field's environment state is its environment.
bool ClockWorldServicesImpl::environmentStateExists() { return ::environmentExists(); }

bool ClockWorldServicesImpl::fieldWorldExists() {
    // Either source is enough: a living world object, or the current-map record marked as
    // existing. The second lets the clock see a field when only the record has been set.
    return FMWorld::instance() != nullptr || currentFieldMap().exists;
}

std::int32_t ClockWorldServicesImpl::currentFieldMapId() { return getCurrentFieldMapId(); }

bool ClockWorldServicesImpl::isCurrentFieldMapKind19to21() {
    return ::isCurrentFieldMapKind19to21();
}

bool ClockWorldServicesImpl::isCurrentFieldMapZero() { return ::isCurrentFieldMapZero(); }

bool ClockWorldServicesImpl::isEventRunning() {
    // A living world decides alone, and the flag in the time state is read only when there is
    // none. Setting that flag while a world exists has no effect on this answer.
    if (FMWorld::instance() != nullptr) return isFieldEventRunning();
    return fieldTimeState().eventRunning;
}

void ClockWorldServicesImpl::refreshEnemySymbols() { ::refreshEnemySymbols(); }

bool ClockWorldServicesImpl::onFieldWeatherChange(std::int32_t map, std::int32_t oldWeather,
                                                  std::int32_t newWeather) {
    return ::onFieldWeatherChange(map, oldWeather, newWeather);
}

void ClockWorldServicesImpl::updateMinimapSymbols() { ::updateMinimapSymbols(); }

void ClockWorldServicesImpl::refreshFieldTimeOfDayObjects() { ::refreshFieldTimeOfDayObjects(); }

void ClockWorldServicesImpl::selectMapBgm() { ::selectMapBgm(); }

void ClockWorldServicesImpl::flushPendingBgm() { ::flushPendingBgm(); }

void ClockWorldServicesImpl::refreshMusicObjects() { ::refreshMusicObjects(); }

bool ClockWorldServicesImpl::remarkLogExists() { return fieldTimeState().remarkLogExists; }

void ClockWorldServicesImpl::pickTimeOfDayTweet(std::int32_t kind, std::int32_t period) {
    ::pickTimeOfDayTweet(kind, period);
}

bool ClockWorldServicesImpl::isWorldMapActive() { return ::isWorldMapActive(); }

void ClockWorldServicesImpl::refreshWorldMapTimeOfDay() { ::refreshWorldMapTimeOfDay(); }

void ClockWorldServicesImpl::refreshQuestBoardForNewDay() { QuestBoard::refreshForNewDay(); }

void ClockWorldServicesImpl::updateRumorsForNewDay() { RumorManager::updateForNewDay(); }

// All three values of the location become zero, so a stored (2, 9, 1) reads back as (0, 0, 0).
void ClockWorldServicesImpl::resetLastLocation() { setLastLocation(0, 0, 0); }

void ClockWorldServicesImpl::onFieldLogEventExecuted(std::int32_t event) {
    ::onFieldLogEventExecuted(event);
}

std::int32_t ClockWorldServicesImpl::currentFieldAreaIndex() {
    // The world comes first, then the record, then -1 for no field at all. With a world of area
    // kind 18 the answer is 18, whatever the record holds.
    if (const FMWorld* world = FMWorld::instance()) return world->getAreaKind();
    return currentFieldMap().exists ? currentFieldMap().areaIndex : -1;
}

std::int32_t ClockWorldServicesImpl::learnedRecipeIdeaCount() { return ::learnedRecipeIdeaCount(); }

std::int32_t ClockWorldServicesImpl::mixSkillType(std::int32_t skill) {
    const MixSkillData* data = getMixSkillData(skill);
    // A skill without data gives -1, so callers have to tell that apart from a real type.
    return data != nullptr ? data->type : -1;
}

void ClockWorldServicesImpl::resetFieldMusicCache() { ::resetFieldMusicCache(); }

std::int32_t ClockWorldServicesImpl::animationInitialVisibility(std::int32_t index) {
    const FMDataAnimation* table = FMDataAnimation::instance();
    const FieldObjectSwitch* record = table != nullptr ? table->getSwitch(index) : nullptr;
    // A missing table or an unknown index counts as visible (1). Only a record that was found can
    // answer otherwise, through its defaultOn.
    return record != nullptr ? record->defaultOn : 1;
}

void ClockWorldServicesImpl::collectRouteGimmickCandidates(std::vector<RouteGimmickCandidate>& list,
                                                           std::int32_t route) {
    ::collectRouteGimmickCandidates(list, route);
}

std::int32_t ClockWorldServicesImpl::gimmickKeyToIndex(std::int32_t key) {
    return ::gimmickKeyToIndex(key);
}

std::int32_t ClockWorldServicesImpl::mapLinkFieldMap(std::int32_t point, std::int32_t link) {
    // The answer is whatever place the point and link resolve to in the world map's links. Nothing
    // is checked or converted on the way.
    return resolveMapLinkPlace(point, link);
}

const ShopGoodsDefinition* ClockWorldServicesImpl::shopGoods(std::int32_t shop,
                                                             std::int32_t goods) {
    return getShopGoods(shop, goods);
}

std::int32_t ClockWorldServicesImpl::shopFirstRow(std::int32_t shop) {
    return shopFirstGoodsRow(shop);
}

const ShopGoodsDefinition* ClockWorldServicesImpl::shopRow(std::int32_t row) {
    return shopGoodsRow(row);
}

const ShopItemTemplate* ClockWorldServicesImpl::findShopItemTemplate(const std::string& list,
                                                                     std::int32_t item) {
    return ::findShopItemTemplate(list, item);
}

void ClockWorldServicesImpl::parseShopItemList(const std::string& list,
                                               std::vector<std::int32_t>& items) {
    ::parseShopItemList(list, items);
}

void installClockWorldServices() { setClockWorldServices(&g_clockWorldServices); }

void uninstallClockWorldServices() {
    // Same guard as for the other services: a replacement installed later by someone else survives
    // this call.
    if (clockWorldServicesInstalled()) setClockWorldServices(nullptr);
}

bool clockWorldServicesInstalled() { return &clockWorldServices() == &g_clockWorldServices; }

std::int32_t SaveDataHooksImpl::readSystemFile(SaveImagePair& pair) {
    return ::readSystemFile(pair);
}

std::int32_t SaveDataHooksImpl::writeSystemFile(SaveImagePair& pair) {
    return ::writeSystemFile(pair);
}

std::int32_t SaveDataHooksImpl::openSaveSlotsForLoad(SaveImagePair& pair, GameModeManager* owner) {
    // The results of an earlier load are cleared before the new request, so whoever polls these
    // flags cannot take an old outcome for the new one. They are cleared even when the owner is
    // null and -1 comes back.
    imageLoadedFlag = 0;
    loadCancelledFlag = 0;
    return queueSaveSlots(pair, owner, true);
}

std::int32_t SaveDataHooksImpl::openSaveSlotsForSave(SaveImagePair& pair, bool,
                                                     GameModeManager* owner) {
    // The save direction has its own pair of flags, so opening the screen for a save leaves the
    // results of a load alone. The unnamed bool is not used: the request is the same for either
    // value.
    saveWrittenFlag = 0;
    saveCancelledFlag = 0;
    return queueSaveSlots(pair, owner, false);
}

void SaveDataHooksImpl::resetPlayerCharaList() { ::resetPlayerCharaList(); }

void SaveDataHooksImpl::setNowLoadingActive(bool active, bool restart) {
    // When there is no indicator the call does nothing, so it can be made at any point of the run.
    if (vantor::VNNowLoading* indicator = vantor::getNowLoading())
        indicator->setActive(active, restart);
}

void SaveDataHooksImpl::setFieldEntryKind(std::int32_t kind) { ::setFieldEntryKind(kind); }

void SaveDataHooksImpl::startLoadedGame(GameModeManager* manager, const LoadedGameStart& start) {
    // Tested before anything else, so that a call without a manager leaves the advertise state
    // untouched too.
    if (manager == nullptr) return;
    GAMEMODE_CREATE_DATA data;
    if (AdvertiseCore* advertise = AdvertiseCore::instance()) advertise->reset();
    GameModeFieldPlace place;
    place.mapIndex = start.mapIndex;
    // Exactly five words are carried over, so both arrays must hold at least that many.
    for (int i = 0; i < 5; ++i) place.words[i] = start.words[i];
    // The kind chooses the target: 0 starts on a field map, 1 on the world map. Both receive the
    // same place and the start mode.
    if (start.kind == 0) {
        data.setFieldMapAt(place, start.mode);
    } else if (start.kind == 1) {
        data.setWorldMapAt(place, start.mode);
        // The world map additionally needs its point, made from the same map index and mode as the
        // place above.
        data.worldPoint.set(start.mapIndex, start.mode);
    }
    // The clear has to be requested ahead of the push. In the other order it would apply to a
    // layer that already has the loaded game's group on it.
    manager->requestClearLayer(0);
    manager->requestPushGroup(0, data);
}

GameModeManager* SaveDataHooksImpl::createModeManager() { return createAdoptedGameModeManager(); }

const char* SaveDataHooksImpl::fieldMapName(std::int32_t mapIndex) {
    const FMDataInfomation* table = FMDataInfomation::instance();
    const FMMapInfoRow* info = table != nullptr ? table->getMapInfo(mapIndex) : nullptr;
    // Null means that the table is not there or has no row for the map, so callers must be ready
    // for it. The name is handed out without a copy being made here.
    return info != nullptr ? info->name : nullptr;
}

const char* SaveDataHooksImpl::worldPlaceText(std::int32_t placeIndex) {
    const WorldPlaceRecord* record = worldPlaceRecord(placeIndex);
    // The text depends on event flags as well as on the index, so the same place can read
    // differently later in a game. An unknown place gives null.
    return record != nullptr ? pickTextByEventFlag(*record) : nullptr;
}

void installSaveDataHooks() { setSaveDataHooks(&g_saveDataHooks); }

void uninstallSaveDataHooks() {
    // As with the services above, only this file's own hooks are taken out.
    if (saveDataHooksInstalled()) setSaveDataHooks(nullptr);
}

bool saveDataHooksInstalled() { return &saveDataHooks() == &g_saveDataHooks; }
