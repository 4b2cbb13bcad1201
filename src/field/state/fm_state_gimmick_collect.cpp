// The item pick-up states: the multi-item hand-over with its booking, and the single loose item.
#include "field/state/fm_state_gimmick_collect.h"

#include <utility>

#include "app/memory/memory_allocator.h"
#include "app/memory/random.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/core/util_mode.h"
#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/tables/system_messages.h"
#include "event/services/event_area_services.h"
#include "event/trigger/event_trigger_groups.h"
#include "field/chara/collect_level.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_character_event.h"
#include "field/chara/fm_player.h"
#include "field/element/fm_effect_core.h"
#include "field/gimmick/gimmick_core.h"
#include "field/hud/fm_advertise_core.h"
#include "field/hud/fm_tweet.h"
#include "field/state/fm_state_gimmick_idioms.h"
#include "field/state/fm_state_steps.h"
#include "field/world/current_field_map.h"
#include "field/world/fm_world.h"
#include "mix/recipeidea/recipe_idea_state.h"
#include "save/achievement/achievement_event.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/event_state.h"
#include "save/state/field_state.h"
#include "save/state/game_clock.h"
#include "save/state/party_accessors.h"
#include "save/state/user_data_knowledge.h"
#include "sound/calls/sound_calls.h"
#include "ui/pointer/ui_screen_pointer.h"
#include "widgets/balloon/balloon.h"
#include "widgets/balloon/balloon_message.h"
#include "widgets/items/item_info.h"

namespace {

// Hands picked-up items to the player through two states, each driven by a step mode whose enter
// functions do the work of a step and whose update functions decide when to move on. The
// multi-item state lends its result fields to a get-item state, waits until it is the current
// state again and then books what was obtained. The single-item state adds to the basket itself
// and lets that one result decide the text, the reports and the events. In both, the destructor
// ends the character pause and reports the gimmick as used, so these follow the destruction of the
// state and not the moment finished is set.
constexpr std::int32_t kCollectCommandEnd = 0x7f000000;  // ECT_END
constexpr std::int32_t kCollectMotionWait = 0x73000006;  // ECT_CHARA_MOTION_WAIT
constexpr std::int32_t kCollectPageKind = 3;
constexpr float kCollectPickBlend = 0.3f;
constexpr float kCollectGatherExperience = 1.0f;
constexpr std::int32_t kCollectClockReason = kClockGathering;
constexpr std::int32_t kCollectEffectAnchor = 2;
constexpr std::int32_t kCollectVoiceSlot = 0;

// Null when the character core or the player is absent, so callers check the result before using
// it.
FMICharacter* collectPlayer() {
    const FMCharacterCore* characters = FMCharacterCore::instance();
    return characters != nullptr ? characters->getPlayer() : nullptr;
}

void reportObtained(const vantor::ItemInstance& item) {
    AchievementEvent event;
    event.setItemObtained(&item);
    AchievementManager::instance().dispatchEvent(event);
}

// The last gathering point gone: achievement event kind 16.
void reportCollectiblesTaken() {
    const FMGimmickCore* gimmicks = FMGimmickCore::instance();
    // A single point still active holds the event back. The multi-item state depends on this
    // order: enterItemGet sets its own point inactive long before the destructor asks for the
    // count.
    if (gimmicks == nullptr || gimmicks->countActiveCollectibles() > 0) return;
    AchievementEvent event;
    event.setCollectiblesTaken();
    AchievementManager::instance().dispatchEvent(event);
}

}  // namespace

// ---- The multi-item hand-over -------------------------------------------------------------------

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
      m_counter(counter),
      m_noCollectPoint(collectPoint == -1) {
    using S = FMStateGimmickCollectMultiItem;
    m_mode = vantor::defaultHeapNew<UtilMode<S>>(m_heap, this);
    if (m_mode == nullptr) return;
    m_mode->drawHook = &S::drawAll;
    // The steps are added in the order of the Step enum, because changeStep is called with those
    // values; moving one line without the enum would start the wrong step.
    m_mode->addStep(&S::enterPick, &S::updatePick, nullptr);
    m_mode->addStep(&S::enterItemGet, &S::updateItemGet, nullptr);
    m_mode->addStep(&S::enterBooking, &S::updateBooking, nullptr);
    m_mode->addStep(&S::enterEvents, &S::updateEvents, nullptr);
}

