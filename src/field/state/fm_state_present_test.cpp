// The present states over the item selection window's fixture: the request's refusals, the gift
// list, nothing to give, the turn and its command lists, the eight-hour rule, the confirmation,
// what "Yes" records and gives, the values, the like marks, the friend's restore; then the
// return visit: event 916 and its answer, the item into the container, a full container, an
// empty roll.
#include "field/state/fm_state_present.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "data/items/item_box.h"
#include "data/party/friendship.h"
#include "data/tables/system_messages.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_npc.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_collect.h"
#include "field/data/fm_data_npc_xml.h"
#include "field/element/fm_element_core.h"
#include "field/script/fm_brain.h"
#include "field/state/fm_state_core.h"
#include "field/state/fm_state_event.h"
#include "field/state/fm_state_gimmick_test_support.h"
#include "field/world/field_trace.h"
#include "save/achievement/achievement_bridge.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/user_data_friend.h"
#include "save/state/user_data_item.h"
#include "widgets/balloon/balloon.h"
#include "widgets/balloon/talk_message.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/items/item_info.h"
#include "widgets/items/item_select.h"
#include "widgets/items/item_select_test_support.h"

namespace fm_state_present_test {
namespace {

using namespace item_select_test;
using Ids = std::vector<std::int32_t>;
using Lines = std::vector<std::string>;
using Words = std::vector<std::int32_t>;

// The character id is the friend index plus one, so friend 2 is character 3. Commands and pages
// carry the id, while the friend block and the tables use the index.
constexpr std::int32_t kFriendChara = 3;  // friend 2
constexpr std::int32_t kFriend = 2;
constexpr std::int32_t kPlayerChara = 1;
constexpr std::int32_t kIdleMotion = 48;
// The command lists the tests expect all close with this word.
constexpr std::int32_t kEnd = 0x7f000000;
// The day cases go back to kToday - 5, and several expected trace lines spell the day out as 10 or
// 12, so a new value here means changing those strings too.
constexpr std::int32_t kToday = 10;
// One degree in radians, pi / 180.
constexpr float kDegree = 0.017453292f;

// Items besides the fixture's (kind = base kind).
constexpr std::int32_t kMixItem = 50;            // kind 1
constexpr std::int32_t kSupportItem = 51;        // kind 4
constexpr std::int32_t kFieldItem = 52;          // kind 5
constexpr std::int32_t kKindSix = 53;            // kind 6: no value column
constexpr std::int32_t kKindNine = 54;           // kind 9: no value column
constexpr std::int32_t kAccessory = 55;          // kind 12
constexpr std::int32_t kMachine = 56;            // kind 13, listed in the per-item table
// Its kind alone would let it into the gift list; category 29 is what keeps it out.
constexpr std::int32_t kImportantMaterial = 57;  // kind 0, category 29
constexpr std::int32_t kPlainMachine = 58;       // kind 13
constexpr std::int32_t kPlainBook = 59;          // kind 8
constexpr std::int32_t kPlainKey = 60;           // kind 7
constexpr std::int32_t kBonusEffect = 30;        // action 337, value 4
// An effect with another action and a large value: if the action were not compared, a gift value
// of 3 would come out as 53.
constexpr std::int32_t kOtherEffect = 31;        // action 12, value 50
constexpr std::int32_t kBigBonusEffect = 32;     // action 337, value 10
// SetUp leaves one collect row in this group, so a roll on it can give only the salve.
constexpr std::int32_t kReturnGroup = 610;       // collect tag of the return present
// No collect row carries this group, which makes the roll come back empty.
constexpr std::int32_t kEmptyGroup = 611;

// The trace hook is a plain function pointer with no room for a context, so the lines live in a
// static shared by the tests. SetUp empties it for each of them.
Lines& traceLines() {
    static Lines lines;
    return lines;
}
void keepTrace(const std::string& line) {
    // rfind with position 0 is a starts-with test. Other trace lines are dropped here, which lets
    // the tests compare whole lists of lines exactly.
    if (line.rfind("field present", 0) == 0 || line.rfind("field state", 0) == 0)
        traceLines().push_back(line);
}
// The lines of one kind, in order.
Lines linesWith(const std::string& part) {
    // The part may stand anywhere in the line, so "field present" also finds the "field present
    // return" lines. Tests of the return visit pass the longer text.
    Lines kept;
    for (const std::string& line : traceLines())
        if (line.find(part) != std::string::npos) kept.push_back(line);
    return kept;
}

// The event state's begin and end through a link: the event started is kept, and put on the
// runner when asked, so that the runner has a current event.
class EventStartLink : public FMStateEventLink {
public:
    void run(FMEventStep step, const FMStateEvent& state) override {
        // The other steps of the event state leave no mark; only the start is recorded and acted
        // on.
        if (step != FMEventStep::kStartEvent) return;
        // Kept as a pair of event id and parameter, for example {916, 3} for friend 2.
        started.push_back({state.eventId, state.parameter()});
        if (runner == nullptr) return;
        EventStartParam param;
        param.eventIndex = state.eventId;
        // Without an event on the runner the visit would see it as finished at once. With it, the
        // visit stays in its first step until the test calls finishCurrentEvent.
        static_cast<void>(runner->pushEvent(vantor::newObject<Event>(param, runner), 0));
    }
    // Null means record only. SetUp points it at the mode link's runner, the one the tests finish
    // events on.
    EventRunner* runner = nullptr;
    std::vector<Words> started;
};

// Sets up one player and one talkable friend in a character core, a state stack over them, and
// small tables with known values. The mode link only records the friend's commands and does not
// carry them out, so a test that makes several requests has to put the friend's brain back itself.
class PresentTest : public ItemSelectTest {
protected:
    void SetUp() override {
        ItemSelectTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure has to
        // be checked before the rest builds on it.
        if (HasFatalFailure()) return;
        traceLines().clear();
        setFieldTraceHook(&keepTrace);
        setFieldModeLink(&link);
        eventLink.runner = &link.runner;
        setFMStateEventLink(&eventLink);
        AchievementManager& achievements = AchievementManager::instance();
        // The achievement manager is a singleton; its switch is remembered so that TearDown hands
        // it back as it was found.
        wasSuppressed = achievements.suppressed;
        achievements.suppressed = true;
        AchievementBridge::clearUnlockRequests();
        defineMoreItems();
        writeMessages();
        writeFriendship();
        // The friend block is global save data. An empty record means no present given yet, so the
        // eight-hour rule lets a first request through.
        userDataFriend() = FriendRecord{};
        setCalendarDay(kToday);
        setClockTime(12, 0);
        collect.load();
        // Moves all loaded rows to a group that no test asks for, so the row written next is the
        // only one a roll can find. Without this, loaded data could add items to the rolls.
        for (std::int32_t i = 0; i < kGatherEntryCount; ++i) collect.entryForTest(i)->group = 10000;
        *collect.entryForTest(0) = GatherItemEntry{
            kReturnGroup, kHealItem,       -1, 50, 50, 2, 2, 0, 0, 0, 0, 0, 100, -1, -1, -1, -1,
            -1,           {-1, -1, -1, -1}};

        elements = std::make_unique<FMElementCore>();
        player = vantor::newObject<FMPlayer>();
        ASSERT_NE(player, nullptr);
        player->charaId = kPlayerChara;
        // The player needs a brain of its own: the "Yes" test compares this pointer before and
        // after to show that the present leaves the player alone.
        player->adoptBrain(vantor::newObject<FMIBrain>(player));
        elements->characterCore()->player = player;
        // A request for somebody whose record is not talkable is refused, so this has to be set
        // for any state to open.
        record.isTalk = 1;
        // This motion comes back in the third of the friend's restore lists.
        record.waitMotionTag = kIdleMotion;
        record.message.charaTag = kFriendChara;
        record.message.nameTag = 7;
        friendChara = addFriend();
        ASSERT_NE(friendChara, nullptr);
        states = FMStateCore::create();
        ASSERT_NE(states, nullptr);
    }
    void TearDown() override {
        // The stack goes first: a present state still on it looks up the friend and sends restore
        // commands when destroyed, and at this point the characters and the mode link are still
        // there.
        FMStateCore::destroy();
        // The characters go while the heaps they came from are there.
        elements.reset();
        // The value test puts effects on units 0, 2 and 4. Left in place, they would add a bonus
        // to the gift values of later tests.
        for (std::int32_t i = 0; i < 5; ++i) getExploreUnit(i)->clear();
        userDataFriend() = FriendRecord{};
        // The empty-roll test ends with this flag still at 1, and a later visit must not find an
        // old answer.
        setEventFlag(FMStatePresentReturn::kAnswerFlag, 0);
        AchievementBridge::clearUnlockRequests();
        AchievementManager::instance().suppressed = wasSuppressed;
        AchievementManager::instance().clearEvents();
        // The links point at members of this object, so they are taken out before it goes.
        setFMStateEventLink(nullptr);
        setFieldModeLink(nullptr);
        setFieldTraceHook(nullptr);
        vantor::FriendshipData::destroy();
        vantor::SystemMessageTables::destroy();
        ItemSelectTest::TearDown();
    }

