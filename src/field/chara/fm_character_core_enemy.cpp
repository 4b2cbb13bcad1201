// The character manager's enemy symbols: which symbols a map shows for the period, weather and
// rumours, their spawns, their leaving after a change of period or weather, respawns, removal
// and the per-map symbol states.
#include <algorithm>
#include <string>
#include <vector>

#include "app/memory/random.h"
#include "app/modes/core/object_heap.h"
#include "event/chara/chara.h"
#include "event/services/event_area_services.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_enemy.h"
#include "field/data/fm_data_enemy.h"
#include "field/data/fm_data_infomation.h"
#include "field/env/environment_manager.h"
#include "field/script/fm_brain.h"
#include "field/world/current_field_map.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "field/world/fm_world.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/user_data_rumor.h"

namespace fm_character_core_enemy_detail {

// The one mode in which takesPart lets a symbol be touched or struck; symbols moving in or leaving
// are passed over.
constexpr std::int32_t kAiModeBehaviour = 0;
constexpr std::int32_t kAiModeMoveIn = 1;
constexpr std::int32_t kAiModeLeaving = 2;
// These three are the values kept per map and symbol in enemyStates. A symbol with no entry is
// reported as -1, which is a separate case: mayReappear lets it appear, while
// spawnRandomEnemySymbol does not.
constexpr std::int32_t kStateGone = 0;
constexpr std::int32_t kStatePresent = 1;
constexpr std::int32_t kStateDefeated = 2;
// Symbols of this kind compete for the free places below the map's limit. Kinds 1 to 5 become
// candidates without a draw.
constexpr std::int32_t kKindByChance = 0;
constexpr std::int32_t kKindFixedFirst = 1;
constexpr std::int32_t kKindFixedLast = 5;
// A behaviour with this chance or more skips the draw whatever its kind.
constexpr std::int32_t kAlwaysPlacedChance = 100;
// Symbols of these character numbers stay when the ordinary ones are cleared away.
constexpr std::int32_t kKeptCharaFirst = 421;
constexpr std::int32_t kKeptCharaLast = 430;
constexpr float kLeaveTime = 3.0f;
constexpr std::int32_t kLeaveCurve = 0;

// The colour a leaving symbol takes, by the new period of the day.
constexpr Vector4 kLeaveColours[kEnemyPeriods] = {
    {0.0f, 1.0f, 1.0f, 1.0f},
    {0.0f, 0.0f, 1.0f, 1.0f},
    {1.0f, 0.64f, 0.0f, 1.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},
};

// A placement and one of the behaviours its symbol of the period has.
struct Reached {
    // Both pointers lead into the FMDataEnemy tables and are not owned, so a Reached must not
    // outlive the table.
    const EnemyPlacement* placement;
    const EnemyBehaviour* behaviour;
};

// Gives -1 when the table or the map's row is missing. Callers take that as no spawning at all,
// which differs from a limit of 0: that one still lets the undrawn candidates of
// buildEnemyCandidates through.
std::int32_t enemyLimitOf(std::int32_t mapId) {
    const FMDataInfomation* table = FMDataInfomation::instance();
    const FMMapInfoRow* info = table != nullptr ? table->getMapInfo(mapId) : nullptr;
    return info != nullptr ? static_cast<std::int32_t>(info->enemyLimit) : -1;
}

// The weather kind of the field's sky; -1 without one.
std::int32_t currentWeather() {
    // The current field map's environment is used just when there is no world; a world without an
    // environment gives -1.
    const FMWorld* world = FMWorld::instance();
    const EnvironmentManager* environment =
        world != nullptr ? world->environment() : currentFieldMap().environment;
    return environment != nullptr ? skyIndexToWeather(environment->skyPreset()) : -1;
}

// Every behaviour the placements of the map give for the period that passes the weather and
// rumour tests, in placement order, then behaviour order.
void reachBehaviours(std::int32_t mapId, std::int32_t period, std::vector<Reached>& out) {
    const FMDataEnemy* table = FMDataEnemy::instance();
    // The range test protects the index into placement->behaviour below.
    if (table == nullptr || period < 0 || period >= kEnemyPeriods) return;
    for (std::int32_t i = 0; i < kEnemyPlacementCount; ++i) {
        const EnemyPlacement* placement = table->getPlacement(i);
        if (placement == nullptr || !table->placementMatches(i, mapId, period, -1)) continue;
        if (!FMCharacterCore::weatherAllows(*placement) ||
            !FMCharacterCore::rumorsAllow(*placement))
            continue;
        const std::int32_t symbol = placement->behaviour[period];
        // The whole behaviour table is searched for each placement, as several behaviours may
        // carry the same symbol id. Two placements naming one symbol give it twice, and
        // spawnEnemySymbol turns the second away.
        for (std::int32_t j = 0; j < kEnemyBehaviourCount; ++j) {
            if (!table->behaviourMatches(j, symbol, -1)) continue;
            if (const EnemyBehaviour* behaviour = table->getBehaviour(j))
                out.push_back({placement, behaviour});
        }
    }
}

// Highest chance first, equal chances in their order. Entries of chance 0 or below can never be
// drawn and leave the pool, so a draw over what is left always ends: every chance is above 0 and
// the generator never goes 2000 draws without a value below 1 modulo 100.
void sortForDraw(std::vector<const EnemyBehaviour*>& pool) {
    pool.erase(std::remove_if(pool.begin(), pool.end(),
                              [](const EnemyBehaviour* b) { return b->chance <= 0; }),
               pool.end());
    // Stable, so equal chances keep the placement order in which reachBehaviours found them.
    std::stable_sort(
        pool.begin(), pool.end(),
        [](const EnemyBehaviour* a, const EnemyBehaviour* b) { return a->chance > b->chance; });
}

// The index of the next entry the cursor's chance takes, walking on and wrapping from start.
std::size_t drawFrom(const std::vector<const EnemyBehaviour*>& pool, std::size_t start) {
    // The pool must not be empty and must have been through sortForDraw, or the loop below has
    // nothing to index or no way to end. A start past the end wraps to 0: after the last of three
    // entries is drawn and erased, the cursor is 2 and the size is 2.
    std::size_t cursor = start < pool.size() ? start : 0;
    // Each step rolls anew. With chances 50 and 20 the first entry is tried at 50, on a failure
    // the second at 20, then the first again, so earlier and higher entries are favoured but none
    // is shut out.
    while (!vantor::chancePercent(pool[cursor]->chance)) {
        ++cursor;
        if (cursor >= pool.size()) cursor = 0;
    }
    return cursor;
}

void deleteSymbols(std::vector<FMEnemy*>& enemies) {
    while (!enemies.empty()) {
        // Taken off the list before it is deleted, so the list holds no pointer to a destroyed
        // symbol while its destructor runs.
        FMEnemy* last = enemies.back();
        enemies.pop_back();
        vantor::deleteObject(last);
    }
}

}  // namespace fm_character_core_enemy_detail