FMStateGimmickCollectMultiItem::~FMStateGimmickCollectMultiItem() {
    // Undoes what begin and enterPick set up, so it is skipped for a state that never began.
    // Control goes back under the same withPickMotion condition under which enterPick took it.
    // Recipe ideas are evaluated for every kind, even when nothing was obtained.
    if (m_begun) {
        gimmickPauseCharacters(false);
        if (withPickMotion()) gimmickPlayerControlBack();
        if (m_kind == kKindGather && m_gimmickId >= 0) {
            gimmickUsed(m_gimmickId, false);
            reportCollectiblesTaken();
        }
        static_cast<void>(evaluateRecipeIdeas());
    }
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
}

void FMStateGimmickCollectMultiItem::begin() {
    m_begun = true;
    gimmickPauseCharacters(true);
    if (withPickMotion()) {
        if (FMAdvertiseCore* hud = FMAdvertiseCore::instance()) {
            hud->hidePromptIcon(true);
            hud->resetGuide();
        }
    }
    // Kinds without a pick-up motion skip the first step: kind 0 or 5 starts at kStepPick, while
    // kind 6 starts at kStepItemGet.
    if (m_mode != nullptr) m_mode->changeStep(withPickMotion() ? kStepPick : kStepItemGet);
    stateType = FMStateCore::kTypeGimmickCollectMultiItem;
}

bool FMStateGimmickCollectMultiItem::update(float dt) {
    return updateWorldAndSteps(*this, m_mode, dt);
}

bool FMStateGimmickCollectMultiItem::draw() { return drawSteps(m_mode); }

std::int32_t FMStateGimmickCollectMultiItem::step() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

bool FMStateGimmickCollectMultiItem::gimmickThere() const {
    const FMGimmickCore* gimmicks = FMGimmickCore::instance();
    return gimmicks != nullptr && gimmicks->findGimmick(m_gimmickId) != nullptr;
}

// Starts part 0 of the pick motion; updatePick goes on to part 1 and enterBooking to part 2. The
// event brain set here stays until the destructor hands control back.
void FMStateGimmickCollectMultiItem::enterPick() {
    m_waited = 0.0f;
    if (FMICharacter* player = collectPlayer()) {
        static_cast<void>(player->setBrain(kBrainKindEvent, false));
        static_cast<void>(player->changeMotion(kMotionPick, 0, kCollectPickBlend, false, false));
    }
    if (m_kind == kKindGather) static_cast<void>(playSe(kGatherSound));
    if (m_kind == kKindWater) static_cast<void>(playSe(kWaterSound));
}

std::int32_t FMStateGimmickCollectMultiItem::updatePick(float dt) {
    FMICharacter* player = collectPlayer();
    m_waited += dt;
    // A missing player moves on at once, otherwise the motion's end or the time limit does. With a
    // dt of 0.5 and a motion that never ends, the tenth update brings m_waited to 5.0 and leaves
    // the step.
    if (player == nullptr || player->isMotionEnd() || m_waited >= kPickWaitLimit) {
        if (player != nullptr)
            static_cast<void>(player->changeMotion(kMotionPick, 1, 0.0f, true, false));
        m_mode->changeStep(kStepItemGet);
    }
    return 0;
}

void FMStateGimmickCollectMultiItem::enterItemGet() {
    std::vector<vantor::ItemInstance> items;
    items.reserve(m_entries.size());
    for (const TreasureItem& entry : m_entries) items.push_back(entry.item);
    // A negative id means no gimmick is tied to the hand-over. The gimmick is taken off the field
    // before the request, so this does not depend on how many items are then obtained.
    if (m_gimmickId >= 0) {
        if (FMGimmickCore* gimmicks = FMGimmickCore::instance()) {
            gimmicks->setGimmickVisible(m_gimmickId, false);
            gimmicks->setGimmickEnabled(m_gimmickId, false);
            // A taken point no longer counts among the map's points.
            gimmicks->setGimmickActive(m_gimmickId, false);
        }
    }
    // The request receives the addresses of this state's own result fields, so the state must stay
    // alive and in place until they have been written. Without a state core they keep their
    // defaults and updateItemGet moves on with nothing obtained.
    if (FMStateCore* states = FMStateCore::instance())
        states->requestGetItem(items, &obtainedItems, &anyObtained, &overflowShown);
}

