// The use-item states' shared steps, the return item, the supplement and the clear drop.
#include "field/state/fm_state_use_item.h"

#include <string>

#include "app/framework/game_globals.h"
#include "app/memory/memory_allocator.h"
#include "app/modes/core/util_mode.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/element/fm_effect_core.h"
#include "field/gimmick/gimmick_core.h"
#include "field/script/script_core.h"
#include "field/state/fm_state_gimmick_idioms.h"
#include "field/state/fm_state_steps.h"
#include "field/world/field_trace.h"
#include "save/state/event_state.h"
#include "sound/calls/sound_calls.h"
#include "ui/pointer/ui_screen_pointer.h"

namespace fm_use_item {

namespace {
// Not the slot the states play in: start() silences slot 1, while the item voice goes to slot 0.
constexpr std::int32_t kStoppedVoiceSlot = 1;
constexpr std::int32_t kVoiceSlot = 0;
constexpr std::int32_t kBrainEvent = 1;  // BRAIN_MODE_EVENT
constexpr float kItemBlend = 0.3f;
constexpr float kRestBlend = 0.6f;
constexpr std::int32_t kGatherAction = 21;
constexpr std::int32_t kSupplementSlot = 0;
}  // namespace

void drawFieldWorld() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
}

// Must be paired with restore(), which the item states in this file call from their destructors. A
// new state that calls start() needs the same, or the characters stay paused.
void start() {
    stopVoice(kStoppedVoiceSlot);
    gimmickPlayerAtRest();
    gimmickPauseCharacters(true);
}

void scriptStep(const char* function) {
    FMStateCore* states = FMStateCore::instance();
    // Set before the script is called, so the flag already stands when the function runs. The
    // pending event is requested only after the call.
    if (states != nullptr) states->eventHandledByState = true;
    const std::int32_t player = getPlayerCharaId();
    fieldTrace(std::string("field script ") + function + " " + std::to_string(player));
    if (nspSQ::ScriptCore* scripts = nspSQ::ScriptCore::instance())
        static_cast<void>(scripts->callFunction1(function, player));
    if (states != nullptr) states->requestPendingModeEvent();
}

void restore() {
    gimmickPlayerControlBack();
    gimmickPauseCharacters(false);
}

}  // namespace fm_use_item

// ---- The return item ---------------------------------------------------------------------------

FMStateUseItemReturn::FMStateUseItemReturn(std::int32_t map)
    : FMIState("FMStateUseItemReturn"), mapId(map) {}

// begin finishes the state at once, so this destructor soon undoes the pause and gives control
// back; from then on the gate state does its own pausing.
FMStateUseItemReturn::~FMStateUseItemReturn() { fm_use_item::restore(); }

void FMStateUseItemReturn::begin() {
    // The whole work of this state happens in begin. The 1 in the request selects direct mode, and
    // the state finishes even when there is no state core to take the request.
    fm_use_item::start();
    // The gate goes below this state, which the stack removes in this frame.
    if (FMStateCore* states = FMStateCore::instance()) states->requestShortcut(mapId, 1);
    finished = true;
    stateType = FMStateCore::kTypeUseItemReturn;
}

bool FMStateUseItemReturn::update(float dt) {
    // Once begin has run this is the path taken, so the world is not advanced by a state that is
    // about to go. draw skips its work for the same reason.
    if (finished) return true;
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    return true;
}

bool FMStateUseItemReturn::draw() {
    if (finished) return true;
    fm_use_item::drawFieldWorld();
    if (vantor::UIScreenPointer* pointer = vantor::UIScreenPointer::instance()) pointer->hide();
    return true;
}

// ---- The supplement ----------------------------------------------------------------------------

FMStateUseItemUprate::FMStateUseItemUprate() : FMIState("FMStateUseItemUprate") {
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateUseItemUprate>>(m_heap, this);
    if (m_mode == nullptr) return;
    m_mode->drawHook = &FMStateUseItemUprate::drawWorld;
    // A single step with id 0, the one begin changes to. It starts the script and then waits for
    // it.
    m_mode->addStep(&FMStateUseItemUprate::enterScript, &FMStateUseItemUprate::updateScript,
                    nullptr);
}

FMStateUseItemUprate::~FMStateUseItemUprate() {
    fm_use_item::restore();
    // Read by the gathering rolls until the map changes; the points roll again with it now.
    if (!uses.empty()) setFieldItemRecord(uses.front().item, fm_use_item::kSupplementSlot);
    if (FMGimmickCore* gimmicks = FMGimmickCore::instance())
        gimmicks->renewItems(fm_use_item::kGatherAction, true);
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
}

