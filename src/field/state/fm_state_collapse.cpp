// The party collapse: the annihilation event over a white screen, the battle hour, then the
// game-over screen or the basket's loss and the return home.
#include "field/state/fm_state_collapse.h"

#include <vector>

#include "app/framework/battle_request.h"
#include "app/memory/memory_allocator.h"
#include "app/modes/core/util_mode.h"
#include "data/items/item_box.h"
#include "data/items/item_instance.h"
#include "event/script/event.h"
#include "field/hud/fm_advertise_core.h"
#include "field/hud/fm_item_log.h"
#include "field/hud/fm_tweet.h"
#include "field/hud/fm_tweet_log.h"
#include "field/state/fm_state_change_field_map.h"
#include "field/state/fm_state_encount.h"
#include "field/state/fm_state_handover.h"
#include "field/state/fm_state_steps.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "field/world/fm_world.h"
#include "save/state/event_state.h"
#include "save/state/user_data_item.h"
#include "sound/calls/sound_calls.h"

namespace fm_collapse {
constexpr std::int32_t kWhiteOut = 0;
constexpr std::int32_t kClockMinutes = 0;
constexpr std::int32_t kClockCause = 1;
constexpr std::int32_t kVoiceSlot = 1;

// Starts the fade with a duration of zero, so the screen is white from this call on instead of
// ramping up. Without a world it does nothing.
void whiteOutAtOnce() {
    if (FMWorld* world = FMWorld::instance()) world->startFade(kWhiteOut, 0.0f);
}
}  // namespace fm_collapse

// Runs through the explore equipment to the first item that matches and stops there, so a second
// one adds no protection. With none equipped the protection stays 0 and the full ratio applies:
// ten stacks that can be lost shrink by six at 0.6, or by five when the protection is 1.
std::int32_t collapseLoseBasketItems() {
    std::vector<vantor::ItemInstance*> equipment;
    collectExploreEquipment(equipment);
    std::int32_t protection = 0;
    for (const vantor::ItemInstance* item : equipment) {
        if (item == nullptr || item->itemId != FMStateCollapse::kProtectionItem) continue;
        protection = item->sumEffectParam(FMStateCollapse::kProtectionEffect, 0);
        break;
    }
    // Counted before the removal, so the trace line can show the old size beside the number lost.
    const std::int32_t before = vantor::itemBasket().usedCount();
    const std::int32_t lost =
        vantor::itemBasket().loseRandomItems(FMStateCollapse::kLossRatio, protection);
    fieldTrace("field collapse basket " + std::to_string(before) + " protection " +
               std::to_string(protection) + " lost " + std::to_string(lost));
    return lost;
}

FMStateCollapse::FMStateCollapse() : FMIState("FMStateCollapse") {
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateCollapse>>(m_heap, this);
    if (m_mode == nullptr) return;
    m_mode->drawHook = &FMStateCollapse::drawWorld;
    // The steps are added in the order of the Step values, because changeStep is called with those
    // values. A step inserted or moved here needs the same change in the enum.
    m_mode->addStep(&FMStateCollapse::enterEvent, &FMStateCollapse::updateEvent, nullptr);
    m_mode->addStep(&FMStateCollapse::enterWhiteOut, &FMStateCollapse::updateWhiteOut, nullptr);
    m_mode->addStep(&FMStateCollapse::enterClock, &FMStateCollapse::updateClock, nullptr);
    m_mode->addStep(&FMStateCollapse::enterGameOver, &FMStateCollapse::updateGameOver, nullptr);
    m_mode->addStep(&FMStateCollapse::enterReturn, &FMStateCollapse::updateReturn, nullptr);
}

FMStateCollapse::~FMStateCollapse() {
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
}

