// The field's and quest board's implementation of the item rules' services, and the event
// area's, the field's, the options' and synthesis's of the party rules'.
#include "app/entry/item_world_services.h"

#include "event/enemy_group.h"
#include "event/event_runner.h"
#include "field/chara/collect_level.h"
#include "field/data/fm_data_enemy.h"
#include "field/data/random_in_fifth.h"
#include "field/world/current_field_map.h"
#include "menu/options/difficulty.h"
#include "mix/recipeidea/recipe_idea_state.h"
#include "quest/quest_board.h"

namespace {
ItemWorldServicesImpl g_itemWorldServices;
PartyWorldServicesImpl g_partyWorldServices;
}  // namespace

std::int32_t ItemWorldServicesImpl::randomInFifth(std::int32_t a, std::int32_t b, std::int32_t k) {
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

void installItemWorldServices() { vantor::setItemWorldServices(&g_itemWorldServices); }

void uninstallItemWorldServices() {
    if (itemWorldServicesInstalled()) vantor::setItemWorldServices(nullptr);
}

bool itemWorldServicesInstalled() { return &vantor::itemWorldServices() == &g_itemWorldServices; }

void PartyWorldServicesImpl::prepareCharaRegistry(std::int32_t list, std::int32_t defer,
                                                  std::int32_t) {
    ::prepareCharaRegistry(list, defer);
}

std::int32_t PartyWorldServicesImpl::difficulty() { return getDifficulty(); }

bool PartyWorldServicesImpl::enemyGroupHasMonster(std::int32_t g, std::int32_t m) {
    return ::enemyGroupHasMonster(g, m);
}

const vantor::EnemyPlacement* PartyWorldServicesImpl::enemyPlacement(std::int32_t id) {
    return FMDataEnemy::getPlacement(id);
}

void PartyWorldServicesImpl::enemyPlacementsOfMap(std::int32_t m, std::vector<std::int32_t>& list) {
    ::enemyPlacementsOfMap(m, list);
}

std::int32_t PartyWorldServicesImpl::recipeIdeaState(std::int32_t idea) {
    return ::recipeIdeaState(idea);
}

bool PartyWorldServicesImpl::isCurrentFieldMapZero() { return ::isCurrentFieldMapZero(); }

void installPartyWorldServices() { vantor::setPartyWorldServices(&g_partyWorldServices); }

void uninstallPartyWorldServices() {
    if (partyWorldServicesInstalled()) vantor::setPartyWorldServices(nullptr);
}

bool partyWorldServicesInstalled() {
    return &vantor::partyWorldServices() == &g_partyWorldServices;
}