    static void defineMoreItems() {
        defineItem(kMixItem, 1, "Potion");
        defineItem(kSupportItem, 4, "Charm");
        defineItem(kFieldItem, 5, "Rope");
        defineItem(kKindSix, 6, "Six");
        defineItem(kKindNine, 9, "Nine");
        defineItem(kAccessory, 12, "Ring");
        defineItem(kMachine, 13, "Machine");
        // Returns the new record, so the category can be set on the spot; the kind stays 0.
        defineItem(kImportantMaterial, 0, "Relic").category_00 = 29;
        defineItem(kPlainMachine, 13, "Gear");
        defineItem(kPlainBook, 8, "Notes");
        defineItem(kPlainKey, 7, "Pass");
        std::vector<vantor::ItemEffectRecord>& effects = vantor::itemData().effects;
        // The table is indexed by effect id, so id 32 needs 33 rows.
        effects.resize(kBigBonusEffect + 1);
        const std::int32_t rows[][3] = {
            {kBonusEffect, 337, 4}, {kOtherEffect, 12, 50}, {kBigBonusEffect, 337, 10}};
        for (const auto& row : rows) {
            vantor::ItemEffectRecord& effect = effects[static_cast<std::size_t>(row[0])];
            effect.actTag = row[1];
            // An equal minimum and maximum leaves nothing to chance: the bonus is exactly the
            // number in the row.
            effect.min_1 = effect.max_1 = row[2];
        }
    }
    // The text carries its own number, so comparing a page's text also tells which message was
    // picked.
    static std::string messageText(std::int32_t index) {
        return "message " + std::to_string(index);
    }
    static void writeMessages() {
        vantor::SystemMessageTables::destroy();
        std::vector<vantor::SystemMessage>& messages =
            vantor::SystemMessageTables::instance()->messages;
        // The index is the message number, so the table must reach past the highest one used, 904.
        messages.resize(1000);
        // For friend 2 the question is 771 + 2 = 773 and the refusal 813 + 2 = 815. 900 to 904 are
        // the reactions to grades 0 to 4.
        for (std::int32_t index :
             {FMStatePresent::kNothingMessage, FMStatePresent::kAskMessage + kFriend,
              FMStatePresent::kRefuseMessage + kFriend, FMStatePresent::kConfirmMessage, 900, 901,
              902, 903, 904})
            messages[static_cast<std::size_t>(index)].text = messageText(index);
    }
    // Friend 2's tables as the readers leave them: no values for kinds 6, 7, 8, 9 and 13.
    static void writeFriendship() {
        vantor::FriendshipData::destroy();
        vantor::FriendshipData& data = vantor::FriendshipData::instance();
        data.friendPointRow(kFriend)->defaultLimit = 100;
        // The row is indexed by base kind. Kinds 4 and 5 are not written either, and the like
        // marks test relies on a kind 4 item being worth 0.
        vantor::FriendPresentBaseRow& base = *data.friendPresentBaseRow(kFriend);
        base[0] = 3.0f;    // material
        base[1] = 6.0f;    // mix
        base[2] = -4.0f;   // attack
        base[3] = 2.0f;    // heal
        base[10] = 12.0f;  // weapon
        base[11] = 0.0f;   // armor
        base[12] = 5.0f;   // accessory
        // An entry here wins over the item's kind: the weapon would be worth 12 by kind but counts
        // as -7. It also gives a value to items whose kind has none, such as the machine with -2.
        auto& exceptions = data.presentExceptionLists[kFriend];
        for (auto [item, value] :
             {std::pair{kBook, 9.0f}, {kMachine, -2.0f}, {kImportantItem, 4.0f}, {kWeapon, -7.0f}})
            exceptions.push_back(vantor::FriendPresentException{item, value, {0, 0}});
        // Grades 0..4: above 10, above 5, above 0, above -5, the rest.
        const float bounds[][2] = {{10, 1000}, {5, 10}, {0, 5}, {-5, 0}, {-1000, -5}};
        // The grade is the index of the range the value falls in. The salve's 2 lies between 0 and
        // 5 and gives grade 2; the attack item's -4 lies between -5 and 0 and gives grade 3.
        for (std::size_t i = 0; i < 5; ++i)
            data.fluctuateRanges[i] = {bounds[i][0], bounds[i][1], {0, 0}};
        // Message 900 + grade, so grade 2 speaks 902. Eleven columns are filled, but only the five
        // grades have a text in writeMessages.
        for (std::size_t g = 0; g < 11; ++g)
            data.messageRows[kFriend][g] = 900 + static_cast<std::int32_t>(g);
    }

