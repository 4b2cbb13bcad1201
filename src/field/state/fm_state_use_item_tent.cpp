// The tent: two black-outs around the rest, the clock and the sleep script.
#include "app/memory/memory_allocator.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/core/util_mode.h"
#include "camera/camera/camera_c_field_map.h"
#include "data/items/item_data.h"
#include "field/chara/fm_camera.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/hud/fm_minimap.h"
#include "field/state/fm_state_gimmick_idioms.h"
#include "field/state/fm_state_steps.h"
#include "field/state/fm_state_use_item.h"
#include "field/world/field_trace.h"
#include "save/state/game_clock.h"
#include "widgets/screen/contrast.h"

namespace fm_use_item_tent {
constexpr std::int32_t kOverlayId = 0;
constexpr const char* kSleepScript = "sleepWellTent";

void showMinimap(bool shown) {
    FMWorld* world = FMWorld::instance();
    if (world == nullptr) return;
    if (FMMinimap* minimap = world->minimap()) minimap->setShown(shown);
}

// The min_1 value of the effect in the item's first effect slot; 0 without one.
std::int32_t restHoursOf(const vantor::ItemInstance& item) {
    // An unused slot holds a negative number and is never looked up. An index without a record
    // gives the same null as an unused slot, so both end in the trace line and 0 hours. With slot
    // value 5 and a min_1 of 6 in that record, the result is 6.
    const std::int32_t effect = item.effects[0];
    const vantor::ItemEffectRecord* record =
        effect >= 0 ? vantor::ItemData::getEffect(effect) : nullptr;
    if (record == nullptr) {
        fieldTrace("field tent: item " + std::to_string(item.itemId) +
                   " has no first effect, no rest");
        return 0;
    }
    return record->min_1;
}
}  // namespace fm_use_item_tent

// addStep is given no id, so the order of the four calls is what the ids passed to changeStep rest
// on: black-out, sleep, second black-out, wake. A new step has to be added here and among those
// ids at the same position.
FMStateUseItemTent::FMStateUseItemTent() : FMIState("FMStateUseItemTent") {
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateUseItemTent>>(m_heap, this);
    if (m_mode == nullptr) return;
    m_mode->drawHook = &FMStateUseItemTent::drawWorld;
    m_mode->addStep(&FMStateUseItemTent::enterBlackOut, &FMStateUseItemTent::updateBlackOut,
                    nullptr);
    m_mode->addStep(&FMStateUseItemTent::enterSleep, &FMStateUseItemTent::updateSleep, nullptr);
    m_mode->addStep(&FMStateUseItemTent::enterBlackOutAgain,
                    &FMStateUseItemTent::updateBlackOutAgain, nullptr);
    m_mode->addStep(&FMStateUseItemTent::enterWake, &FMStateUseItemTent::updateWake, nullptr);
}

FMStateUseItemTent::~FMStateUseItemTent() {
    // The player and the brains given back, as by the other use-item states.
    fm_use_item::restore();
    // The overlay came from newObject and goes back through deleteObject, while the mode goes back
    // to the m_heap its allocation used. The two ways must not be mixed.
    vantor::deleteObject(m_overlay);
    m_overlay = nullptr;
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
}

// The overlay and the rest hours have to be in place before the first step is chosen, because
// enterBlackOut starts a fade on the one and enterSleep reads the other.
void FMStateUseItemTent::begin() {
    gimmickPlayerAtRest();
    gimmickPauseCharacters(true);
    if (FMCharacterCore* characters = FMCharacterCore::instance())
        characters->refreshEnemySymbols(true);
    fm_use_item_tent::showMinimap(false);
    m_overlay = vantor::newObject<Contrast>(fm_use_item_tent::kOverlayId);
    m_restHours = uses.empty() ? 0 : fm_use_item_tent::restHoursOf(uses.front().item);
    if (m_mode != nullptr) m_mode->changeStep(kBlackOut);
}

bool FMStateUseItemTent::update(float dt) {
    // The steps run before the overlay, so a fade that a step starts here already gets this
    // frame's dt. The result is dropped because the end is signalled through finished in
    // updateWake.
    static_cast<void>(updateWorldAndSteps(*this, m_mode, dt));
    if (m_overlay != nullptr) m_overlay->update(dt);
    return true;
}

bool FMStateUseItemTent::draw() {
    static_cast<void>(drawSteps(m_mode));
    // Drawn after the steps, so that the fade lies over the field drawn by drawWorld.
    if (m_overlay != nullptr) static_cast<void>(m_overlay->draw());
    return true;
}

std::int32_t FMStateUseItemTent::step() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

void FMStateUseItemTent::drawWorld() { fm_use_item::drawFieldWorld(); }

void FMStateUseItemTent::enterBlackOut() {
    if (m_overlay != nullptr) m_overlay->start(CONTRAST_MODE_BLACK_OUT, kFadeSeconds);
}

// Holds the step until the fade has run out, then starts the fade back in and asks for the sleep
// step. Without an overlay there is nothing to wait for and the step passes at once.
std::int32_t FMStateUseItemTent::updateBlackOut(float) {
    if (m_overlay != nullptr && m_overlay->isRunning()) return 0;
    if (m_overlay != nullptr) m_overlay->start(CONTRAST_MODE_BLACK_IN, kFadeSeconds);
    m_mode->changeStep(kSleep);
    return 0;
}

void FMStateUseItemTent::enterSleep() {
    // A rest of 6 hours begun at 10 o'clock gives 16; 0 hours leave the hour as it was.
    advanceClock(0, m_restHours, 0, kClockTent);
    turnCamera();
    fm_use_item::scriptStep(fm_use_item_tent::kSleepScript);
}

// Waits for the script's event alone, not for the fade that updateBlackOut began. With no event
// running, the step is left in its first update.
std::int32_t FMStateUseItemTent::updateSleep(float) {
    if (!gimmickEventRunning()) m_mode->changeStep(kBlackOutAgain);
    return 0;
}

void FMStateUseItemTent::enterBlackOutAgain() {
    if (m_overlay != nullptr) m_overlay->start(CONTRAST_MODE_BLACK_OUT, kFadeSeconds);
}

std::int32_t FMStateUseItemTent::updateBlackOutAgain(float) {
    if (m_overlay != nullptr && m_overlay->isRunning()) return 0;
    if (m_overlay != nullptr) m_overlay->start(CONTRAST_MODE_BLACK_IN, kFadeSeconds);
    m_mode->changeStep(kWake);
    return 0;
}

void FMStateUseItemTent::enterWake() {}

// The last fade in has to end before the minimap hidden in begin returns and the state reports
// itself finished. The player is given back later, in the destructor.
std::int32_t FMStateUseItemTent::updateWake(float) {
    if (m_overlay != nullptr && m_overlay->isRunning()) return 0;
    fm_use_item_tent::showMinimap(true);
    finished = true;
    return 0;
}

void FMStateUseItemTent::turnCamera() {
    FMWorld* world = FMWorld::instance();
    FMPlayer* player = FMPlayer::instance();
    if (world == nullptr || player == nullptr || world->fieldCamera() == nullptr) return;
    // Another kind of controller gives null here and is left untouched, and the rest goes on
    // without the camera turn.
    auto* controller = dynamic_cast<CameraCFieldMap*>(world->fieldCamera()->getController());
    if (controller == nullptr) return;
    controller->distance.jump(kCameraDistance);
    // Wraps each angle into -pi..pi; the yaw is kept for the controller's next update.
    controller->setRotation(player->getBrainRotation());
}