std::int32_t FMStateGimmickCollectMultiItem::updateItemGet(float /*dt*/) {
    const FMStateCore* states = FMStateCore::instance();
    // While the get-item state is on top, the current type differs from this state's own and the
    // step waits. Only after that are the results complete, which is why overflowShown is read
    // here and not earlier. An overflow display drops the end motion.
    if (states == nullptr || states->getCurrentStateType() == stateType) {
        m_playEndMotion = !overflowShown;
        m_mode->changeStep(kStepBooking);
    }
    return 0;
}

// Books the result of the hand-over. Quest counts, achievements, knowledge, the effect, the clock
// and the remark need anyObtained; the counter, the end motion and the voice do not. The counter
// grows by the number of entries offered, not by the items placed: three entries of which one was
// obtained still add 3.
void FMStateGimmickCollectMultiItem::enterBooking() {
    const bool gather = m_kind == kKindGather;
    FMICharacter* player = collectPlayer();
    if (anyObtained) {
        const std::int32_t map = getCurrentFieldMapId();
        for (const vantor::ItemInstance& item : obtainedItems) {
            // The count is passed negated, so an obtained item with count 3 goes in as -3.
            eventQuestServices().countGatheredItem(map, item.itemId, -item.count);
            reportObtained(item);
            static_cast<void>(setItemKnowledge(item.itemId, kKnowledgeLevel, false));
        }
        if (gather) {
            if (FMEffectCore* effects = FMEffectCore::instance()) {
                // Without a player to give an anchor, the effect is placed at the origin.
                const Vector4 at = player != nullptr
                                       ? player->getAnchorPosition(kCollectEffectAnchor)
                                       : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
                static_cast<void>(effects->spawnEffect(kGatherEffect, &at));
            }
            static_cast<void>(playSe(kGatherEffectSound));
        }
        // Once per hand-over, however many items were obtained. Kinds 3, 4 and 7 leave the clock
        // as it is.
        if (gather || m_kind == kKindWater || m_kind == kKindWell)
            advanceClock(0, 1, 0, kCollectClockReason);
        const FMWorld* world = FMWorld::instance();
        FMTweet* tweet = world != nullptr ? world->tweet() : nullptr;
        // The empty check protects front() below. The general remark is only a fallback: it needs
        // the item remark to return false and the hand-over to have no collect point.
        if (gather && tweet != nullptr && !obtainedItems.empty()) {
            std::int32_t members[FMTweet::kFormationSlots];
            getFormationMembers(members);
            if (!tweet->tweetItemGathered(members, obtainedItems.front().itemId) &&
                m_noCollectPoint)
                static_cast<void>(tweet->tweetGathered(members));
        }
    }
    // The counter lives in its gimmick: only while that is still there.
    if (m_counter != nullptr && (m_gimmickId < 0 || gimmickThere()))
        *m_counter += static_cast<std::int32_t>(m_entries.size());
    // The pick step shares this timer and may have left it at the limit, which would end the
    // booking wait on its first update.
    m_waited = 0.0f;
    if (withPickMotion() && m_playEndMotion && player != nullptr)
        static_cast<void>(player->changeMotion(kMotionPick, 2, 0.0f, false, false));
    if (vantor::chancePercent(kVoiceChance))
        static_cast<void>(
            playVoice(vantor::randomIntRange(kVoiceFirst, kVoiceLast), kCollectVoiceSlot));
}

std::int32_t FMStateGimmickCollectMultiItem::updateBooking(float dt) {
    m_waited += dt;
    const FMICharacter* player = collectPlayer();
    // Kinds without the pick motion, and hand-overs whose end motion was dropped, pass on the
    // first update. The others wait for the motion's end, again with the time limit as a way out.
    if (!withPickMotion() || !m_playEndMotion || player == nullptr || player->isMotionEnd() ||
        m_waited >= kPickWaitLimit)
        m_mode->changeStep(kStepEvents);
    return 0;
}