    // The friend at the origin facing +z, its brain kept by the test.
    FMNpc* addFriend() {
        auto* person =
            vantor::newObject<FMNpc>(kFriendChara, kMotionFWait, kBrainKindNpc, 0, -1, &record);
        if (person == nullptr) return nullptr;
        // A plain brain in place of whatever the constructor chose, so the tests can tell by its
        // type whether a request has put the event brain in.
        person->adoptBrain(vantor::newObject<FMIBrain>(person));
        person->motionTag = kMotionFWait;
        // From here on the character core holds the friend; friendChara is only a view of it and
        // goes stale when the person is removed.
        elements->characterCore()->addPerson(person);
        return person;
    }
    // The friend back in its own brain, as the restore commands would leave it.
    void resetFriendBrain() {
        // Needed between two requests in one test: the restore lists are only recorded, so after
        // the state has gone the friend still has the event brain.
        friendChara->adoptBrain(vantor::newObject<FMIBrain>(friendChara));
        friendChara->brainKind = kBrainKindNpc;
    }
    // The player at the angle (degrees) from the friend's facing, 100 units away, at height y.
    void placePlayer(float degrees, float y = 0.0f) {
        const float a = degrees * kDegree;
        // The friend looks along +z, so the sine goes to x and the cosine to z: 30 degrees puts
        // the player at (50, y, 86.6). The level distance stays 100 whatever y is, so y = -30
        // gives a pitch of atan(0.3).
        player->setPosition({100.0f * std::sin(a), y, 100.0f * std::cos(a), 0.0f});
    }
    static void stockContainer(const Ids& ids) {
        // Each id is added as a stack of one; a negative result means the container did not take
        // it. The ASSERT leaves only this helper, not the test that called it.
        for (std::int32_t id : ids)
            ASSERT_GE(vantor::itemContainer().add(stack(id, 1), 1, false), 0);
    }
    static Ids containerIds() {
        std::vector<vantor::ItemRef> refs;
        vantor::itemContainer().collectAll(refs);
        Ids ids;
        for (const vantor::ItemRef& ref : refs) ids.push_back(ref.item->itemId);
        return ids;
    }

    // Null when the stack is empty or another state is on top. The run helpers use this to notice
    // that the present has ended, so the pointer is fetched again after frames that may end it.
    FMStatePresent* present() const { return dynamic_cast<FMStatePresent*>(states->top()); }
    FMStatePresent* request() {
        states->requestPresent(kFriendChara);
        return present();
    }
    // One frame of the stack; pressed: a logical button newly down.
    void frame(int pressed = -1) {
        // The pad is given either a press or a plain poll, so a button is newly down for one frame
        // only and a page cannot be skipped by a key still held.
        if (pressed >= 0) {
            pad->press(static_cast<std::uint32_t>(pressed));
        } else {
            pad->poll();
        }
        // The three passes all run, so the tests also go through the states' drawing in each step.
        states->input(kFrame);
        states->update(kFrame);
        states->draw();
    }
    // A frame with the hat pushed (degrees x 100), centred again for the next poll.
    void hatFrame(std::uint32_t direction) {
        // The angle counts from up, so 0 pushes the hat up and moves a cursor to the entry above.
        dinput::Hardware::setHat(pad->pad, direction);
        frame();
        // 0xFFFFFFFF is DirectInput's value for a centred hat. Without it the next frame would
        // still find the direction held.
        dinput::Hardware::setHat(pad->pad, 0xFFFFFFFFu);
    }
    // Whether the present's talk message or friend's page waits for decide.
    static bool pageWaits(FMStatePresent& s) {
        const std::int32_t step = s.step();
        // With nothing to give, the talk message has the page rather than the friend's balloon,
        // and it may not have made its balloon yet.
        if (step == FMStatePresent::kStepNothing)
            return s.talk()->getBalloon() != nullptr &&
                   s.talk()->getBalloon()->isWaitingForButton();
        // The confirmation shows a page too but is left out on purpose: decide would answer its
        // choice there, and the cursor starts on "No".
        const bool friendPage = step == FMStatePresent::kStepRefuse ||
                                step == FMStatePresent::kStepAsk ||
                                step == FMStatePresent::kStepReaction;
        return friendPage && s.balloon()->isWaitingForButton();
    }
    // Frames (bounded) until the present's step has run, pressing decide on its pages; false
    // when the state went first.
    bool runTo(std::int32_t step) {
        // The bound turns a state that hangs into a failed test instead of an endless loop.
        for (int i = 0; i < 600; ++i) {
            FMStatePresent* s = present();
            if (s == nullptr) return false;
            // Checked before the frame, so a step that has already run costs no further frame and
            // gets no extra button press.
            if (s->step() == step) return true;
            frame(pageWaits(*s) ? static_cast<int>(scripted_pad::kConfirm) : -1);
        }
        return false;
    }
    // Frames (bounded) until the stack is empty, pressing decide on the pages.
    bool runToEnd() {
        // The depth is checked rather than the present itself, so a state that opened another one
        // still counts as running.
        for (int i = 0; i < 600 && states->depth() > 0; ++i) {
            FMStatePresent* s = present();
            frame(s != nullptr && pageWaits(*s) ? static_cast<int>(scripted_pad::kConfirm) : -1);
        }
        return states->depth() == 0;
    }
    // From the request to the list: the turn, the friend's question answered.
    FMStatePresent* openList() {
        FMStatePresent* s = request();
        if (s == nullptr || !runTo(FMStatePresent::kStepPick)) return nullptr;
        // The list gets a few frames without buttons before the tests send it input.
        for (int i = 0; i < 3; ++i) frame();
        // Fetched again rather than returning s, since those frames could have ended the state;
        // the caller then gets null.
        return present();
    }
    // The entry under the list's cursor decided; the confirmation open and its list active.
    bool decideInList(FMStatePresent& s) {
        // This press must land on the list's cursor, so the wanted item has to be under it
        // already. The list's first tab holds kinds 2 to 5.
        frame(static_cast<int>(scripted_pad::kConfirm));
        if (s.pendingStep() != FMStatePresent::kStepConfirm) return false;
        // The choice takes no answer while it opens, so frames without buttons pass until it is
        // active, 240 at most.
        for (int i = 0; i < 240 && s.choice()->getState() != BalloonSelect::STATE_ACTIVE; ++i)
            frame();
        // Tested again because the loop also stops when its frames run out.
        return s.step() == FMStatePresent::kStepConfirm &&
               s.choice()->getState() == BalloonSelect::STATE_ACTIVE;
    }
    // "Yes": the cursor up from "No", then decide.
    void answerYes(FMStatePresent& s) {
        hatFrame(0);
        // Makes sure the cursor has moved from 1 to 0 before deciding; otherwise the press would
        // answer "No". A failure returns only from this helper.
        ASSERT_EQ(s.choice()->getCursor(), 0);
        frame(static_cast<int>(scripted_pad::kConfirm));
    }
    // The five lists of the friend's restore.
    static std::vector<Words> restoreLists() {
        // The lists reach the mode link one by one, so a restore adds five entries to
        // link.executed. The order counts, since the tests compare the whole vector.
        return {{0x73000035, kFriendChara, 0, 0, 0, 40, 1, kEnd},
                {0x73000037, kFriendChara, kEnd},
                {0x7300000b, kFriendChara, kIdleMotion, 0, 0, 30, kEnd},
                {0x73000003, kFriendChara, 30, kEnd},
                {0x71000009, kFriendChara, 5, kEnd}};
    }

