// The least multi-item hand-over: the pick-up motion, the items and the gathered point.
#include "field/state/fm_state_gimmick_collect.h"

#include <utility>

#include "field/chara/collect_level.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/gimmick/gimmick_core.h"
#include "field/state/fm_state_get_item.h"
#include "field/world/current_field_map.h"
#include "field/world/fm_world.h"
#include "sound/calls/sound_calls.h"

namespace {

constexpr std::int32_t kCollectKindGather = 0;
constexpr float kCollectPickBlend = 0.3f;
constexpr float kCollectGatherPoints = 1.0f;

FMICharacter* collectPlayer() {
    const FMCharacterCore* characters = FMCharacterCore::instance();
    return characters != nullptr ? characters->getPlayer() : nullptr;
}

}  // namespace

FMStateGimmickCollectMultiItem::FMStateGimmickCollectMultiItem(std::int32_t gimmickId,
                                                               std::vector<TreasureItem> entries,
                                                               std::int32_t collectPoint,
                                                               std::int32_t kind,
                                                               std::int32_t* counter)
    : FMIState("FMStateGimmickCollectMultiItem"),
      m_gimmickId(gimmickId),
      m_entries(std::move(entries)),
      m_collectPoint(collectPoint),
      m_kind(kind),
      m_counter(counter) {}

FMStateGimmickCollectMultiItem::~FMStateGimmickCollectMultiItem() {
    if (!m_begun || m_kind != kCollectKindGather) return;
    if (FMICharacter* player = collectPlayer()) {
        static_cast<void>(player->setBrain(kBrainKindDefault, false));
    }
}

void FMStateGimmickCollectMultiItem::begin() {
    stateType = FMStateCore::kTypeGimmickCollectMultiItem;
    m_begun = true;
    m_step = m_kind == kCollectKindGather ? 0 : 1;
    m_entered = false;
    m_waited = 0.0f;
}

bool FMStateGimmickCollectMultiItem::update(float dt) {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    if (m_step == 0) {
        FMICharacter* player = collectPlayer();
        if (!m_entered) {
            m_entered = true;
            if (player != nullptr) {
                static_cast<void>(player->setBrain(kBrainKindEvent, false));
                static_cast<void>(
                    player->changeMotion(kMotionPick, 0, kCollectPickBlend, false, false));
            }
            playSe(kGatherSound);
        }
        m_waited += dt;
        // A motion that never ends (missing from the model) must not hold the field.
        if (player == nullptr || player->isMotionEnd() || m_waited >= kPickWaitLimit) {
            if (player != nullptr) {
                static_cast<void>(player->changeMotion(kMotionPick, 1, 0.0f, true, false));
            }
            m_step = 1;
        }
        return true;
    }
    handOver();
    finished = true;
    return true;
}

void FMStateGimmickCollectMultiItem::handOver() {
    FMGimmickCore* gimmicks = FMGimmickCore::instance();
    const bool gimmickThere =
        gimmicks != nullptr && m_gimmickId >= 0 && gimmicks->findGimmick(m_gimmickId) != nullptr;
    if (gimmickThere) {
        gimmicks->setGimmickVisible(m_gimmickId, false);
        gimmicks->setGimmickEnabled(m_gimmickId, false);
        gimmicks->setGimmickActive(m_gimmickId, false);
    }
    std::vector<vantor::ItemInstance> items;
    items.reserve(m_entries.size());
    for (const TreasureItem& entry : m_entries) items.push_back(entry.item);
    static_cast<void>(fmGetItemStep(items, m_obtained));
    // The counter is the gimmick's: only while the gimmick is there (or none was named).
    if (m_counter != nullptr && (m_gimmickId < 0 || gimmickThere)) {
        *m_counter += static_cast<std::int32_t>(m_entries.size());
    }
    if (gimmicks != nullptr && m_collectPoint >= 0) {
        gimmicks->setGatherPointState(getCurrentFieldMapId(), m_collectPoint, kGatheredState);
    }
    FMCollectLevelManager* level = FMCollectLevelManager::instance();
    if (level != nullptr && !isCurrentFieldMapKind19to21()) level->addPoints(kCollectGatherPoints);
    // One symbol that is gone may come out again a second later.
    if (FMCharacterCore* characters = FMCharacterCore::instance()) characters->spawnPending = 1;
}

bool FMStateGimmickCollectMultiItem::draw() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
    return true;
}