void FMStateGimmickCollectMultiItem::enterEvents() {
    EventStartParam chosen;
    // An index of -1 stands for no event, and 0 already counts as a found one.
    chosen.eventIndex = -1;
    // The collect point's event takes precedence over item events. The items are then tried in
    // order until one yields an event: if the first gives -1 and the second gives 12, event 12 is
    // chosen and a third item is not checked at all.
    if (anyObtained && m_collectPoint >= 0) chosen = checkEventTriggerCollect(m_collectPoint, true);
    for (const vantor::ItemInstance& item : obtainedItems) {
        if (chosen.eventIndex >= 0) break;
        chosen = checkEventTriggerItemGet(item.itemId, true);
    }
    FMCollectLevelManager* level = FMCollectLevelManager::instance();
    // The gathering experience is left out on field map kinds 19 to 21, while the gather count
    // below goes up by one for every hand-over that gets here, whatever its kind or result.
    if (level != nullptr && !isCurrentFieldMapKind19to21())
        level->addPoints(kCollectGatherExperience);
    static_cast<void>(gimmickTriggeredEvent(*this, chosen));
    addCollectCount(1);
    FMGimmickCore* gimmicks = FMGimmickCore::instance();
    if (gimmicks != nullptr && m_collectPoint >= 0)
        gimmicks->setGatherPointState(getCurrentFieldMapId(), m_collectPoint, kGatheredState);
    // One symbol that is gone may come out again a second later.
    if (FMCharacterCore* characters = FMCharacterCore::instance()) characters->spawnPending = 1;
}

std::int32_t FMStateGimmickCollectMultiItem::updateEvents(float /*dt*/) {
    finished = true;
    return 0;
}

void FMStateGimmickCollectMultiItem::drawAll() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
    if (vantor::UIScreenPointer* pointer = vantor::UIScreenPointer::instance()) pointer->hide();
}

// ---- The single loose item ----------------------------------------------------------------------

FMStateGimmickCollectItem::FMStateGimmickCollectItem(std::int32_t gimmickId,
                                                     const TreasureItem& entry)
    : FMIState("FMStateGimmickCollectItem"), m_gimmickId(gimmickId), m_entries{entry} {
    using S = FMStateGimmickCollectItem;
    m_mode = vantor::defaultHeapNew<UtilMode<S>>(m_heap, this);
    if (m_mode == nullptr) return;
    m_mode->drawHook = &S::drawAll;
    // The first step has no enter function because begin has already issued the commands it waits
    // for.
    m_mode->addStep(nullptr, &S::updateWait, nullptr);
    m_mode->addStep(&S::enterShow, &S::updateShow, nullptr);
    m_mode->addStep(&S::enterEvents, &S::updateEvents, nullptr);
}

FMStateGimmickCollectItem::~FMStateGimmickCollectItem() {
    if (m_begun) {
        gimmickPauseCharacters(false);
        gimmickPlayerControlBack();
        // A refused item was never taken, so its gimmick is not reported as used and the check for
        // the last point is skipped.
        if (m_pickedUp) {
            gimmickUsed(m_gimmickId, false);
            reportCollectiblesTaken();
        }
    }
    vantor::deleteObject(m_itemInfo);
    m_itemInfo = nullptr;
    vantor::deleteObject(m_balloon);
    m_balloon = nullptr;
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
}

// Builds the message text; an item without a name gives the two tags with nothing between them.
// The limit counts bytes, tags included: the fixed parts take 22, so a name of 233 bytes makes 255
// and fits, while one of 234 makes 256 and loses the final full stop.
std::string FMStateGimmickCollectItem::obtainedText(std::int32_t itemId) {
    const char* name = vantor::ItemData::getItemName(itemId);
    std::string text = "Obtained <CLEG>";
    text += name != nullptr ? name : "";
    text += "<CLBR>.";
    if (text.size() >= static_cast<std::size_t>(kTextLimit))
        text.resize(static_cast<std::size_t>(kTextLimit) - 1);
    return text;
}