// ---- appearance ------------------------------------------------------------------------------

void FMCharacterCore::buildEnemyCandidates(std::int32_t mapId) {
    namespace d = fm_character_core_enemy_detail;
    calls.add("buildEnemyCandidates " + std::to_string(mapId));
    const std::int32_t period = getTimeZone();
    const std::int32_t previous = getPreviousTimeZone();
    // Creates the map's entry if there is none. setEnemyState ignores maps without an entry, so
    // without this line the symbols spawned afterwards would leave no state behind.
    enemyStates[mapId];
    enemyCandidates.clear();
    const std::int32_t limit = d::enemyLimitOf(mapId);
    if (limit < 0) return;

    std::vector<d::Reached> reached;
    d::reachBehaviours(mapId, period, reached);
    std::vector<const EnemyBehaviour*> pool;
    for (const d::Reached& r : reached) {
        const EnemyBehaviour& b = *r.behaviour;
        // Drops symbols already present and the defeated ones that may not return yet, before they
        // can use up a place.
        if (!mayReappear(*r.placement, b, period, previous)) continue;
        // A placement tied to a rumour has already passed rumorsAllow, so its behaviours are taken
        // without a draw. For the others with a chance below 100 the kind decides: 0 goes to the
        // pool, 1 to 5 straight in, and other kinds are left out.
        const bool byChance = r.placement->rumorA == -1 && r.placement->rumorB == -1 &&
                              b.chance < d::kAlwaysPlacedChance;
        if (!byChance)
            enemyCandidates.push_back(&b);
        else if (b.kind == d::kKindByChance)
            pool.push_back(&b);
        else if (b.kind >= d::kKindFixedFirst && b.kind <= d::kKindFixedLast)
            enemyCandidates.push_back(&b);
    }

    d::sortForDraw(pool);
    std::size_t cursor = 0;
    // Counts the symbols already standing as well as the candidates. With a limit of 8, three
    // standing and two taken directly, up to three are drawn. The limit stops just the draw:
    // candidates taken directly stay even when they exceed it.
    while (static_cast<std::int32_t>(enemies.size() + enemyCandidates.size()) < limit &&
           !pool.empty()) {
        // The cursor is kept between draws, so after the erase the next draw starts at the entry
        // behind the one just taken and not at the highest chance again.
        cursor = d::drawFrom(pool, cursor);
        enemyCandidates.push_back(pool[cursor]);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(cursor));
    }
}

