// The least treasure-box state: the opening, the items into the basket and the opened box.
#include "field/state/fm_state_gimmick_treasure.h"

#include <utility>

#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "field/state/fm_state_get_item.h"
#include "field/world/fm_world.h"
#include "sound/calls/sound_calls.h"

namespace {

constexpr float kTreasureRestBlend = 0.3f;
constexpr float kTreasureBoxBlend = 0.3f;

FMICharacter* treasurePlayer() {
    const FMCharacterCore* characters = FMCharacterCore::instance();
    return characters != nullptr ? characters->getPlayer() : nullptr;
}

}  // namespace

FMStateGimmickTreasure::FMStateGimmickTreasure(std::int32_t gimmickId, std::int32_t word,
                                               std::vector<vantor::ItemInstance> items,
                                               std::vector<TreasureItem> entries)
    : FMIState("FMStateGimmickTreasure"),
      m_gimmickId(gimmickId),
      m_word(word),
      m_items(std::move(items)),
      m_entries(std::move(entries)) {}

FMStateGimmickTreasure::~FMStateGimmickTreasure() {
    // A state that never began opened nothing.
    if (!m_begun) return;
    if (FMGimmickCore* gimmicks = FMGimmickCore::instance()) gimmicks->setRespawnDay(m_gimmickId);
    if (FMICharacter* player = treasurePlayer()) {
        static_cast<void>(player->setBrain(kBrainKindDefault, false));
    }
}

void FMStateGimmickTreasure::begin() {
    stateType = FMStateCore::kTypeGimmickTreasure;
    m_begun = true;
    if (FMICharacter* player = treasurePlayer()) {
        if (player->brain != nullptr) {
            static_cast<void>(
                player->changeMotion(kMotionFWait, 0, kTreasureRestBlend, true, false));
        }
        static_cast<void>(player->setBrain(kBrainKindEvent, false));
    }
    if (m_items.empty()) {
        for (const TreasureItem& entry : m_entries) m_items.push_back(entry.item);
    }
    for (vantor::ItemInstance& item : m_items) item.setMark(1, false);
    m_step = 0;
    m_entered = false;
}

void FMStateGimmickTreasure::enterOpening() {
    if (FMICharacter* player = treasurePlayer()) {
        static_cast<void>(player->changeMotion(kMotionBox, -1, kTreasureBoxBlend, false, false));
    }
    if (FMGimmickCore* gimmicks = FMGimmickCore::instance()) {
        gimmicks->setGimmickState(m_gimmickId, 1, true);
    }
    m_openTimer = kOpenDelay;
    playSe(kOpenSound);
}

bool FMStateGimmickTreasure::update(float dt) {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    FMGimmickCore* gimmicks = FMGimmickCore::instance();
    switch (m_step) {
        case 0:
            if (!m_entered) {
                m_entered = true;
                enterOpening();
            }
            m_openTimer -= dt;
            if (m_openTimer <= 0.0f) {
                if (gimmicks != nullptr) gimmicks->setGimmickState(m_gimmickId, 2, true);
                m_step = 1;
            }
            break;
        case 1:
            static_cast<void>(fmGetItemStep(m_items, m_obtained));
            m_step = 2;
            break;
        default: {
            // A box that went meanwhile is neither marked nor faded.
            const FMGimmick* box =
                gimmicks != nullptr ? gimmicks->findGimmick(m_gimmickId) : nullptr;
            if (box != nullptr && (box->placement == nullptr || box->placement->keepState == 0)) {
                gimmicks->fadeOutGimmick(m_gimmickId);
            }
            finished = true;
            break;
        }
    }
    return true;
}

bool FMStateGimmickTreasure::draw() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
    return true;
}