    fm_state_gimmick_test_support::RecordingModeLink link;
    EventStartLink eventLink;
    std::unique_ptr<FMElementCore> elements;
    FMDataCollect collect;
    // The friend holds a pointer to this record, so a test changes what the friend's data says by
    // writing here, even after the friend was made.
    FieldNpcData record;
    FMPlayer* player = nullptr;    // the character core's
    FMNpc* friendChara = nullptr;  // the character core's
    // The singleton stack, created last in SetUp and destroyed first in TearDown; not owned
    // through this pointer.
    FMStateCore* states = nullptr;
    bool wasSuppressed = false;
};

// ---- the request and the list ------------------------------------------------------------------

TEST_F(PresentTest, TheRequestRefusesWhoCannotTakeAPresent) {
    stockContainer({kMaterialA});
    struct Case {
        const char* what;
        // Each case spoils one condition and mends it afterwards, so the next refusal has a single
        // cause and the last request finds a friend that can take a present.
        void (*spoil)(FMNpc&, FieldNpcData&);
        void (*mend)(FMNpc&, FieldNpcData&);
    };
    const Case cases[] = {
        {"not talkable", [](FMNpc&, FieldNpcData& r) { r.isTalk = 0; },
         [](FMNpc&, FieldNpcData& r) { r.isTalk = 1; }},
        {"no friendship word", [](FMNpc& p, FieldNpcData&) { p.friendIndex = -1; },
         [](FMNpc& p, FieldNpcData&) { p.friendIndex = kFriend; }},
        {"no data record", [](FMNpc& p, FieldNpcData&) { p.placement = nullptr; },
         [](FMNpc& p, FieldNpcData& r) { p.placement = &r; }},
    };
    // Character 4 is not in the core, so the lookup itself fails.
    states->requestPresent(kFriendChara + 1);
    EXPECT_EQ(states->depth(), 0u) << "no such character";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil(*friendChara, record);
        states->requestPresent(kFriendChara);
        EXPECT_EQ(states->depth(), 0u);
        c.mend(*friendChara, record);
    }
    EXPECT_EQ(dynamic_cast<FMBrainEvent*>(friendChara->brain), nullptr) << "nobody turned";
    FMStatePresent* s = request();
    ASSERT_NE(s, nullptr);
    // Refused requests are counted as well: one for the unknown character, three for the cases and
    // the one that opened the state.
    EXPECT_EQ(states->requestCount("requestPresent"), 5);
    EXPECT_EQ(s->npcId(), kFriendChara);
    EXPECT_EQ(s->friendIndex(), kFriend);
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeNormal);
    EXPECT_EQ(traceLines().back(), "field state push FMStatePresent 0");
}

TEST_F(PresentTest, TheGiftListIsTheContainersGiftKindsWithoutImportantOnesNeverTheBaskets) {
    // Stocked out of kind order, so a list that merely followed the slots would fail. Of the 14
    // items the book, the machine, the important item and the category 29 material drop out,
    // leaving 10.
    stockContainer({kWeapon, kBook, kMaterialA, kMachine, kKindNine, kImportantItem, kMixItem,
                    kAttackItem, kImportantMaterial, kKindSix, kHealItem, kAccessory, kMaterialB,
                    kArmor});
    // These would all qualify by kind and category; only being in the basket keeps them out.
    ASSERT_TRUE(fillBasket({{kMaterialC, 1}, {kMixItem, 1}, {kWeapon, 1}}));
    FMStatePresent* s = request();
    ASSERT_NE(s, nullptr);
    Ids listed;
    for (const vantor::ItemRef& entry : s->giftList()) {
        listed.push_back(entry.item->itemId);
        EXPECT_EQ(entry.boxKind, 1) << "the container's own slots: " << entry.item->itemId;
    }
    // Kind by kind: 0, 1, 2, 3, 6, 9, 10, 11, 12.
    EXPECT_EQ(listed, (Ids{kMaterialA, kMaterialB, kMixItem, kAttackItem, kHealItem, kKindSix,
                           kKindNine, kWeapon, kArmor, kAccessory}));
}

TEST_F(PresentTest, NothingToGiveShowsMessage700AndEndsWithoutATurn) {
    stockContainer({kBook, kImportantItem, kMachine});
    // A material that could be given, but in the basket, so the state must still find nothing.
    ASSERT_TRUE(fillBasket({{kMaterialA, 1}}));
    // At 90 degrees a present with something to give would need the large turn, so an empty
    // command record shows that the turn was really skipped.
    placePlayer(90.0f);
    FMStatePresent* s = request();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->giftList().empty());
    // begin has already chosen the step when the request returns, before a frame has run.
    EXPECT_EQ(s->pendingStep(), FMStatePresent::kStepNothing);
    // The player is not put into the talk motion either; with something to give it would have
    // motion 52 by now.
    EXPECT_EQ(player->motionTag, kMotionFWait);
    frame();
    EXPECT_EQ(s->talk()->messageNumber(), FMStatePresent::kNothingMessage);
    ASSERT_EQ(s->talk()->balloon().pages().size(), 1u);
    EXPECT_EQ(s->talk()->balloon().pages()[0].text, messageText(700));
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(link.executed.empty()) << "no turn and nothing to restore";
    EXPECT_NE(dynamic_cast<FMIBrain*>(friendChara->brain), nullptr);
    EXPECT_EQ(dynamic_cast<FMBrainEvent*>(friendChara->brain), nullptr) << "the brain stays";
    EXPECT_EQ(linesWith("field present"),
              (Lines{"field present 2 begin", "field present 2 nothing to give"}));
}

// ---- the turn ----------------------------------------------------------------------------------