bool FMCharacterCore::mayReappear(const EnemyPlacement& placement, const EnemyBehaviour& behaviour,
                                  std::int32_t period, std::int32_t previous) const {
    namespace d = fm_character_core_enemy_detail;
    const std::int32_t state = getEnemyState(getCurrentFieldMapId(), behaviour.id);
    if (state == -1 || state == d::kStateGone) return true;
    // Past this point the symbol is a defeated one; a present symbol is refused because it already
    // stands on the map.
    if (state != d::kStateDefeated) return false;
    const bool inRange =
        period >= 0 && period < kEnemyPeriods && previous >= 0 && previous < kEnemyPeriods;
    // The same symbol over the change of period stays away for the period.
    if (inRange && placement.behaviour[period] == placement.behaviour[previous]) return false;
    if (placement.noRespawn != 0) return false;
    // A defeated symbol of the chance kind therefore has to succeed twice, in this roll and then
    // in the draw of buildEnemyCandidates.
    return vantor::randomIntRange(0, 100) <= behaviour.chance;
}

bool FMCharacterCore::weatherAllows(const EnemyPlacement& placement) {
    const std::int32_t weather = fm_character_core_enemy_detail::currentWeather();
    // Without a sky there is no weather bit: only placements for any weather pass.
    if (weather < 0) return placement.weatherOnly == 0;
    // Both masks hold one bit per weather kind, and 0 means no condition. Weather 2 gives bit 4: a
    // weatherOnly of 6 contains it and passes, while a weatherNot of 4 refuses.
    const std::int32_t bit = 1 << weather;
    return (placement.weatherOnly == 0 || (placement.weatherOnly & bit) != 0) &&
           (placement.weatherNot == 0 || (placement.weatherNot & bit) == 0);
}

bool FMCharacterCore::rumorsAllow(const EnemyPlacement& placement) {
    // Either rumour being done is enough, and a placement naming neither is open from the start. A
    // done rumorNot overrides both.
    const bool enabled = (placement.rumorA == -1 && placement.rumorB == -1) ||
                         isRumorDone(placement.rumorA) || isRumorDone(placement.rumorB);
    const bool blocked = placement.rumorNot != -1 && isRumorDone(placement.rumorNot);
    return enabled && !blocked;
}

