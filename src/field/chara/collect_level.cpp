// The gathering-level keeper: the meter, the level-ups and the minimap's level.
#include "field/chara/collect_level.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "data/items/item_instance.h"
#include "field/gimmick/gimmick_core.h"
#include "field/hud/fm_minimap.h"
#include "field/world/current_field_map.h"
#include "field/world/field_trace.h"
#include "field/world/fm_world.h"
#include "save/achievement/achievement_event.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/user_data_item.h"

// Keeps a gathering level and a points meter that meet in update: addPoints only grows the meter,
// and update compares it with the threshold of the current level, raises the level by one and
// empties the meter. A level-up then re-rolls the gathering points, dispatches the achievement and
// traces the meter. m_shownLevel holds the level last passed to the minimap, so the display is
// touched only on a difference. The world, its minimap and the gimmick core may be absent; the
// level moves all the same.
FMCollectLevelManager* FMCollectLevelManager::create() {
    if (FMCollectLevelManager* keeper = instance()) return keeper;
    return new FMCollectLevelManager();
}

void FMCollectLevelManager::destroy() { delete instance(); }

FMCollectLevelManager::FMCollectLevelManager() : vantor::VNSingleton<FMCollectLevelManager>(this) {}

void FMCollectLevelManager::reset() {
    m_level = -1;
    m_shownLevel = -1;
    m_points = 0.0f;
}

// The shown level of -1 differs from level 0, so the next update that may draw lights the minimap
// again.
void FMCollectLevelManager::restartForArea() {
    m_level = 0;
    m_shownLevel = -1;
}

void FMCollectLevelManager::setLevel(std::int32_t n) { m_level = std::clamp(n, -1, kMaxLevel); }

std::int32_t FMCollectLevelManager::threshold(std::int32_t level) const {
    return level >= 0 && level < kMaxLevel ? m_thresholds[level] : 0;
}

std::int32_t getCollectLevel() {
    const FMCollectLevelManager* keeper = FMCollectLevelManager::instance();
    return keeper != nullptr ? keeper->level() : 0;
}

bool collectLevelExists() { return FMCollectLevelManager::instance() != nullptr; }

void FMCollectLevelManager::initialize() { calls.add("initialize"); }

void FMCollectLevelManager::traceMeter() const {
    char text[64];
    std::snprintf(text, sizeof text, "field gathering meter %.1f level %d",
                  static_cast<double>(m_points), static_cast<int>(m_level));
    fieldTrace(text);
}

void FMCollectLevelManager::addPoints(float amount) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(amount));
    calls.add(std::string("addPoints ") + text);
    float scaled = amount;
    std::vector<vantor::ItemInstance*> units;
    collectExploreEquipment(units);
    for (const vantor::ItemInstance* unit : units) {
        if (unit == nullptr || !unit->hasEffectAction(kPointFactorAction)) continue;
        const std::int32_t parameter = unit->sumEffectParam(kPointFactorAction, 0);
        // The factors multiply, they are not summed: parameters 50 and 20 turn 1 point into 1 *
        // 1.5 * 1.2 = 1.8.
        scaled = static_cast<float>(parameter + 100) / 100.0f * scaled;
    }
    // Tested on the final product, so the sign of a single factor does not decide.
    if (scaled <= 0.0f) return;
    m_points += scaled;
    traceMeter();
}

void FMCollectLevelManager::update(float /*dt*/) {
    calls.add("update");
    // The range test also guards the array: level -1 and level 4 have no threshold.
    if (m_level >= 0 && m_level < kMaxLevel &&
        m_points >= static_cast<float>(m_thresholds[m_level])) {
        // Points above the threshold are dropped: 7 points at level 0 give level 1 and a meter of
        // 0. The level rises before the calls below, so getCollectLevel already answers the new
        // one during them.
        m_points = 0.0f;
        ++m_level;
        if (FMGimmickCore* gimmicks = FMGimmickCore::instance()) {
            const bool changed = gimmicks->respawnGatherPoints(getCurrentFieldMapId(), -1, -1);
            if (FMWorld* world = FMWorld::instance(); changed && world != nullptr)
                world->updateMinimapSymbols();
        }
        AchievementEvent event;
        event.setCollectLevel(m_level);
        AchievementManager::instance().dispatchEvent(event);
        traceMeter();
    }
    // The home town and the special maps keep the display as it was.
    if (!isCurrentFieldMapKind19to21()) showOnMinimap();
}

void FMCollectLevelManager::showOnMinimap() {
    if (m_level == m_shownLevel) return;
    const FMWorld* world = FMWorld::instance();
    if (FMMinimap* minimap = world != nullptr ? world->minimap() : nullptr) {
        // A rise lights the part of the new level; a fall names the part above it with the flag
        // set, so going from 1 to 0 passes part 1.
        if (m_level > m_shownLevel)
            minimap->lightCollectPart(m_level, false);
        else
            minimap->lightCollectPart(std::clamp(m_level + 1, 0, kMaxLevel), true);
    }
    // Follows even without a minimap, so one that appears later is told nothing until the level
    // differs again.
    m_shownLevel = m_level;
}