void FMStateUseItemUprate::begin() {
    fm_use_item::start();
    if (m_mode != nullptr) m_mode->changeStep(0);
    stateType = FMStateCore::kTypeUseItemUprate;
}

bool FMStateUseItemUprate::update(float dt) { return updateWorldAndSteps(*this, m_mode, dt); }

bool FMStateUseItemUprate::draw() { return drawSteps(m_mode); }

std::int32_t FMStateUseItemUprate::step() const {
    // -1 stands for a missing sequencer and cannot be mistaken for step 0.
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

void FMStateUseItemUprate::drawWorld() { fm_use_item::drawFieldWorld(); }

void FMStateUseItemUprate::enterScript() {
    fm_use_item::scriptStep("uprateSupplement");
    static_cast<void>(playVoice(fm_use_item::kScriptVoice, fm_use_item::kVoiceSlot));
}

std::int32_t FMStateUseItemUprate::updateScript(float) {
    // The script runs over several frames, so the state stays until its event is no longer
    // running.
    if (!gimmickEventRunning()) finished = true;
    return 0;
}

// ---- The clear drop ----------------------------------------------------------------------------

FMStateUseItemClearDrop::FMStateUseItemClearDrop()
    : FMIState("FMStateUseItemClearDrop"), m_player(FMPlayer::instance()) {
    // m_player was taken in the initializer list and may be null, so each step checks it before
    // use.
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateUseItemClearDrop>>(m_heap, this);
    if (m_mode == nullptr) return;
    m_mode->drawHook = &FMStateUseItemClearDrop::drawWorld;
    m_mode->addStep(&FMStateUseItemClearDrop::enterMotion, &FMStateUseItemClearDrop::updateMotion,
                    nullptr);
}

FMStateUseItemClearDrop::~FMStateUseItemClearDrop() {
    fm_use_item::restore();
    // The lasting effect is applied here, while updateMotion starts only the visible aura and the
    // sound. Only the first record is read.
    if (!uses.empty()) {
        const vantor::ItemInstance& item = uses.front().item;
        // Parameter 0 of action 334 is the duration in hours and parameter 1 the reduction in
        // percent. The aura takes the share that remains, so a reduction of 30 is passed as 100 -
        // 30 = 70.
        const std::int32_t hours = item.sumEffectParam(kRangeAction, 0);
        const std::int32_t percent = item.sumEffectParam(kRangeAction, 1);
        if (FMCharacterCore* characters = FMCharacterCore::instance())
            characters->setPlayerAura(true, hours, 100 - percent);
    }
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
}

void FMStateUseItemClearDrop::begin() {
    fm_use_item::start();
    if (m_mode != nullptr) m_mode->changeStep(0);
    stateType = FMStateCore::kTypeUseItemClearDrop;
}

bool FMStateUseItemClearDrop::update(float dt) { return updateWorldAndSteps(*this, m_mode, dt); }

bool FMStateUseItemClearDrop::draw() { return drawSteps(m_mode); }

std::int32_t FMStateUseItemClearDrop::step() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

void FMStateUseItemClearDrop::drawWorld() { fm_use_item::drawFieldWorld(); }

void FMStateUseItemClearDrop::enterMotion() {
    if (m_player != nullptr) {
        // The player is switched to the event brain before the item motion is set. The motion
        // blends in with 0.3, and the voice plays even without a player.
        static_cast<void>(m_player->setBrain(fm_use_item::kBrainEvent, false));
        static_cast<void>(
            m_player->setMotion(kItemMotion, 0, fm_use_item::kItemBlend, false, false));
    }
    static_cast<void>(playVoice(fm_use_item::kScriptVoice, fm_use_item::kVoiceSlot));
}

std::int32_t FMStateUseItemClearDrop::updateMotion(float) {
    // Waits for the item motion to end. Without a player there is nothing to wait for, so the
    // effects start on the first update.
    if (m_player != nullptr && !m_player->isMotionEnd()) return 0;
    if (FMEffectCore* effects = FMEffectCore::instance())
        effects->startPlayerAura(kEffectA, kEffectB);
    static_cast<void>(playSe(kSound));
    if (m_player != nullptr)
        static_cast<void>(
            m_player->setMotion(kMotionFWait, 0, fm_use_item::kRestBlend, false, false));
    finished = true;
    return 0;
}