TEST_F(PresentTest, TheTurnIsSmallUpTo35DegreesOrWithTheTurnFlagAndSeatedFriendsStayLevel) {
    struct Case {
        const char* what;
        float degrees;
        bool turnFlag;
        std::int32_t motion;      // the friend's current motion
        std::int32_t talkMotion;  // the record's (-1 none)
        bool small;
        float yaw;       // radians after the limit
        Words expected;  // with the pitch and yaw words left 0 for the small turn
    };
    const float limit = FMStatePresent::kTurnLimit;
    const Words smallList = {0x7300000b,
                             kFriendChara,
                             52,
                             1,
                             1,
                             30,
                             0x73000035,
                             kFriendChara,
                             0,
                             0,
                             0,
                             40,
                             1,
                             0x73000037,
                             kFriendChara,
                             0x70000003,
                             kFriendChara,
                             kEnd};
    // Fills in what varies: the motion at index 2 and the flag f at 3 and 4. f is 1 except for a
    // friend seated in motion 51, where it is 0.
    auto small = [&](std::int32_t motion, std::int32_t f) {
        Words words = smallList;
        words[2] = motion;
        words[3] = words[4] = f;
        return words;
    };
    // This list carries no angles: it names the player's character instead, so nothing has to be
    // filled in after the request.
    auto large = [](std::int32_t motion, std::int32_t f) {
        return Words{0x73000005,
                     kFriendChara,
                     52,
                     0,
                     30,
                     0x7300001b,
                     kFriendChara,
                     3,
                     kPlayerChara,
                     1,
                     0,
                     0,
                     0,
                     30,
                     1,
                     0x7300000b,
                     kFriendChara,
                     motion,
                     f,
                     f,
                     20,
                     0x73000003,
                     kFriendChara,
                     15,
                     0x70000003,
                     kFriendChara,
                     0x70000001,
                     kFriendChara,
                     15,
                     kEnd};
    };
    // The small turn holds up to 35 degrees, and the record's flag forces it beyond that: 40
    // degrees is 0.698 radians, cut to 0.6109, with the sign kept. The motion is the record's talk
    // motion, or 52 when that is -1. A friend in motion 51 keeps 51 even though the record says
    // 66.
    const Case cases[] = {
        {"30 degrees", 30.0f, false, kMotionFWait, -1, true, 30.0f * kDegree, small(52, 1)},
        {"-30 degrees", -30.0f, false, kMotionFWait, -1, true, -30.0f * kDegree, small(52, 1)},
        {"the record's talk motion", 20.0f, false, kMotionFWait, 66, true, 20.0f * kDegree,
         small(66, 1)},
        {"40 degrees", 40.0f, false, kMotionFWait, -1, false, 40.0f * kDegree, large(52, 1)},
        {"40 degrees with the turn flag", 40.0f, true, kMotionFWait, -1, true, limit, small(52, 1)},
        {"-40 degrees with the turn flag", -40.0f, true, kMotionFWait, -1, true, -limit,
         small(52, 1)},
        {"seated, small", 30.0f, false, 51, 66, true, 30.0f * kDegree, small(51, 0)},
        {"seated, large", 60.0f, false, 51, -1, false, 60.0f * kDegree, large(51, 0)},
        {"another motion looks level", 30.0f, false, 49, -1, true, 30.0f * kDegree, small(52, 1)},
    };
    stockContainer({kMaterialA});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts the count anew, so the checks below see one list for the turn and then five for
        // the restore.
        link.executed.clear();
        record.noLookFlag = c.turnFlag ? 1 : 0;
        record.talkMotionTag = c.talkMotion;
        friendChara->motionTag = c.motion;
        // The player's head 30 below the friend's: a pitch only a standing friend uses.
        placePlayer(c.degrees, -30.0f);
        FMStatePresent* s = request();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->pendingStep(),
                  c.small ? FMStatePresent::kStepSmallTurn : FMStatePresent::kStepLargeTurn);
        EXPECT_NEAR(s->turnYaw(), c.yaw, 1e-4f);
        // The pitch is worked out for seated friends and large turns as well; it is only the
        // command words that leave it out.
        EXPECT_NEAR(s->turnPitch(), std::atan(30.0f / 100.0f), 1e-4f);
        EXPECT_NE(dynamic_cast<FMBrainEvent*>(friendChara->brain), nullptr) << "the event brain";
        EXPECT_EQ(player->motionTag, 52) << "the player talks";
        frame();
        ASSERT_EQ(link.executed.size(), 1u);
        Words expected = c.expected;
        if (c.small) {
            // Any motion other than the standing wait gets pitch 0, so motion 49 is level although
            // it uses the standing list.
            const bool level = c.motion != kMotionFWait;
            // Radians to whole degrees, cut toward zero: atan(0.3) is 16.7 degrees and gives 16.
            expected[8] = level ? 0 : static_cast<std::int32_t>(s->turnPitch() * 57.29578f);
            expected[9] = static_cast<std::int32_t>(s->turnYaw() * 57.29578f);
            // The cut can turn 29.99 into 29, so the word is built from the state's own yaw and
            // compared with the wanted angle to within one degree.
            EXPECT_NEAR(expected[9], c.yaw * 57.29578f, 1.0f) << "degrees";
            if (!level) {
                EXPECT_EQ(expected[8], 16);
            }
        }
        EXPECT_EQ(link.executed[0], expected);
        EXPECT_EQ(s->pendingStep(), FMStatePresent::kStepAsk) << "the queue was empty";
        // Removing the state destroys it, and the destructor sends the five restore lists after
        // the one turn list, six in all.
        states->popTop();
        EXPECT_EQ(link.executed.size(), 6u) << "the restore follows";
        resetFriendBrain();
    }
}

TEST_F(PresentTest, AMissingPlayerOrFriendAtATurnEndsTheState) {
    stockContainer({kMaterialA});
    // The case without a friend has to come last, as the friend is removed for good and no further
    // request could find it.
    for (const bool withoutPlayer : {true, false}) {
        SCOPED_TRACE(withoutPlayer ? "no player" : "no friend");
        link.executed.clear();
        // 10 degrees leads to the small turn and 80 to the large one, so both turns are tried with
        // somebody missing.
        placePlayer(withoutPlayer ? 10.0f : 80.0f);
        ASSERT_NE(request(), nullptr);
        if (withoutPlayer) {
            // Taken out only after the request, which needs both characters. The member still
            // holds the player, and it goes back into the core below so that the core disposes of
            // it.
            elements->characterCore()->player = nullptr;
        } else {
            ASSERT_TRUE(elements->characterCore()->removePerson(kFriendChara));
        }
        frame();
        EXPECT_EQ(states->depth(), 0u);
        // No turn; a friend in the event brain is still given back its own.
        EXPECT_EQ(link.executed, withoutPlayer ? restoreLists() : std::vector<Words>{});
        if (withoutPlayer) {
            elements->characterCore()->player = player;
            resetFriendBrain();
        } else {
            // The person has left the core, so the old pointer must not be used again.
            friendChara = nullptr;
        }
    }
}

// ---- the eight-hour rule -----------------------------------------------------------------------

