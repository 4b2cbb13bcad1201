// The present state and the present return state, with their requests.
#include "field/state/fm_state_present.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "app/memory/memory_allocator.h"
#include "app/memory/random.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/core/util_mode.h"
#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/party/friendship.h"
#include "event/chara/chara.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_npc.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_collect.h"
#include "field/data/fm_data_npc_xml.h"
#include "field/element/fm_element_core.h"
#include "field/hud/fm_advertise_core.h"
#include "field/state/fm_state_gimmick_collect.h"
#include "field/state/fm_state_steps.h"
#include "field/state/fm_state_talk.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "field/world/fm_world.h"
#include "save/achievement/achievement_bridge.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/user_data_friend.h"
#include "save/state/user_data_item.h"
#include "ui/pointer/ui_screen_pointer.h"
#include "widgets/balloon/balloon.h"
#include "widgets/balloon/balloon_message.h"
#include "widgets/balloon/talk_message.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/items/item_info.h"
#include "widgets/items/item_select.h"

namespace fm_state_present_detail {

// Words of the event command lists. A list is flat: each command word is followed directly by its
// own arguments, and kEctEnd comes last, as largeTurnCommands lays it out.
constexpr std::int32_t kEctEnd = 0x7f000000;
constexpr std::int32_t kEctMacroTimeWait = 0x70000001;
constexpr std::int32_t kEctMacroCharaWait = 0x70000003;
constexpr std::int32_t kEctCharaTimeWait = 0x73000003;
constexpr std::int32_t kEctCharaMotionSet = 0x73000005;
constexpr std::int32_t kEctCharaMotionSetAutoLoop = 0x7300000b;
constexpr std::int32_t kEctCharaRotMoveSetTarget = 0x7300001b;
// The head anchor both pitch ends are read at.
constexpr std::int32_t kHeadAnchor = 3;
constexpr std::int32_t kMotionSitDown = 51;
constexpr std::int32_t kMotionTalk = 52;
constexpr std::int32_t kImportantCategory = 29;
// Base kinds that are never offered: important items, books and machines.
constexpr std::int32_t kGiftKinds = 14;
// With kinds 0 to 13 walked by collectGifts, leaving out these three makes eleven kinds that can
// be offered: 0 to 6 and 9 to 12.
constexpr std::int32_t kSkippedKinds[] = {7, 8, 13};
constexpr std::int32_t kExploreSlots = 5;
// The order of the rows matters: kNoRow is the index of "No" in this list, and updateConfirm takes
// a decision on another row as a yes.
constexpr const char* const kYesNo[] = {"Yes", "No", nullptr};
constexpr std::int32_t kNoRow = 1;
// The plain system-text page of the return present.
constexpr std::int32_t kTextPageKind = 3;

FMCharacterCore* characters() { return FMCharacterCore::instance(); }

FMPlayer* presentPlayer() {
    const FMCharacterCore* core = characters();
    return core != nullptr ? core->getPlayer() : nullptr;
}

// The cast cuts toward zero and does not round: 28.6 degrees become 28, and -28.6 become -28. The
// command lists hold whole numbers, so the fraction is lost there anyway.
std::int32_t degreesOf(float radians) {
    return static_cast<std::int32_t>(radians * FMStateTalk::kRadiansToDegrees);
}

// The brain mode the character runs (the default kind resolved).
std::int32_t runningBrainKind(const FMICharacter& character) {
    return character.brainKind == kBrainKindDefault ? character.defaultBrainKind
                                                    : character.brainKind;
}

// Minutes on the clock from earlier to now. The minute borrow can take the hours below 0 when
// both lie in one hour, now's minute first: that is nearly a whole day, not a negative time.
std::int32_t clockMinutesSince(const TimeOfDay& earlier, const TimeOfDay& now) {
    // With hours 0 to 23 and minutes 0 to 59 the result lies between 0 and 1439. From 23:50 to
    // 00:10 the hours go -23, then 1, the minutes -40 become 20 and borrow an hour, which leaves
    // 20. From 10:30 to 10:20 the borrow takes the hours to -1, then 23, and the result is 23 * 60
    // + 50 = 1430.
    std::int32_t hours = now.hour - earlier.hour;
    if (hours < 0) hours += 24;
    std::int32_t minutes = now.minute - earlier.minute;
    if (minutes < 0) {
        minutes += 60;
        --hours;
    }
    if (hours < 0) hours += 24;
    return hours * 60 + minutes;
}

std::string clockText(const TimeOfDay& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(time.hour),
                  static_cast<int>(time.minute));
    return text;
}