void FMCharacterCore::spawnEnemyCandidates(bool includeDefeated) {
    namespace d = fm_character_core_enemy_detail;
    calls.add(std::string("spawnEnemyCandidates ") + (includeDefeated ? "1" : "0"));
    const FMDataEnemy* table = FMDataEnemy::instance();
    if (table == nullptr) return;
    const std::int32_t map = getCurrentFieldMapId();
    const std::int32_t period = getTimeZone();
    // A spawn changes the symbol list only; the candidates stay as they are.
    for (std::size_t i = 0; i < enemyCandidates.size(); ++i) {
        const EnemyBehaviour* b = enemyCandidates[i];
        if (b == nullptr) continue;
        // Read before the spawn, since spawnEnemySymbol overwrites the state with present.
        const bool defeated = getEnemyState(map, b->id) == d::kStateDefeated;
        if (defeated && !includeDefeated) continue;
        // A candidate holds just the behaviour, so its placement is looked up again for the event
        // conditions, which buildEnemyCandidates does not test.
        const EnemyPlacement* placement = table->findPlacement(map, period, b->id);
        if (placement == nullptr ||
            !isEventWindowOpen(placement->startEvent, placement->endEvent, false))
            continue;
        if (placement->vanishEvent != -1 && isEventExecuted(placement->vanishEvent)) continue;
        // A refusal is expected here: a candidate whose symbol already stands is turned down by
        // spawnEnemySymbol, so running this twice adds no duplicates.
        static_cast<void>(
            spawnEnemySymbol(b->id, b->chara, b->chara, b->kind, d::kAiModeBehaviour));
    }
}

void FMCharacterCore::repopulateEnemySymbols() {
    // Building comes first because it reads the states the spawn then changes. Defeated symbols
    // are included in the spawn since mayReappear has already decided which of them may return.
    buildEnemyCandidates(getCurrentFieldMapId());
    spawnEnemyCandidates(true);
}

bool FMCharacterCore::spawnRandomEnemySymbol() {
    namespace d = fm_character_core_enemy_detail;
    const std::int32_t map = getCurrentFieldMapId();
    const std::int32_t limit = d::enemyLimitOf(map);
    // Unlike the full build, this adds at most one symbol and respects the limit strictly.
    if (limit < 0 || static_cast<std::int32_t>(enemies.size()) >= limit) return false;

    std::vector<d::Reached> reached;
    d::reachBehaviours(map, getTimeZone(), reached);
    std::vector<const EnemyBehaviour*> pool;
    for (const d::Reached& r : reached) {
        if (r.behaviour->kind != d::kKindByChance) continue;
        // Just symbols with a recorded state qualify: gone, or defeated where the placement allows
        // a respawn. One with no entry for this map is passed over, and the respawn roll of
        // mayReappear is not made.
        const std::int32_t state = getEnemyState(map, r.behaviour->id);
        if (state == d::kStateGone || (state == d::kStateDefeated && r.placement->noRespawn == 0))
            pool.push_back(r.behaviour);
    }
    d::sortForDraw(pool);
    // Tested after the sort, because sortForDraw removes entries of chance 0 or below and may
    // empty the pool, which drawFrom cannot take.
    if (pool.empty()) return false;
    const EnemyBehaviour* b = pool[d::drawFrom(pool, 0)];
    // Starts in the moving in mode, so the player cannot touch or strike it until its mode becomes
    // 0.
    static_cast<void>(spawnEnemySymbol(b->id, b->chara, b->chara, b->kind, d::kAiModeMoveIn));
    return true;
}

bool FMCharacterCore::spawnEnemySymbol(std::int32_t symbolId, std::int32_t charaNumber,
                                       std::int32_t modelChara, std::int32_t kind,
                                       std::int32_t aiMode) {
    namespace d = fm_character_core_enemy_detail;
    // Keeps symbol ids unique in the list; removeEnemySymbol relies on that when it stops at the
    // first match.
    if (findEnemyBySymbolId(symbolId) != nullptr) return false;
    setEnemyState(getCurrentFieldMapId(), symbolId, d::kStatePresent);
    FMEnemy* symbol = vantor::newObject<FMEnemy>(symbolId, charaNumber, modelChara, -1,
                                                 kBrainKindEnemy, 0, kind, -1);
    if (symbol == nullptr) return false;
    // The activated byte stays as the constructor left it: a symbol attached at once (during an
    // event) would otherwise be attached again and faded from grey on its first frame; the others
    // are activated by their first frame.
    symbol->createCollision();
    symbol->setPosition(symbol->getPosition());
    symbol->setAiMode(aiMode);
    // From here the manager owns the symbol, and the removal methods end it with deleteObject.
    enemies.push_back(symbol);
    fieldTrace("field symbol " + std::to_string(symbolId) + " spawn chara " +
               std::to_string(charaNumber) + " kind " + std::to_string(kind) + " ai " +
               std::to_string(aiMode));
    return true;
}