TEST_F(PresentTest, ARecentPresentIsRefusedByTheDayAndClockRule) {
    struct Case {
        const char* what;
        bool presented;
        std::int32_t lastDay, lastHour, lastMinute;
        std::int32_t hour, minute;
        bool refused;
    };
    // The difference is taken on the clock alone and wraps at midnight: 20:00 to 04:00 is 480
    // minutes and still refused, 04:01 is 481 and allowed. Whole days do not count, so yesterday
    // 09:00 to 10:00 is one hour and refused, while 10:30 to 10:00 is 1410 minutes and allowed.
    // From two days ago on, the clock no longer matters.
    const Case cases[] = {
        {"yesterday 20:00 at 03:00", true, kToday - 1, 20, 0, 3, 0, true},
        {"yesterday 20:00 at 04:01", true, kToday - 1, 20, 0, 4, 1, false},
        {"yesterday 20:00 at 04:00", true, kToday - 1, 20, 0, 4, 0, true},
        {"today 09:00 at 17:01", true, kToday, 9, 0, 17, 1, false},
        {"today 09:00 at 16:59", true, kToday, 9, 0, 16, 59, true},
        {"yesterday 09:00 at 10:00", true, kToday - 1, 9, 0, 10, 0, true},
        {"two days ago 12:00 at 12:00", true, kToday - 2, 12, 0, 12, 0, false},
        {"five days ago 11:59 at 12:00", true, kToday - 5, 11, 59, 12, 0, false},
        {"never presented, today 11:00", false, kToday, 11, 0, 12, 0, false},
        // The minute borrow within one hour is nearly a day, not a negative time.
        {"yesterday 10:30 at 10:00", true, kToday - 1, 10, 30, 10, 0, false},
        {"yesterday 10:30 at 10:31", true, kToday - 1, 10, 30, 10, 31, true},
    };
    stockContainer({kMaterialA});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setFriendGiftPresented(kFriend, c.presented ? 1 : 0);
        setFriendLastDate(kFriend, c.lastDay, TimeOfDay{c.lastHour, c.lastMinute});
        setClockTime(c.hour, c.minute);
        // The rule is asked directly first, then through the state, so a failure shows whether the
        // rule or the step after the turn is wrong.
        EXPECT_EQ(FMStatePresent::isTooRecent(kFriend), c.refused);
        FMStatePresent* s = request();
        ASSERT_NE(s, nullptr);
        // This frame runs the turn. No commands are left waiting, so the turn ends at once and the
        // rule picks the next step; the frame after it opens the page.
        frame();
        ASSERT_EQ(s->pendingStep(),
                  c.refused ? FMStatePresent::kStepRefuse : FMStatePresent::kStepAsk);
        frame();
        ASSERT_EQ(s->balloon()->pages().size(), 1u);
        EXPECT_EQ(s->balloon()->pages()[0].text,
                  messageText(c.refused ? 813 + kFriend : 771 + kFriend));
        EXPECT_EQ(s->balloon()->pages()[0].characterId, kFriendChara) << "the friend speaks";
        if (c.refused) {
            ASSERT_TRUE(runToEnd());
            EXPECT_EQ(containerIds(), Ids{kMaterialA});
        } else {
            // An allowed present is dropped at its question, so the material stays in the
            // container for the following cases.
            states->popTop();
        }
        resetFriendBrain();
    }
}

// ---- the list and the confirmation -------------------------------------------------------------

TEST_F(PresentTest, TheConfirmationStartsOnNoAndNoOrCancelGoBackToTheListWhoseCancelEnds) {
    stockContainer({kHealItem});
    FMStatePresent* s = openList();
    ASSERT_NE(s, nullptr);
    ItemSelect& list = *s->select();
    EXPECT_EQ(list.entries().size(), 1u);
    EXPECT_EQ(list.listKind(), FMStatePresent::kListKind);
    EXPECT_EQ(list.selectMode(), 0);
    EXPECT_EQ(list.itemInfo(), s->info());
    EXPECT_EQ(list.x(), 50);
    EXPECT_EQ(list.y(), 200);
    EXPECT_EQ(s->info()->x(), 480);
    EXPECT_EQ(s->info()->y(), 70);
    EXPECT_EQ(s->info()->item().itemId, kHealItem) << "the detail follows the cursor";
    // -1 stands for leaving the cursor on "No" and pressing decide; the other value is the cancel
    // button itself.
    for (const int answer : {-1, static_cast<int>(scripted_pad::kCancel)}) {
        SCOPED_TRACE(answer < 0 ? "No" : "cancel");
        ASSERT_TRUE(decideInList(*s));
        ASSERT_NE(s->chosenItem(), nullptr);
        EXPECT_EQ(s->chosenItem()->itemId, kHealItem);
        EXPECT_EQ(s->choice()->getCursor(), 1) << "on \"No\"";
        EXPECT_TRUE(s->choice()->isShown());
        ASSERT_EQ(s->balloon()->pages().size(), 1u);
        EXPECT_EQ(s->balloon()->pages()[0].text, messageText(542));
        frame(answer < 0 ? static_cast<int>(scripted_pad::kConfirm) : answer);
        EXPECT_EQ(s->pendingStep(), FMStatePresent::kStepPick);
        EXPECT_FALSE(s->choice()->isShown());
        EXPECT_FALSE(isItemPresented(kFriend, kHealItem));
        EXPECT_EQ(isFriendGiftPresented(kFriend), 0);
        // The list is open again and gets its frames without buttons before the next press.
        for (int i = 0; i < 3; ++i) frame();
    }
    // Drops the turn's list, so that what follows can be compared with the restore alone.
    link.executed.clear();
    frame(static_cast<int>(scripted_pad::kCancel));
    // The state is destroyed by now, so neither s nor list may be touched from here on.
    EXPECT_EQ(states->depth(), 0u) << "cancelling the list ends";
    EXPECT_EQ(containerIds(), Ids{kHealItem});
    EXPECT_EQ(link.executed, restoreLists());
    EXPECT_EQ(getFriendshipPoint(kFriend), 0.0f);
}