std::string valueText(float value) {
    char text[32];
    // %g keeps six significant digits and drops trailing zeros, so 3.0 reads "3" and 12.5 reads
    // "12.5". The text serves the trace in enterReaction, not a calculation.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace fm_state_present_detail

namespace fsp = fm_state_present_detail;

// ---- the requests
// --------------------------------------------------------------------------------

void FMStateCore::requestPresent(std::int32_t charaId) {
    // Recorded ahead of the checks, so a request that is turned down below is recorded as well.
    record("requestPresent", {charaId});
    const FMCharacterCore* core = fsp::characters();
    const FMNpc* person = core != nullptr ? core->findPerson(charaId) : nullptr;
    // Nobody to give to: missing, without its record, not talkable or no friend.
    if (person == nullptr || person->placement == nullptr || person->placement->isTalk == 0 ||
        person->friendIndex == -1)
        return;
    // begin is not called here, unlike in requestPresentReturn. The state keeps the pointer to the
    // placement record and reads it again for the turn and for the friend's pages, so the record
    // has to outlive the state.
    push(new FMStatePresent(person->charaId, person->placement, person->friendIndex));
}

void FMStateCore::requestPresentReturn(std::int32_t collectTag, std::int32_t friendIndex) {
    record("requestPresentReturn", {collectTag, friendIndex});
    auto* state = new FMStatePresentReturn();
    if (state == nullptr) return;
    state->begin();
    // begin has already run at this point and does not read these two fields itself. They must be
    // set before the steps are entered: enterVisit reads friendIndex and enterPresent reads
    // collectTag.
    state->collectTag = collectTag;
    state->friendIndex = friendIndex;
    pushBegun(state);
}

// ---- the present
// ---------------------------------------------------------------------------------

FMStatePresent::FMStatePresent(std::int32_t npcId, const FieldNpcData* personData,
                               std::int32_t friendIndex)
    : FMIState("FMStatePresent"),
      m_npcId(npcId),
      m_friendIndex(friendIndex),
      m_personData(personData) {
    m_mode = vantor::defaultHeapNew<UtilMode<FMStatePresent>>(m_modeHeap, this);
    if (m_mode != nullptr) {
        // The order of these calls gives the steps their ids, which the kStep constants must
        // match: nothing 0, small turn 1, large turn 2, refuse 3, ask 4, pick 5, confirm 6,
        // reaction 7, end 8. Both turns share updateTurn, and refuse and reaction share
        // updateSpeechToEnd, because they differ only in what they start.
        m_mode->addStep(&FMStatePresent::enterNothing, &FMStatePresent::updateNothing, nullptr);
        m_mode->addStep(&FMStatePresent::enterSmallTurn, &FMStatePresent::updateTurn, nullptr);
        m_mode->addStep(&FMStatePresent::enterLargeTurn, &FMStatePresent::updateTurn, nullptr);
        m_mode->addStep(&FMStatePresent::enterRefuse, &FMStatePresent::updateSpeechToEnd, nullptr);
        m_mode->addStep(&FMStatePresent::enterAsk, &FMStatePresent::updateAsk, nullptr);
        m_mode->addStep(&FMStatePresent::enterPick, &FMStatePresent::updatePick, nullptr);
        m_mode->addStep(&FMStatePresent::enterConfirm, &FMStatePresent::updateConfirm, nullptr);
        m_mode->addStep(&FMStatePresent::enterReaction, &FMStatePresent::updateSpeechToEnd,
                        nullptr);
        m_mode->addStep(nullptr, &FMStatePresent::updateEnd, nullptr);
        m_mode->drawHook = &FMStatePresent::drawStep;
    }
    m_balloon = vantor::newObject<Balloon>();
    m_choice = vantor::newObject<BalloonSelect>(BalloonSelect::PLACE_BALLOON);
    m_select = vantor::newObject<ItemSelect>(true);
    m_info = vantor::newObject<ItemInfo>(nullptr, 0, true, ItemInfo::kLayoutPath);
    m_talk = vantor::newObject<TalkMessage>();
}

FMStatePresent::~FMStatePresent() {
    FMNpc* person = findFriend();
    // begin switches the person to the event brain only when there is something to give. The check
    // keeps the restore commands away from a person who runs another brain, such as one left
    // untouched because the gift list was empty. The person is looked up again by id, since they
    // may be gone by now.
    if (person != nullptr && fsp::runningBrainKind(*person) == kBrainKindEvent) {
        trace("restore");
        const std::int32_t idle =
            person->placement != nullptr ? person->placement->waitMotionTag : kMotionFWait;
        for (const std::vector<std::int32_t>& list : FMStateTalk::restoreCommands(m_npcId, idle))
            fieldModeLink().executeCommand(list);
    }
    vantor::deleteObject(m_balloon);
    vantor::deleteObject(m_choice);
    vantor::deleteObject(m_info);
    vantor::deleteObject(m_select);
    // release has to run while the object still exists, so it comes before deleteObject. The
    // return present keeps the same order.
    if (m_talk != nullptr) m_talk->release();
    vantor::deleteObject(m_talk);
    vantor::defaultHeapDestroy(m_mode, m_modeHeap);
}

void FMStatePresent::trace(const std::string& what) const {
    fieldTrace("field present " + std::to_string(m_friendIndex) + " " + what);
}

FMNpc* FMStatePresent::findFriend() const {
    const FMCharacterCore* core = fsp::characters();
    return core != nullptr ? core->findPerson(m_npcId) : nullptr;
}

std::int32_t FMStatePresent::step() const { return m_mode != nullptr ? m_mode->currentId : -1; }

std::int32_t FMStatePresent::pendingStep() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

void FMStatePresent::changeStep(std::int32_t id) {
    if (m_mode != nullptr) m_mode->changeStep(id);
}

// Adds to the caller's list without clearing it, which is why begin empties m_giftList first.
void FMStatePresent::collectGifts(std::vector<vantor::ItemRef>& out) {
    vantor::ItemContainer& container = vantor::itemContainer();
    for (std::int32_t kind = 0; kind < fsp::kGiftKinds; ++kind) {
        if (std::find(std::begin(fsp::kSkippedKinds), std::end(fsp::kSkippedKinds), kind) !=
            std::end(fsp::kSkippedKinds))
            continue;
        static_cast<void>(container.collectKind(kind, out));
        // The filter runs over the whole list after each kind, so entries of earlier kinds are
        // tested again with the same outcome. An entry without an item passes the filter and
        // stays, so readers of the list have to allow for a null item.
        out.erase(std::remove_if(out.begin(), out.end(),
                                 [](const vantor::ItemRef& entry) {
                                     return entry.item != nullptr &&
                                            vantor::ItemData::getItemCategory(
                                                entry.item->itemId, 0) == fsp::kImportantCategory;
                                 }),
                  out.end());
    }
}

bool FMStatePresent::isTooRecent(std::int32_t friendIndex) {
    // Without a standing gift mark the stored date is not consulted at all. The return present
    // clears this mark, so after it the friend accepts a gift again without a wait.
    if (isFriendGiftPresented(friendIndex) == 0) return false;
    GameDate lastDate;
    TimeOfDay lastTime;
    getFriendLastDate(friendIndex, lastDate, lastTime);
    // Two or more calendar days apart is long enough whatever the clock says. One day apart must
    // still go on to the clock check, because the gap may cross midnight: a gift at 23:50 and a
    // visit at 00:10 the next day are 20 minutes apart.
    if (getCalendarDay() - lastDate.day > 1) return false;
    // The limit is inclusive: a gap of exactly kWaitMinutes is still refused, and one minute more
    // is accepted.
    return fsp::clockMinutesSince(lastTime, getClockTime()) <= kWaitMinutes;
}

float FMStatePresent::giftValue(std::int32_t friendIndex, std::int32_t itemId) {
    float value = vantor::FriendshipManager().presentValue(friendIndex, itemId);
    // Zero and negative values leave here unchanged, so equipment can raise a gift that already
    // counts but cannot turn a worthless or disliked one into a good one. Written as a negated
    // test, it also sends back a value that is not a number.
    if (!(value > 0.0f)) return value;
    std::vector<vantor::ItemInstance*> explore;
    collectExploreEquipment(explore);
    const std::size_t slots =
        std::min(explore.size(), static_cast<std::size_t>(fsp::kExploreSlots));
    // Only the first piece with the bonus counts, and the break keeps several from adding up. With
    // a base value of 10, an empty first slot, a bonus of 5 in the second and 8 in the fourth, the
    // result is 15. Pieces beyond kExploreSlots are not looked at.
    for (std::size_t i = 0; i < slots; ++i) {
        const vantor::ItemInstance* unit = explore[i];
        if (unit == nullptr || !unit->hasEffectAction(kBonusAction)) continue;
        value += static_cast<float>(unit->sumEffectParam(kBonusAction, 0));
        break;
    }
    return value;
}

std::vector<std::int32_t> FMStatePresent::largeTurnCommands(std::int32_t npc, std::int32_t player,
                                                            bool seated) {
    // Both cases open with the talk motion and the turn toward the player. They differ in the
    // looping motion that follows: a seated person goes back to motion 51 with both flags 0, a
    // standing one stays in motion 52 with both flags 1.
    const std::int32_t motion = seated ? fsp::kMotionSitDown : fsp::kMotionTalk;
    const std::int32_t f = seated ? 0 : 1;
    // One command a line.
    // clang-format off
    return {fsp::kEctCharaMotionSet, npc, fsp::kMotionTalk, 0, 30,
            fsp::kEctCharaRotMoveSetTarget, npc, 3, player, 1, 0, 0, 0, 30, 1,
            fsp::kEctCharaMotionSetAutoLoop, npc, motion, f, f, 20,
            fsp::kEctCharaTimeWait, npc, 15,
            fsp::kEctMacroCharaWait, npc,
            fsp::kEctMacroTimeWait, npc, 15,
            fsp::kEctEnd};
    // clang-format on
}

void FMStatePresent::begin() {
    trace("begin");
    FMPlayer* player = fsp::presentPlayer();
    if (player != nullptr)
        static_cast<void>(player->changeMotion(kMotionFWait, 0, 0.3f, true, false));
    FMCharacterCore* core = fsp::characters();
    FMNpc* person = findFriend();
    if (core != nullptr) core->endAllTalks();
    if (person != nullptr && person->chara != nullptr) person->chara->resetLookAt();

    m_giftList.clear();
    if (m_choice != nullptr) {
        m_choice->resetState();
        m_choice->setOptionList(fsp::kYesNo, "Select", true);
        m_choice->setCancelButton(true, "");
        // The choice is prepared here but stays hidden and inactive until enterConfirm turns it
        // on. updateConfirm turns it off again, so the same object serves each confirmation.
        m_choice->setShown(false);
        m_choice->setActive(false);
    }
    collectGifts(m_giftList);

    std::int32_t next = kStepNothing;
    // With nothing to give, the person is not turned and keeps their brain. next already holds
    // kStepNothing from its declaration.
    if (m_giftList.empty()) {
        trace("nothing to give");
        if (player != nullptr)
            static_cast<void>(player->changeMotion(kMotionFWait, 1, 0.25f, true, true));
    } else {
        if (player != nullptr)
            static_cast<void>(player->changeMotion(fsp::kMotionTalk, 1, 0.25f, true, true));
        // The angles are measured once, from where both stand now, and enterSmallTurn uses the
        // stored values later. The pitch is taken from the heights of the two head anchors, so a
        // taller or higher standing player gives a different angle than one at eye level.
        if (person != nullptr && player != nullptr) {
            m_turnYaw = FMStateTalk::yawToward(person->getPosition(), person->getModelVector().y,
                                               player->getPosition());
            m_turnPitch = FMStateTalk::pitchToward(person->getAnchorPosition(fsp::kHeadAnchor).y,
                                                   player->getAnchorPosition(fsp::kHeadAnchor).y);
        }
        // The event brain takes over the old brain's custom word (setBrain carries it).
        if (person != nullptr) static_cast<void>(person->setBrain(kBrainKindEvent, false));
        const bool turnFlag = m_personData != nullptr && m_personData->noLookFlag != 0;
        // The flag forces the small turn however far away the player stands. At twice the limit, a
        // person with the flag turns just as far as the limit, keeping the sign, while one without
        // it takes the large turn with its body rotation. For a yaw within the limit the clamp
        // changes nothing.
        if (std::fabs(m_turnYaw) <= kTurnLimit || turnFlag) {
            m_turnYaw = std::clamp(m_turnYaw, -kTurnLimit, kTurnLimit);
            next = kStepSmallTurn;
        } else {
            next = kStepLargeTurn;
        }
        trace(next == kStepSmallTurn ? "turn small" : "turn large");
    }
    // Comes after the brain switch and the angles, because the turn steps depend on both:
    // enterSmallTurn reads the angles, and updateTurn waits on the person's event queue.
    changeStep(next);
    if (FMAdvertiseCore* advertise = FMAdvertiseCore::instance()) {
        advertise->hidePromptIcon(true);
        advertise->resetGuide();
    }
}

bool FMStatePresent::update(float dt) { return updateWorldAndSteps(*this, m_mode, dt); }

bool FMStatePresent::draw() {
    static_cast<void>(drawSteps(m_mode));
    // Hidden on each draw and not once in begin, so the pointer does not stay up if it is shown
    // again while the state runs.
    if (vantor::UIScreenPointer* pointer = vantor::UIScreenPointer::instance()) pointer->hide();
    return true;
}

void FMStatePresent::drawStep() {
    // The world goes first so that the windows lie over it. During the two turns and the end step
    // the switch falls to its default and the world is all that is drawn here.
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
    switch (step()) {
        case kStepNothing:
        case kStepRefuse:
        case kStepAsk:
        case kStepReaction:
            if (m_talk != nullptr) static_cast<void>(m_talk->draw());
            if (m_balloon != nullptr) static_cast<void>(m_balloon->draw());
            break;
        case kStepPick:
            if (m_info != nullptr) static_cast<void>(m_info->draw());
            if (m_select != nullptr) {
                m_select->drawList();
                m_select->drawOverlays();
            }
            break;
        // The order differs from the pick step: here the list is drawn before the item info, then
        // the question, and the choice last so that it lies on top.
        case kStepConfirm:
            if (m_select != nullptr) {
                m_select->drawList();
                m_select->drawOverlays();
            }
            if (m_info != nullptr) static_cast<void>(m_info->draw());
            if (m_balloon != nullptr) static_cast<void>(m_balloon->draw());
            if (m_choice != nullptr) static_cast<void>(m_choice->draw());
            break;
        default:
            break;
    }
}

// ---- step 0: nothing to give

void FMStatePresent::enterNothing() {
    if (m_talk != nullptr) m_talk->showSystemMessage(kNothingMessage);
}

std::int32_t FMStatePresent::updateNothing(float dt) {
    // Without the window there is no message whose end could be awaited, so the step moves on at
    // once instead of staying here for good.
    if (m_talk == nullptr) {
        changeStep(kStepEnd);
        return 0;
    }
    static_cast<void>(m_talk->updateInput(dt));
    if (m_talk->update(dt)) changeStep(kStepEnd);
    return 0;
}

// ---- steps 1 and 2: the turns

void FMStatePresent::enterSmallTurn() {
    const FMNpc* person = findFriend();
    // The turn needs both sides. Setting finished ends the whole state, and updateTurn checks it
    // first so that no further step is chosen.
    if (person == nullptr || fsp::presentPlayer() == nullptr) {
        finished = true;
        return;
    }
    // A tag of -1 means the record names no talk motion of its own, and the common one is used. A
    // seated person overrides both just below.
    std::int32_t motion = m_personData != nullptr && m_personData->talkMotionTag != -1
                              ? m_personData->talkMotionTag
                              : fsp::kMotionTalk;
    std::int32_t f = 1;
    float pitch = m_turnPitch;
    // The pitch is kept only for a person in the waiting motion. For an angle of 11.4 degrees, a
    // waiting person gets 11, while someone seated or busy with another motion gets 0 and turns by
    // the yaw alone. A seated person also keeps the sitting motion, so that the turn does not make
    // them stand up.
    if (person->motionTag == fsp::kMotionSitDown) {
        motion = fsp::kMotionSitDown;
        f = 0;
        pitch = 0.0f;
    } else if (person->motionTag != kMotionFWait) {
        pitch = 0.0f;
    }
    fieldModeLink().executeCommand(FMStateTalk::smallTurnCommands(
        m_npcId, motion, f, fsp::degreesOf(pitch), fsp::degreesOf(m_turnYaw)));
}

void FMStatePresent::enterLargeTurn() {
    const FMNpc* person = findFriend();
    const FMCharacterCore* core = fsp::characters();
    if (person == nullptr || fsp::presentPlayer() == nullptr || core == nullptr) {
        finished = true;
        return;
    }
    // This turn aims at the player by character id, so the stored yaw and pitch are not used,
    // unlike in the small turn.
    fieldModeLink().executeCommand(largeTurnCommands(m_npcId, core->getPlayerCharaId(),
                                                     person->motionTag == fsp::kMotionSitDown));
}

std::int32_t FMStatePresent::updateTurn(float) {
    if (finished) return 0;
    const FMNpc* person = findFriend();
    if (person == nullptr) {
        finished = true;
        return 0;
    }
    // An empty event queue means the turn commands have been worked off. Whether the friend
    // accepts a gift is decided at this moment, not in begin, and a queue that is empty from the
    // start moves on in the first update.
    if (person->event.queue.isEmpty())
        changeStep(isTooRecent(m_friendIndex) ? kStepRefuse : kStepAsk);
    return 0;
}

// ---- steps 3, 4 and 7: the friend's pages

void FMStatePresent::showFriendPage(std::int32_t message) {
    FMElementCore* elements = FMElementCore::instance();
    std::vector<BalloonMessage> pages;
    // On failure the balloon is left as it was. speechDone then finds it idle and lets the step go
    // on, so a missing page does not block the state.
    if (m_balloon == nullptr || elements == nullptr ||
        !elements->buildSystemMessagePage(m_personData, message, pages))
        return;
    m_balloon->setMessageList(pages);
    m_balloon->showPage(0, true);
    m_balloon->setVoiceBase(0);
    // The last page is given as an index and not as a count: two pages make the range 0 to 1.
    m_balloon->setPageRange(0, static_cast<std::int32_t>(pages.size()) - 1);
}

bool FMStatePresent::speechDone(float dt) {
    if (m_balloon == nullptr) return true;
    static_cast<void>(m_balloon->updateInput());
    static_cast<void>(m_balloon->update(dt));
    // Idle: a page that could not be built leaves nothing to wait for.
    const std::int32_t state = m_balloon->getState();
    // A closing balloon already counts as done, so the next step starts without waiting for it to
    // be fully closed. That is why enterConfirm resets the same balloon before using it again.
    return state == Balloon::STATE_CLOSING || state == Balloon::STATE_IDLE;
}

void FMStatePresent::enterRefuse() {
    trace("refuses");
    // The messages of a kind are numbered by friend: the friend with index 3 speaks message
    // kRefuseMessage + 3. The ask page works the same way, so both blocks must follow the order of
    // the friend indices.
    showFriendPage(kRefuseMessage + m_friendIndex);
}

void FMStatePresent::enterAsk() {
    trace("asks");
    showFriendPage(kAskMessage + m_friendIndex);
}

std::int32_t FMStatePresent::updateAsk(float dt) {
    if (speechDone(dt)) changeStep(kStepPick);
    return 0;
}

std::int32_t FMStatePresent::updateSpeechToEnd(float dt) {
    if (speechDone(dt)) changeStep(kStepEnd);
    return 0;
}

// ---- step 5: the list

void FMStatePresent::enterPick() {
    if (m_select == nullptr) return;
    m_select->setPosition(kListX, kListY);
    // This step is entered again after a "No", so the list is handed over anew from m_giftList,
    // which does not change between the two visits.
    m_select->setItems(m_giftList);
    m_select->setListKind(kListKind);
    m_select->setSelectMode(0, 0);
    m_select->setShown(true, false);
    m_select->drawn = true;
    // The list works with the info window but does not take it over: the destructor of this state
    // deletes both.
    m_select->attachItemInfo(m_info);
    m_select->refresh();
    m_select->likedBy = m_friendIndex;
    m_select->likeMarks = true;
    if (m_info != nullptr) {
        m_info->setPosition(kInfoX, kInfoY);
        m_info->enabled = true;
    }
}

std::int32_t FMStatePresent::updatePick(float dt) {
    if (m_select == nullptr) {
        finished = true;
        return 0;
    }
    static_cast<void>(m_select->updateInput(dt));
    static_cast<void>(m_select->update(dt));
    // Read after the update, so that it is the entry under the cursor in this frame. On an empty
    // list or row this gives a null item, which the code below has to handle.
    vantor::ItemRef* entry = m_select->cursorItem();
    vantor::ItemInstance* item = entry != nullptr ? entry->item : nullptr;
    // The info window follows the cursor only while the list is being browsed. In its other steps
    // the window keeps the item it showed last.
    if (m_info != nullptr && m_select->currentStep() == ItemSelect::STEP_BROWSE) {
        if (item != nullptr) {
            m_info->setMode(1);
            m_info->setItem(item);
            static_cast<void>(m_info->fadeIn());
        } else {
            m_info->setMode(0);
            static_cast<void>(m_info->fadeOut());
        }
    }
    switch (m_select->getResult()) {
        case ItemSelect::RESULT_DECIDED:
            // m_chosen points at the instance itself and not at a copy; enterReaction later finds
            // the entry by this address. Deciding on a row without an item changes nothing and the
            // list stays open.
            m_chosen = item;
            if (m_chosen != nullptr) changeStep(kStepConfirm);
            break;
        // Cancelling ends the state directly, without the end step and without a closing word from
        // the friend. Nothing has been recorded or removed by then.
        case ItemSelect::RESULT_CANCELLED:
            trace("list cancelled");
            finished = true;
            break;
        default:
            break;
    }
    return 0;
}

// ---- step 6: the confirmation

void FMStatePresent::enterConfirm() {
    if (m_balloon != nullptr) {
        // The balloon still holds the friend's page from the ask step, or the question from an
        // earlier confirmation.
        m_balloon->reset();
        BalloonMessage page;
        BalloonMessage::fromSystemMessage(page, kConfirmMessage);
        m_balloon->setMessages(page, true);
        m_balloon->showPage(0, true);
        m_balloon->setInputEnabled(true);
        m_balloon->setPromptIconEnabled(false);
    }
    if (m_choice != nullptr) {
        m_choice->setShown(true);
        m_choice->setActive(true);
        // The cursor starts on "No" each time, so a hasty decide gives nothing away.
        m_choice->setCursor(fsp::kNoRow);
    }
}

std::int32_t FMStatePresent::updateConfirm(float dt) {
    // Without a choice window there is no way to answer, and without an item nothing to give, so
    // both cases go back to the list.
    if (m_choice == nullptr || m_chosen == nullptr) {
        changeStep(kStepPick);
        return 0;
    }
    if (m_balloon != nullptr) static_cast<void>(m_balloon->updateInput());
    static_cast<void>(m_choice->updateInput(dt));
    if (m_balloon != nullptr) static_cast<void>(m_balloon->update(dt));
    static_cast<void>(m_choice->update(dt));
    const std::int32_t result = m_choice->result;
    // Other results mean that the player has not answered yet, and the windows stay up for the
    // next frame.
    if (result != BalloonSelect::RESULT_DECIDED && result != BalloonSelect::RESULT_CANCELLED)
        return 0;
    // Cancel counts as "No" even while the cursor stands on "Yes"; a gift needs a decision on the
    // other row.
    const bool yes =
        result == BalloonSelect::RESULT_DECIDED && m_choice->getCursor() != fsp::kNoRow;
    if (m_balloon != nullptr) m_balloon->startClose();
    m_choice->setShown(false);
    m_choice->setActive(false);
    if (!yes) {
        trace("not given");
        changeStep(kStepPick);
        return 0;
    }
    // Must happen before the reaction step, which removes the entry and clears m_chosen.
    recordPresent(m_chosen->itemId);
    changeStep(kStepReaction);
    return 0;
}

void FMStatePresent::recordPresent(std::int32_t itemId) {
    const std::int32_t f = m_friendIndex;
    setItemPresented(f, itemId, true);
    trace("item bit " + std::to_string(itemId));
    const std::int32_t today = getCalendarDay();
    // The mark has to be read before it is set to 1 at the end, or the oldest date would not be
    // written at all. Since the return present sets the mark back to 0, this date belongs to the
    // first gift after the latest return present, not to the first gift of the whole game.
    if (isFriendGiftPresented(f) == 0) {
        setFriendOldestDate(f, today);
        trace("first date " + std::to_string(today));
    }
    // This day and time are what isTooRecent measures the next visit against, so each further gift
    // starts the waiting time again.
    const TimeOfDay now = getClockTime();
    setFriendLastDate(f, today, now);
    trace("last date " + std::to_string(today) + " " + fsp::clockText(now));
    setFriendGiftPresented(f, 1);
    trace("presented 1");
}

// ---- step 7: the reaction

void FMStatePresent::enterReaction() {
    // The id is read first, because the instance must not be used any more once its entry is
    // removed below. One value, with the equipment bonus included, sets both the points and the
    // grade, so the friend's words match what was added.
    const std::int32_t itemId = m_chosen != nullptr ? m_chosen->itemId : -1;
    const float value = giftValue(m_friendIndex, itemId);
    addFriendshipPoint(m_friendIndex, value, kPointKind);
    const vantor::FriendshipManager rules;
    const std::int32_t grade = rules.gradeOf(value);
    const std::int32_t message = rules.reactionMessage(m_friendIndex, grade);
    trace("points " + fsp::valueText(value) + " to " +
          fsp::valueText(getFriendshipPoint(m_friendIndex)) + " grade " + std::to_string(grade) +
          " message " + std::to_string(message));
    showFriendPage(message);
    // The given stack leaves its box with its entry.
    if (m_select != nullptr && m_chosen != nullptr) {
        // removeEntry wants an index, so the entry is searched by the address of its instance; an
        // item id could match another stack. The loop stops right after the removal, since the
        // entries have changed by then.
        const std::vector<vantor::ItemRef>& entries = m_select->entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].item != m_chosen) continue;
            m_select->removeEntry(static_cast<std::int32_t>(i));
            break;
        }
    }
    m_chosen = nullptr;
}