void FMStateGimmickCollectItem::begin() {
    m_begun = true;
    m_balloon = vantor::newObject<Balloon>();
    m_itemInfo = vantor::newObject<ItemInfo>(nullptr, 0, true, ItemInfo::kLayoutPath);
    gimmickPauseCharacters(true);
    const std::int32_t player = getPlayerCharaId();
    // The order matters: event mode first, then the motion, then the wait for it. Each list closes
    // with kCollectCommandEnd, and updateWait polls until the player's wait is done.
    gimmickImmediateCommand({kEctFieldmapCharaSetEventMode, player, kCollectCommandEnd});
    gimmickImmediateCommand(
        {kEctCharaMotionSet, player, kMotionAct, -1, kMotionBlendFrames, kCollectCommandEnd});
    gimmickImmediateCommand({kCollectMotionWait, player, kCollectCommandEnd});
    if (m_mode != nullptr) m_mode->changeStep(kStepWait);
    stateType = FMStateCore::kTypeGimmickCollectItem;
}

bool FMStateGimmickCollectItem::update(float dt) { return updateWorldAndSteps(*this, m_mode, dt); }

bool FMStateGimmickCollectItem::draw() { return drawSteps(m_mode); }

std::int32_t FMStateGimmickCollectItem::step() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

std::int32_t FMStateGimmickCollectItem::updateWait(float /*dt*/) {
    if (gimmickWaitDone({kEctMacroCharaWait, getPlayerCharaId(), kCollectCommandEnd}))
        m_mode->changeStep(kStepShow);
    return 0;
}

void FMStateGimmickCollectItem::enterShow() {
    gimmickPlayerAtRest();
    const vantor::ItemInstance& item = m_entries.front().item;
    // A basket that refuses the item leaves it on the field, and says so.
    m_pickedUp = vantor::itemBasket().add(item, 1, true) >= 0;
    BalloonMessage page;
    page.kind = kCollectPageKind;
    page.windowKind = kCollectPageKind;
    page.characterId = -1;
    page.voice = -1;
    if (m_pickedUp) {
        page.text = obtainedText(item.itemId);
    } else {
        // A message that is not found gives an empty page, which is still shown, so the step has a
        // balloon whose closing can end it.
        const vantor::SystemMessage* message = vantor::getSystemMessage(kNoRoomMessage);
        page.text = message != nullptr ? message->text : std::string();
    }
    if (m_balloon != nullptr) {
        m_balloon->setMessages(page, true);
        m_balloon->setPageRange(0, 0);
        m_balloon->showPage(0, true);
    }
    if (m_pickedUp) reportObtained(item);
    if (m_itemInfo != nullptr) {
        m_itemInfo->enabled = true;
        // The address points into m_entries, which lives as long as the state and so outlasts the
        // detail window deleted in the destructor.
        m_itemInfo->setItem(&item);
    }
}

std::int32_t FMStateGimmickCollectItem::updateShow(float dt) {
    // Without a balloon there is nothing to close, and waiting for STATE_CLOSING would never end,
    // so the step is left at once.
    if (m_balloon == nullptr) {
        m_mode->changeStep(kStepEvents);
        return 0;
    }
    static_cast<void>(m_balloon->updateInput());
    static_cast<void>(m_balloon->update(dt));
    if (m_itemInfo != nullptr) static_cast<void>(m_itemInfo->update(dt));
    // Moves on as soon as the balloon begins to close. From then on drawAll draws neither the
    // balloon nor the detail window.
    if (m_balloon->getState() == Balloon::STATE_CLOSING) m_mode->changeStep(kStepEvents);
    return 0;
}

void FMStateGimmickCollectItem::enterEvents() {
    // A refused item triggers no event; the step still runs, and updateEvents finishes the state
    // as usual.
    if (!m_pickedUp) return;
    static_cast<void>(gimmickTriggeredEvent(
        *this, checkEventTriggerItemGet(m_entries.front().item.itemId, true)));
}

std::int32_t FMStateGimmickCollectItem::updateEvents(float /*dt*/) {
    finished = true;
    return 0;
}

void FMStateGimmickCollectItem::drawAll() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
    // The balloon and the window exist from begin on but get their content in enterShow, so they
    // are drawn in that step only. The balloon comes last and lies over the window.
    if (step() != kStepShow) return;
    if (m_itemInfo != nullptr) static_cast<void>(m_itemInfo->draw());
    if (m_balloon != nullptr) static_cast<void>(m_balloon->draw());
}