TEST_F(PresentTest, YesRecordsInOrderRaisesTheFriendshipShowsTheReactionAndGivesTheItem) {
    // The list's first tab holds kinds 2 to 5: the salve is under the cursor.
    stockContainer({kBook, kHealItem, kMaterialA});
    // The same item also lies in the basket, to show that the one given is taken from the
    // container's slot and not found by its id.
    ASSERT_TRUE(fillBasket({{kHealItem, 1}}));
    FMIBrain* playerBrain = player->brain;
    const std::int32_t playerBrainKind = player->brainKind;
    setClockTime(9, 5);
    FMStatePresent* s = openList();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(decideInList(*s));
    // Cleared just before the answer, so the comparison below covers the whole record and its
    // order.
    traceLines().clear();
    answerYes(*s);
    // What is checked up to the next frame was written by the answer itself. The points, the
    // message and the item's removal are looked at after the reaction's first frame.
    EXPECT_EQ(s->pendingStep(), FMStatePresent::kStepReaction);
    EXPECT_TRUE(isItemPresented(kFriend, kHealItem));
    EXPECT_EQ(friendOldestDate(kFriend).day, kToday);
    GameDate date;
    TimeOfDay time;
    getFriendLastDate(kFriend, date, time);
    EXPECT_EQ(date.day, kToday);
    EXPECT_EQ(time.hour, 9);
    EXPECT_EQ(time.minute, 5);
    EXPECT_EQ(isFriendGiftPresented(kFriend), 1);
    frame();
    // Heal: 2 points, grade 2, message 902.
    EXPECT_EQ(traceLines(),
              (Lines{"field present 2 item bit 21", "field present 2 first date 10",
                     "field present 2 last date 10 09:05", "field present 2 presented 1",
                     "field present 2 points 2 to 2 grade 2 message 902"}));
    EXPECT_FLOAT_EQ(getFriendshipPoint(kFriend), 2.0f);
    // Points are also kept by kind of source, and presents go into column 3, so the sum and that
    // column agree here.
    EXPECT_FLOAT_EQ(userDataFriend().points[kFriend][3], 2.0f) << "kind 3";
    ASSERT_EQ(s->balloon()->pages().size(), 1u);
    EXPECT_EQ(s->balloon()->pages()[0].text, messageText(902));
    EXPECT_EQ(containerIds(), (Ids{kBook, kMaterialA})) << "the salve left the container";
    EXPECT_EQ(vantor::itemBasket().usedCount(), 1) << "the basket's stays";
    // The book was never listed, so taking the salve from a list of two leaves the material.
    ASSERT_EQ(s->select()->entries().size(), 1u) << "the given entry left the list";
    EXPECT_EQ(s->select()->entries()[0].item->itemId, kMaterialA);
    link.executed.clear();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(link.executed, restoreLists());
    EXPECT_EQ(player->brain, playerBrain) << "the player is left alone";
    EXPECT_EQ(player->brainKind, playerBrainKind);

    // Two days later a second present: the first date stays.
    resetFriendBrain();
    // Two days on, the day test alone lets the present through, whatever the clock says.
    setCalendarDay(kToday + 2);
    setClockTime(15, 30);
    stockContainer({kAttackItem});
    s = openList();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(decideInList(*s));
    traceLines().clear();
    answerYes(*s);
    frame();
    // There is no "first date" line this time, as that date is written once. 2 - 4 would be -2,
    // but the total stops at 0.
    EXPECT_EQ(traceLines(),
              (Lines{"field present 2 item bit 20", "field present 2 last date 12 15:30",
                     "field present 2 presented 1",
                     "field present 2 points -4 to 0 grade 3 message 903"}));
    EXPECT_EQ(friendOldestDate(kFriend).day, kToday);
    EXPECT_FLOAT_EQ(getFriendshipPoint(kFriend), 0.0f) << "a negative value lowers";
    EXPECT_TRUE(isItemPresented(kFriend, kHealItem));
    EXPECT_TRUE(isItemPresented(kFriend, kAttackItem));
    EXPECT_EQ(containerIds(), (Ids{kBook, kMaterialA}));
}

// ---- values and marks --------------------------------------------------------------------------

TEST_F(PresentTest, TheValueIsThePerItemEntryElseTheKindAndTheExploreBonusAddsOnlyToGain) {
    struct Case {
        std::int32_t item;
        float plain;
        float withBonus;  // the first explore unit of action 337 adds 4
    };
    // withBonus differs from plain only where the value is above zero: 3 becomes 7, while 0, -4
    // and -7 stay as they are, so the bonus neither softens a disliked item nor makes an
    // indifferent one liked.
    const Case cases[] = {
        {kMaterialA, 3.0f, 7.0f},    {kMixItem, 6.0f, 10.0f},      {kAttackItem, -4.0f, -4.0f},
        {kArmor, 0.0f, 0.0f},        {kWeapon, -7.0f, -7.0f},      {kBook, 9.0f, 13.0f},
        {kMachine, -2.0f, -2.0f},    {kImportantItem, 4.0f, 8.0f}, {kPlainBook, 0.0f, 0.0f},
        {kPlainMachine, 0.0f, 0.0f}, {kPlainKey, 0.0f, 0.0f},      {kKindSix, 0.0f, 0.0f},
        {kKindNine, 0.0f, 0.0f},     {kAccessory, 5.0f, 9.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(FMStatePresent::giftValue(kFriend, c.item), c.plain) << c.item;
    // Unit 0 without the action, units 2 and 4 with it: the first of them counts.
    const std::int32_t units[][2] = {{0, kOtherEffect}, {2, kBonusEffect}, {4, kBigBonusEffect}};
    for (const auto& unit : units) {
        vantor::ItemInstance& held = *getExploreUnit(unit[0]);
        held = instance(kArmor);
        // The effect is what counts here; the armor is just an item to carry it.
        held.effects[0] = static_cast<std::int16_t>(unit[1]);
    }
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(FMStatePresent::giftValue(kFriend, c.item), c.withBonus) << c.item;
}

TEST_F(PresentTest, TheListsLikeMarksFollowTheSignOfTheValueOfPresentedItems) {
    stockContainer({kAttackItem, kHealItem, kSupportItem, kFieldItem});
    // A mark shows only for items the friend has had before, so the fourth item is left out to
    // check that it has none.
    for (std::int32_t item : {kAttackItem, kHealItem, kSupportItem})
        setItemPresented(kFriend, item, true);
    FMStatePresent* s = openList();
    ASSERT_NE(s, nullptr);
    ItemSelect& list = *s->select();
    EXPECT_TRUE(list.likeMarks);
    EXPECT_EQ(list.likedBy, kFriend);
    vantor::UINode* sheet = list.layout()->getRoot()->findNode("sheet");
    ASSERT_NE(sheet, nullptr);
    std::int32_t checked = 0;
    for (std::int32_t c = 0; c < 4; ++c) {
        // The sheet's cells follow the display order, which need not be the order of entries(), so
        // each cell is mapped to its entry first.
        const std::int32_t index = list.entryAtPosition(c);
        ASSERT_GE(index, 0);
        const std::int32_t item = list.entries()[static_cast<std::size_t>(index)].item->itemId;
        SCOPED_TRACE(item);
        vantor::UINode* like = sheet->getChildAt(c)->findNode("like");
        ASSERT_NE(like, nullptr);
        if (item == kFieldItem) {
            EXPECT_FALSE(like->isVisible()) << "never given";
            continue;
        }
        ASSERT_TRUE(like->isVisible());
        // 0 pleases, 1 neither, 2 displeases.
        const std::int32_t expected = item == kHealItem ? 0 : item == kSupportItem ? 1 : 2;
        EXPECT_EQ(like->asImage()->getImageNo(), expected);
        ++checked;
    }
    // Makes sure that all three presented items were met and not skipped by the loop.
    EXPECT_EQ(checked, 3);
}

// ---- the return present ------------------------------------------------------------------------

class PresentReturnTest : public PresentTest {
protected:
    FMStatePresentReturn* requestReturn(std::int32_t tag) {
        states->requestPresentReturn(tag, kFriend);
        return dynamic_cast<FMStatePresentReturn*>(states->top());
    }
    // Counted from the top of the stack: while the visit's event runs, the event state comes first
    // and the return state, type 0, lies under it.
    std::vector<std::int32_t> stackTypes() const {
        std::vector<std::int32_t> types;
        for (std::size_t i = 0; i < states->depth(); ++i) types.push_back(states->at(i)->type());
        return types;
    }
    // The visit's event runs, answers in flag 10 and ends: the field mode pops its state.
    void runVisit(FMStatePresentReturn& s, std::int32_t answer) {
        // The first frame enters the visit step, which asks for the event and so puts the event
        // state on top.
        frame();
        ASSERT_EQ(stackTypes(), (std::vector<std::int32_t>{FMStateCore::kTypeEvent, 0}));
        ASSERT_EQ(eventLink.started, (std::vector<Words>{{916, kFriend + 1}}));
        // The answer has to be in the flag before the event ends, because the visit reads it once
        // the runner is free.
        setEventFlag(FMStatePresentReturn::kAnswerFlag, answer);
        // Takes the event state off the stack, but the runner still holds the event, so the visit
        // must go on waiting.
        states->popTop();
        frame();
        EXPECT_EQ(s.step(), FMStatePresentReturn::kStepVisit) << "the runner still runs it";
        link.runner.finishCurrentEvent();
        // The frame that sees the event gone; the next runs the answer's step.
        frame();
    }
    // Hides the base class's version, which looks for the other state. Decide is pressed only on
    // the present step's page; in the other steps the frames pass without a button.
    bool runToEnd() {
        for (int i = 0; i < 600 && states->depth() > 0; ++i) {
            auto* s = dynamic_cast<FMStatePresentReturn*>(states->top());
            Balloon* balloon = s != nullptr ? s->talk()->getBalloon() : nullptr;
            const bool waits = balloon != nullptr &&
                               s->step() == FMStatePresentReturn::kStepPresent &&
                               balloon->isWaitingForButton();
            frame(waits ? static_cast<int>(scripted_pad::kConfirm) : -1);
        }
        return states->depth() == 0;
    }
};

TEST_F(PresentReturnTest, Event916AnsweringZeroGivesNothingButStampsTheDate) {
    setFriendGiftPresented(kFriend, 1);
    // An old date, so that the stamp to day 10 can be told from no stamp at all.
    setFriendCurrentDate(3);
    FMStatePresentReturn* s = requestReturn(kReturnGroup);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->collectTag, kReturnGroup);
    EXPECT_EQ(s->friendIndex, kFriend);
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeNormal);
    EXPECT_EQ(states->lastRequest("requestPresentReturn")->args, (Words{kReturnGroup, kFriend}));
    runVisit(*s, 0);
    ASSERT_TRUE(runToEnd());
    // The parameter is the friend index plus one, so friend 2 goes to the event as 3.
    EXPECT_EQ(states->lastRequest("requestEvent")->args, (Words{916, 1, kFriend + 1}));
    EXPECT_TRUE(containerIds().empty());
    EXPECT_EQ(isFriendGiftPresented(kFriend), 1);
    EXPECT_EQ(friendCurrentDate().day, kToday);
    EXPECT_EQ(getEventFlag(FMStatePresentReturn::kAnswerFlag), 0);
    EXPECT_FALSE(AchievementBridge::isUnlocked(26));
    EXPECT_EQ(
        linesWith("field present return"),
        (Lines{"field present return 2 visit", "field present return 2 flag 10 reset, date 10"}));
}

