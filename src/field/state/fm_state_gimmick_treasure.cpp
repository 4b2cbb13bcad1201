// The treasure chest state: the opening, the items through the get-item state and the opened box.
#include "field/state/fm_state_gimmick_treasure.h"

#include <utility>

#include "app/memory/memory_allocator.h"
#include "app/modes/core/util_mode.h"
#include "event/trigger/event_trigger_groups.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_character_event.h"
#include "field/chara/fm_player.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "field/state/fm_state_gimmick_idioms.h"
#include "field/state/fm_state_steps.h"
#include "field/world/fm_world.h"
#include "mix/recipeidea/recipe_idea_state.h"
#include "save/state/event_state.h"
#include "sound/calls/sound_calls.h"

namespace {

// Runs one chest use as a chain of three steps kept in m_mode: begin freezes the field and enters
// the opening, update feeds frame time to the current step, and each step hands on with changeStep
// until the last one sets finished. The item step gives control to another state, which writes its
// results straight into this object's public members. The destructor takes back what begin did to
// the characters, and m_begun keeps it from doing so for a state that was built but never begun.
constexpr std::int32_t kTreasureCommandEnd = 0x7f000000;  // ECT_END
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
      m_entries(std::move(entries)) {
    using S = FMStateGimmickTreasure;
    // When this allocation fails, m_mode stays null and the constructor stops. The calls from
    // outside then have to cope with null, while the step methods may use m_mode unchecked because
    // they are reached only through it.
    m_mode = vantor::defaultHeapNew<UtilMode<S>>(m_heap, this);
    if (m_mode == nullptr) return;
    m_mode->drawHook = &S::drawWorld;
    // The order of the addStep calls must follow the Step enum, since changeStep is given the enum
    // values 0, 1 and 2.
    m_mode->addStep(&S::enterOpening, &S::updateOpening, nullptr);
    m_mode->addStep(&S::enterItemGet, &S::updateItemGet, nullptr);
    m_mode->addStep(&S::enterEvents, &S::updateEvents, nullptr);
}

FMStateGimmickTreasure::~FMStateGimmickTreasure() {
    // A state that never began opened nothing.
    if (m_begun) {
        // Done on leaving rather than in the last step, so a begun use that is cut short still
        // gets its chest a respawn day.
        if (FMGimmickCore* gimmicks = FMGimmickCore::instance())
            gimmicks->scheduleGimmickRespawn(m_gimmickId);
        gimmickPauseCharacters(false);
        gimmickPlayerControlBack();
    }
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
}

void FMStateGimmickTreasure::begin() {
    m_begun = true;
    gimmickPauseCharacters(true);
    if (FMICharacter* player = treasurePlayer())
        static_cast<void>(player->changeMotion(kMotionFWait, 0, kTreasureBoxBlend, true, false));
    stopVoice(kVoiceSlot);
    if (m_items.empty()) {
        // Each mark is set on the entry before its item is copied, so m_entries and m_items agree.
        // Three entries and no items give three items; when items came with the request, the
        // entries' items are not added.
        for (TreasureItem& entry : m_entries) {
            entry.item.setMark(1, false);
            m_items.push_back(entry.item);
        }
    } else {
        for (vantor::ItemInstance& item : m_items) item.setMark(1, false);
    }
    gimmickImmediateCommand(
        {kEctFieldmapCharaSetBrainMode, getPlayerCharaId(), kBrainKindEvent, kTreasureCommandEnd});
    // updateItemGet compares the top state's type with this value, so it must be set before that
    // step runs.
    stateType = FMStateCore::kTypeGimmickTreasure;
    if (m_mode != nullptr) m_mode->changeStep(kStepOpening);
}

bool FMStateGimmickTreasure::update(float dt) { return updateWorldAndSteps(*this, m_mode, dt); }

bool FMStateGimmickTreasure::draw() { return drawSteps(m_mode); }

std::int32_t FMStateGimmickTreasure::step() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

void FMStateGimmickTreasure::enterOpening() {
    if (FMICharacter* player = treasurePlayer())
        static_cast<void>(player->changeMotion(kMotionBox, -1, kTreasureBoxBlend, false, false));
    if (FMGimmickCore* gimmicks = FMGimmickCore::instance())
        gimmicks->setGimmickState(m_gimmickId, kStateOpening, true);
    m_openTimer = kOpenDelay;
    static_cast<void>(playSe(kOpenSound));
}

std::int32_t FMStateGimmickTreasure::updateOpening(float dt) {
    // Counts down from kOpenDelay: at 1/60 s a frame the chest opens after about 60 updates. One
    // long frame can use up the whole delay, and the excess is dropped.
    m_openTimer -= dt;
    if (m_openTimer <= 0.0f) {
        if (FMGimmickCore* gimmicks = FMGimmickCore::instance())
            gimmicks->setGimmickState(m_gimmickId, kStateOpened, true);
        m_mode->changeStep(kStepItemGet);
    }
    return 0;
}

void FMStateGimmickTreasure::enterItemGet() {
    if (FMStateCore* states = FMStateCore::instance())
        states->requestGetItem(m_items, &obtainedItems, &anyObtained, &overflowShown);
}

std::int32_t FMStateGimmickTreasure::updateItemGet(float /*dt*/) {
    const FMStateCore* states = FMStateCore::instance();
    // Another type on top means the items are still being shown. If nothing was pushed, or there
    // is no state core, the chain moves on instead of hanging.
    if (states == nullptr || states->getCurrentStateType() == stateType)
        m_mode->changeStep(kStepEvents);
    return 0;
}

void FMStateGimmickTreasure::enterEvents() {
    // Only a gathering chest has entries: a plain chest offers no item-get event.
    for (const TreasureItem& entry : m_entries) {
        // The first entry with an event wins. With indices -1, 12 and 7 for three entries, event
        // 12 is requested and the third entry is never looked up.
        const EventStartParam chosen = checkEventTriggerItemGet(entry.item.itemId, true);
        if (chosen.eventIndex < 0) continue;
        static_cast<void>(gimmickTriggeredEvent(*this, chosen));
        break;
    }
    // A chest that went meanwhile is neither emptied nor faded.
    FMGimmickCore* gimmicks = FMGimmickCore::instance();
    FMGimmick* chest = gimmicks != nullptr ? gimmicks->findGimmick(m_gimmickId) : nullptr;
    if (chest != nullptr) {
        chest->filled = 0;
        // A chest without a placement record counts as one that does not keep its state, so it
        // fades.
        if (chest->placement == nullptr || chest->placement->keepState == 0)
            gimmicks->fadeOutGimmick(m_gimmickId);
    }
    static_cast<void>(evaluateRecipeIdeas());
}

std::int32_t FMStateGimmickTreasure::updateEvents(float /*dt*/) {
    // All the work was done on entering the step, so its first update ends the state.
    finished = true;
    return 0;
}

void FMStateGimmickTreasure::drawWorld() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
}