void FMCharacterCore::refreshEnemySymbols(bool all) {
    namespace d = fm_character_core_enemy_detail;
    const FMDataEnemy* table = FMDataEnemy::instance();
    if (table == nullptr) return;
    const std::int32_t map = getCurrentFieldMapId();
    const std::int32_t period = getTimeZone();
    const std::int32_t previous = getPreviousTimeZone();
    const bool periodInRange = period >= 0 && period < kEnemyPeriods;
    for (FMEnemy* symbol : enemies) {
        if (symbol == nullptr) continue;
        const std::int32_t id = symbol->getSymbolId();
        // Looked up by the previous period, for which the standing symbols were placed. A symbol
        // without such a placement is left alone, even when all are asked to leave.
        const EnemyPlacement* placement = table->findPlacement(map, previous, id);
        if (placement == nullptr) continue;
        // A symbol stays when its placement names the same one for the new period and the weather
        // still suits it. With behaviours {12, 12, 30, 30}, symbol 12 stays from period 0 to 1 and
        // leaves from 1 to 2.
        if (!all && periodInRange && placement->behaviour[period] == id &&
            weatherAllows(*placement))
            continue;
        // Leaving is just started here: the symbol remains in the list, counts towards the limit
        // and keeps its present state until something removes it.
        symbol->setAiMode(d::kAiModeLeaving);
        symbol->setBrainState(0);
        if (symbol->chara != nullptr && periodInRange) {
            const Vector4 colour = d::kLeaveColours[period];
            symbol->chara->setColor(colour);
            // Runs from the colour just set to the same colour with a last component of 0, so the
            // tint holds while that component falls.
            symbol->chara->colorCurve.start(d::kLeaveCurve, symbol->chara->color,
                                            {colour.x, colour.y, colour.z, 0.0f}, d::kLeaveTime);
        }
        fieldTrace("field symbol " + std::to_string(id) + " leaves");
    }
    // Asks for new symbols after a change of period or weather. When all are sent away no refill
    // is requested.
    if (!all) repopulatePending = 1;
}

void FMCharacterCore::setEnemiesWaiting(bool on) {
    // The flag is kept besides the brains, as the loop reaches just the symbols standing at this
    // moment.
    m_enemiesWaiting = on;
    calls.add(std::string("setEnemiesWaiting ") + (on ? "1" : "0"));
    for (FMEnemy* symbol : enemies)
        if (symbol != nullptr && symbol->brain != nullptr) symbol->brain->halted = on ? 1 : 0;
}

void FMCharacterCore::resetEnemySpawning() {
    // Clears the timers, the pending requests and the candidates; symbols on the map and their
    // recorded states are untouched.
    repopulateTimer = 0.0f;
    spawnTimer = 0.0f;
    repopulatePending = 0;
    spawnPending = 0;
    enemyCandidates.clear();
}

// ---- removal ---------------------------------------------------------------------------------

bool FMCharacterCore::removeEnemySymbol(std::int32_t symbolId, std::int32_t state) {
    for (auto it = enemies.begin(); it != enemies.end(); ++it) {
        if (*it == nullptr || (*it)->getSymbolId() != symbolId) continue;
        FMEnemy* symbol = *it;
        // The pointer is copied out first because erase invalidates the iterator, and the loop is
        // left right after for the same reason.
        enemies.erase(it);
        vantor::deleteObject(symbol);
        // The caller's state decides what follows: 0 lets the symbol come back, while 2 subjects
        // it to the respawn rules.
        setEnemyState(getCurrentFieldMapId(), symbolId, state);
        calls.add("remove symbol " + std::to_string(symbolId));
        fieldTrace("field symbol " + std::to_string(symbolId) + " removed state " +
                   std::to_string(state));
        return true;
    }
    return false;
}