TEST_F(PresentReturnTest, TheItemGoesToTheContainerAndAFullOneKeepsTheMarkAndTheAchievement) {
    struct Case {
        const char* what;
        bool full;
        std::string page;
    };
    const Case cases[] = {
        {"room", false, "Obtained <CLEG>Salve<CLBR>."},
        {"a full container", true, "No space in destination."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The two cases share global boxes, unlock requests and trace lines, so what the first
        // leaves behind is cleared before the second.
        vantor::itemContainer().clear();
        vantor::itemBasket().clear();
        AchievementBridge::clearUnlockRequests();
        traceLines().clear();
        stockContainer({kBook});
        // The book takes the only slot. The salve is a different item and cannot join its stack,
        // so there is no room for it.
        if (c.full) vantor::itemContainer().setCapacity(1);
        setFriendGiftPresented(kFriend, 1);
        setFriendCurrentDate(3);
        FMStatePresentReturn* s = requestReturn(kReturnGroup);
        ASSERT_NE(s, nullptr);
        runVisit(*s, 1);
        // runVisit stops when the event has been seen to end; this frame runs the present step,
        // which rolls the item and opens the page.
        frame();
        ASSERT_EQ(s->step(), FMStatePresentReturn::kStepPresent);
        EXPECT_EQ(s->item().itemId, kHealItem);
        EXPECT_EQ(s->stored(), !c.full);
        ASSERT_EQ(s->talk()->balloon().pages().size(), 1u);
        const BalloonMessage& page = s->talk()->balloon().pages()[0];
        EXPECT_EQ(page.text, c.page);
        EXPECT_EQ(page.kind, 3);
        EXPECT_EQ(page.windowKind, 3);
        EXPECT_EQ(page.characterId, -1);
        EXPECT_EQ(page.speakerNameId, 0);
        EXPECT_EQ(page.voice, -1);
        ASSERT_TRUE(runToEnd());
        EXPECT_EQ(containerIds(), c.full ? Ids{kBook} : (Ids{kBook, kHealItem}));
        EXPECT_EQ(vantor::itemBasket().usedCount(), 0) << "never the basket";
        EXPECT_EQ(isFriendGiftPresented(kFriend), c.full ? 1 : 0);
        EXPECT_EQ(AchievementBridge::isUnlocked(26), !c.full);
        EXPECT_EQ(getEventFlag(FMStatePresentReturn::kAnswerFlag), 0) << "reset";
        EXPECT_EQ(friendCurrentDate().day, kToday) << "stamped";
        Lines expected{"field present return 2 visit",
                       c.full ? "field present return 2 item 21 no space"
                              : "field present return 2 item 21 stored"};
        // The presented byte is cleared only when the item was stored, so a full container leaves
        // this line out; the reset and the stamp follow either way.
        if (!c.full) expected.push_back("field present return 2 presented 0");
        expected.push_back("field present return 2 flag 10 reset, date 10");
        EXPECT_EQ(linesWith("field present return"), expected);
        // runVisit expects exactly one started event, so the record is emptied for the next case.
        eventLink.started.clear();
    }
}

TEST_F(PresentReturnTest, AnEmptyRollEndsAfterTheEventWithoutPageStampOrReset) {
    setFriendGiftPresented(kFriend, 1);
    setFriendCurrentDate(3);
    FMStatePresentReturn* s = requestReturn(kEmptyGroup);
    ASSERT_NE(s, nullptr);
    // The answer is 1, so the state goes on to roll; the early end comes from the empty group and
    // not from the event.
    runVisit(*s, 1);
    frame();
    // With nothing rolled the last step never runs, which is why the flag and the date below keep
    // their values. s is gone from here on.
    EXPECT_EQ(states->depth(), 0u) << "ended in the present step";
    EXPECT_TRUE(containerIds().empty());
    EXPECT_EQ(isFriendGiftPresented(kFriend), 1);
    EXPECT_EQ(getEventFlag(FMStatePresentReturn::kAnswerFlag), 1) << "not reset";
    EXPECT_EQ(friendCurrentDate().day, 3) << "not stamped";
    EXPECT_FALSE(AchievementBridge::isUnlocked(26));
    EXPECT_EQ(linesWith("field present return"),
              (Lines{"field present return 2 visit", "field present return 2 nothing rolled"}));
}

}  // namespace
}  // namespace fm_state_present_test