std::int32_t FMStatePresent::updateEnd(float) {
    finished = true;
    return 0;
}

// ---- the return present
// --------------------------------------------------------------------------

FMStatePresentReturn::FMStatePresentReturn() : FMIState("FMStatePresentReturn") {
    m_mode = vantor::defaultHeapNew<UtilMode<FMStatePresentReturn>>(m_modeHeap, this);
    if (m_mode != nullptr) {
        // As with the present, the order sets the ids: visit 0, present 1, stamp 2. The present
        // can be skipped, but the visit goes on to the stamp either way.
        m_mode->addStep(&FMStatePresentReturn::enterVisit, &FMStatePresentReturn::updateVisit,
                        nullptr);
        m_mode->addStep(&FMStatePresentReturn::enterPresent, &FMStatePresentReturn::updatePresent,
                        nullptr);
        m_mode->addStep(&FMStatePresentReturn::enterStamp, &FMStatePresentReturn::updateStamp,
                        nullptr);
        m_mode->drawHook = &FMStatePresentReturn::drawStep;
    }
    m_talk = vantor::newObject<TalkMessage>();
}

FMStatePresentReturn::~FMStatePresentReturn() {
    if (m_talk != nullptr) m_talk->release();
    vantor::deleteObject(m_talk);
    vantor::defaultHeapDestroy(m_mode, m_modeHeap);
}