void FMStateCollapse::begin() {
    if (m_mode != nullptr) m_mode->changeStep(kEvent);
    stateType = FMStateCore::kTypeCollapse;
    // Only asked here; the event itself starts in step 0, over the white screen it needs.
    const EventStartParam chosen =
        fmMapChangeLink().checkTrigger(FMMapTrigger::kAnnihilation, 0, 0, 0, 0);
    // An eventIndex of -1 means that no event answers the trigger. The screen then turns white
    // right here, and m_whitedOut keeps enterWhiteOut from starting the fade a second time.
    if (chosen.eventIndex == -1) {
        fm_collapse::whiteOutAtOnce();
        fieldModeLink().setRepeatPass(true);
        m_whitedOut = true;
    }
    if (FMTweet* tweet = FMTweet::instance()) tweet->clearQueues();
    if (FMAdvertiseCore* hud = FMAdvertiseCore::instance()) {
        if (FMTweetLog* log = hud->tweetLog()) log->clear();
        if (FMItemImageLog* log = hud->itemImageLog()) log->clear();
    }
    stopVoice(fm_collapse::kVoiceSlot);
}

bool FMStateCollapse::update(float dt) { return updateWorldAndSteps(*this, m_mode, dt); }

bool FMStateCollapse::draw() { return drawSteps(m_mode); }

// Answers -1 when the mode could not be allocated, a value that no Step uses.
std::int32_t FMStateCollapse::step() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

void FMStateCollapse::drawWorld() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
}

// Asks the trigger again because begin keeps only the white-out decision and not the chosen event.
// The result is dropped: the steps go on whether or not an event started.
void FMStateCollapse::enterEvent() {
    const EventStartParam chosen =
        fmMapChangeLink().checkTrigger(FMMapTrigger::kAnnihilation, 0, 0, 0, 0);
    static_cast<void>(runHandOverTrigger(*this, chosen, false));
}

// Does not look at the event's progress. A started event is a state of its own on top of this one,
// so the white-out comes after it.
std::int32_t FMStateCollapse::updateEvent(float) {
    m_mode->changeStep(kWhiteOut);
    return 0;
}

void FMStateCollapse::enterWhiteOut() {
    if (!m_whitedOut) fm_collapse::whiteOutAtOnce();
}

std::int32_t FMStateCollapse::updateWhiteOut(float) {
    m_mode->changeStep(kClock);
    return 0;
}

void FMStateCollapse::enterClock() {
    fmMapChangeLink().advanceClock(kBattleClockHours, fm_collapse::kClockMinutes,
                                   fm_collapse::kClockCause);
}

// The flag is read once the hour has been added, so both endings cost the same time. It must still
// be set at this point; enterGameOver clears it afterwards.
std::int32_t FMStateCollapse::updateClock(float) {
    m_mode->changeStep(getEventFlag(kGameOverFlag) != 0 ? kGameOver : kReturn);
    return 0;
}

void FMStateCollapse::enterGameOver() {
    FieldModeLink& link = fieldModeLink();
    link.clearOwnLayer();
    FieldModeRequest request;
    request.type = kGameOverMode;
    request.layer = FieldModeRequest::kOwnLayer;
    request.ownGroup = true;
    link.requestModeQueued(request);
    // Left set, the flag would send the next collapse to the game-over screen as well, since
    // updateClock chooses by it.
    fmMapChangeLink().clearEventFlag(kGameOverFlag);
    // The lost battle's request ends with the game: a new game or a loaded one must not
    // collapse on arrival, nor tell of a party wipe at home.
    clearBattleRequestKind();
    clearBattleRequestFlag();
}

std::int32_t FMStateCollapse::updateGameOver(float) {
    finished = true;
    return 0;
}

// The items go before the departure, so the party leaves with the reduced basket. The destination
// fields are read only here, which leaves the requester time to fill them after begin.
void FMStateCollapse::enterReturn() {
    setBattleRequestKind(1);
    static_cast<void>(collapseLoseBasketItems());
    // A destination that resolves to nothing leaves the party on the field, items already gone.
    static_cast<void>(
        fmMapChangeLink().leaveForDestination(kReturnKind, destinationId, destinationValue));
}

std::int32_t FMStateCollapse::updateReturn(float) {
    finished = true;
    return 0;
}