bool FMCharacterCore::removeAllEnemySymbols() {
    calls.add("removeAllEnemySymbols");
    // The states are kept, so symbols recorded as present still count as present and mayReappear
    // refuses them until the map's states are cleared or changed.
    fm_character_core_enemy_detail::deleteSymbols(enemies);
    return true;
}

bool FMCharacterCore::resetEnemySymbols() {
    calls.add("resetEnemySymbols");
    fm_character_core_enemy_detail::deleteSymbols(enemies);
    // Dropping the states along with the symbols lets each one appear afresh. The map entries go
    // too, so setEnemyState records nothing until buildEnemyCandidates creates one again.
    enemyStates.clear();
    return true;
}

bool FMCharacterCore::removeOrdinaryEnemySymbols() {
    namespace d = fm_character_core_enemy_detail;
    for (std::size_t i = 0; i < enemies.size();) {
        FMEnemy* symbol = enemies[i];
        // Just symbols of the chance kind outside 421 to 430 are removed; empty entries are
        // stepped over.
        const bool kept =
            symbol == nullptr || symbol->getKind() != d::kKindByChance ||
            (symbol->charaId >= d::kKeptCharaFirst && symbol->charaId <= d::kKeptCharaLast);
        if (kept) {
            ++i;
            continue;
        }
        // The index is not advanced after an erase, since the next symbol has moved into this
        // place.
        enemies.erase(enemies.begin() + static_cast<std::ptrdiff_t>(i));
        vantor::deleteObject(symbol);
    }
    return true;
}

// ---- per-map states ----------------------------------------------------------------------------

std::int32_t FMCharacterCore::getEnemyState(std::int32_t mapId, std::int32_t symbolId) const {
    // Uses find and not the index operator, which would add an entry and so change what
    // setEnemyState records. An unknown map and an unknown symbol both give -1.
    const auto map = enemyStates.find(mapId);
    if (map == enemyStates.end()) return -1;
    const auto symbol = map->second.find(symbolId);
    return symbol != map->second.end() ? symbol->second : -1;
}

void FMCharacterCore::setEnemyState(std::int32_t mapId, std::int32_t symbolId, std::int32_t state) {
    const auto map = enemyStates.find(mapId);
    // A state for a map that has no entry is dropped without notice.
    if (map != enemyStates.end()) map->second[symbolId] = state;
}

void FMCharacterCore::clearEnemyStates() {
    calls.add("clearEnemyStates");
    enemyStates.clear();
}

void FMCharacterCore::clearEnemyStates(std::int32_t mapId) {
    const auto map = enemyStates.find(mapId);
    // Empties the map's states but keeps its entry, so later states are still recorded; the
    // version without a map id removes the entries themselves.
    if (map != enemyStates.end()) map->second.clear();
}

bool FMCharacterCore::isMapCleared(std::int32_t mapId) const {
    namespace d = fm_character_core_enemy_detail;
    const auto map = enemyStates.find(mapId);
    // A map with nothing recorded is not cleared, so one whose candidates were never built does
    // not count as a success.
    if (map == enemyStates.end() || map->second.empty()) return false;
    // Gone counts as well as defeated. States {12: 2, 15: 0} make a cleared map, {12: 2, 15: 1} do
    // not.
    for (const auto& [symbol, state] : map->second)
        if (state == d::kStatePresent) return false;
    return true;
}

bool FMCharacterCore::isAreaCleared(std::int32_t areaKind) const {
    const FMDataInfomation* table = FMDataInfomation::instance();
    if (table == nullptr) return false;
    // Every map of the kind must be cleared, so one without recorded states is enough for false. A
    // kind that no map has gives true.
    for (std::int32_t map = 0; map < kFieldMapCount; ++map)
        if (table->getAreaKind(map) == areaKind && !isMapCleared(map)) return false;
    return true;
}