void FMStatePresentReturn::trace(const std::string& what) const {
    fieldTrace("field present return " + std::to_string(friendIndex) + " " + what);
}

std::int32_t FMStatePresentReturn::step() const {
    return m_mode != nullptr ? m_mode->currentId : -1;
}

void FMStatePresentReturn::begin() {
    if (FMPlayer* player = fsp::presentPlayer())
        static_cast<void>(player->changeMotion(kMotionFWait, 1, 0.25f, true, true));
    if (m_mode != nullptr) m_mode->changeStep(kStepVisit);
}

bool FMStatePresentReturn::update(float dt) { return updateWorldAndSteps(*this, m_mode, dt); }

bool FMStatePresentReturn::draw() { return drawSteps(m_mode); }

void FMStatePresentReturn::drawStep() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
    // The message window exists from construction but belongs to the present step alone; during
    // the visit and the stamp only the world is drawn here.
    if (step() == kStepPresent && m_talk != nullptr) static_cast<void>(m_talk->draw());
}

// ---- step 0: the visit, an event state above this one

void FMStatePresentReturn::enterVisit() {
    trace("visit");
    // The event gets the friend counted from 1, so friend index 0 is passed as 1.
    if (FMStateCore* states = FMStateCore::instance())
        states->requestEvent(kVisitEvent, 1, friendIndex + 1);
}

std::int32_t FMStatePresentReturn::updateVisit(float) {
    // The answer flag is read only once no event is current any more. A flag other than 0 leads to
    // the present, and 0 goes straight to the stamp, which then hands out nothing.
    if (fieldHasCurrentEventId()) return 0;
    m_mode->changeStep(getEventFlag(kAnswerFlag) != 0 ? kStepPresent : kStepStamp);
    return 0;
}

// ---- step 1: the present

void FMStatePresentReturn::enterPresent() {
    std::vector<vantor::ItemInstance> items;
    if (const FMDataCollect* table = FMDataCollect::instance())
        static_cast<void>(table->rollGatherItems(collectTag, items, 1, false, false));
    // A missing table ends here too, because the list then stays empty. The return also protects
    // the pick below, which needs at least one item.
    if (items.empty()) {
        trace("nothing rolled");
        finished = true;
        return;
    }
    // Three items give an index from 0 to 2. The clamp keeps the index inside the list whatever
    // the random call returns.
    const std::int32_t pick =
        vantor::randomIntRange(0, static_cast<std::int32_t>(items.size()) - 1);
    m_item = items[static_cast<std::size_t>(
        std::clamp(pick, 0, static_cast<std::int32_t>(items.size()) - 1))];
    // The workshop container only; one that is full keeps the friend's mark for another visit.
    m_stored = vantor::itemContainer().add(m_item, 1, true) >= 0;
    trace("item " + std::to_string(m_item.itemId) + (m_stored ? " stored" : " no space"));
    // The page is filled by hand as a plain text without a speaker or a voice. It is shown in both
    // cases: it names the item when it was stored, or tells that there was no space.
    BalloonMessage page;
    page.kind = fsp::kTextPageKind;
    page.windowKind = fsp::kTextPageKind;
    page.characterId = -1;
    page.speakerNameId = 0;
    page.voice = -1;
    page.text = m_stored ? FMStateGimmickCollectItem::obtainedText(m_item.itemId)
                         : std::string(ItemSelect::kNoSpaceText);
    if (m_talk != nullptr) m_talk->show(page);
    // Without space the mark and the achievement are left alone, but the message still runs and
    // the stamp step still follows it.
    if (!m_stored) return;
    // Clearing the mark has two effects on the next gift to this friend: isTooRecent lets it
    // through at once, and recordPresent writes a new oldest date.
    setFriendGiftPresented(friendIndex, 0);
    trace("presented 0");
    AchievementBridge::unlock(kAchievement);
}

std::int32_t FMStatePresentReturn::updatePresent(float dt) {
    if (finished) return 0;
    // The item was already stored or turned away in enterPresent, so skipping the message loses
    // nothing but the text.
    if (m_talk == nullptr) {
        m_mode->changeStep(kStepStamp);
        return 0;
    }
    static_cast<void>(m_talk->updateInput(dt));
    if (m_talk->update(dt)) m_mode->changeStep(kStepStamp);
    return 0;
}

// ---- step 2: the stamp

void FMStatePresentReturn::enterStamp() {
    // Reset whether or not a present was handed over. A flag left standing would be read by
    // updateVisit as a yes on the next visit.
    setEventFlag(kAnswerFlag, 0);
    // The date is stored without a friend index, so it is one value shared by all friends and each
    // stamp overwrites the one before.
    const std::int32_t today = getCalendarDate().day;
    setFriendCurrentDate(today);
    trace("flag " + std::to_string(kAnswerFlag) + " reset, date " + std::to_string(today));
}

std::int32_t FMStatePresentReturn::updateStamp(float) {
    finished = true;
    return 0;
}
