// The element core: the managers it owns, what it forwards to them, the command fan-out over the
// characters in its order, the event and battle hooks and the talk pages without a person.
#include "field/element/fm_element_core.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/modes/core/event_query_result.h"
#include "app/modes/core/object_heap.h"
#include "event/chara/chara.h"
#include "event/chara/event_exec_chara.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_character_core_test_support.h"
#include "field/chara/fm_character_event.h"
#include "field/data/fm_data_gimmick.h"
#include "field/element/fm_element_event.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "field/gimmick/gimmick_core_test_support.h"
#include "field/hud/fm_advertise_core.h"
#include "field/script/fm_brain_user.h"

namespace fm_element_core_test {
namespace {

using fm_character_core_test::made;
using fm_character_core_test::ProbeEnemy;
using fm_character_core_test::ProbeNpc;
using fm_character_core_test::ProbeObject;

// Packs the words in order: word 0 is the code, word 1 mostly the id. The command is only as long
// as the list, so a word left out reads as the receiver's fallback.
EventCommand commandOf(std::initializer_list<std::int32_t> words) {
    EventCommand cmd;
    for (const std::int32_t word : words) cmd.push_back(word);
    return cmd;
}

TEST(FieldElementCore, OwnsTheCharacterGimmickAndAdvertiseCoresWhileItLives) {
    // A gimmick core left standing by earlier code would blur the instance checks, so it is
    // destroyed before the element core makes its own.
    FMGimmickCore::destroy();
    {
        // The inner block ends the element core's life before the null checks, so they see the
        // state after its destructor.
        FMElementCore elements;
        EXPECT_EQ(FMElementCore::instance(), &elements);
        ASSERT_NE(elements.characterCore(), nullptr);
        ASSERT_NE(elements.gimmickCore(), nullptr);
        ASSERT_NE(elements.advertiseCore(), nullptr);
        EXPECT_EQ(FMCharacterCore::instance(), elements.characterCore());
        EXPECT_EQ(FMGimmickCore::instance(), elements.gimmickCore());
        EXPECT_EQ(FMAdvertiseCore::instance(), elements.advertiseCore());
    }
    EXPECT_EQ(FMElementCore::instance(), nullptr);
    EXPECT_EQ(FMCharacterCore::instance(), nullptr);
    EXPECT_EQ(FMGimmickCore::instance(), nullptr);
    EXPECT_EQ(FMAdvertiseCore::instance(), nullptr);
}

// Walks through a visit in order and then compares both call records. The event and battle hooks
// run here without a player, so they have to cope with none.
TEST(FieldElementCore, ForwardsTheVisitsCallsToWhatExists) {
    FMElementCore elements;
    elements.prepare();
    EXPECT_NE(elements.advertiseCore()->advertiseLayout1(), nullptr) << "the HUD is initialized";
    elements.onEventStart();
    EXPECT_TRUE(elements.characterCore()->enemiesWaiting()) << "enemy symbols wait in events";
    elements.onEventEnd();
    EXPECT_FALSE(elements.characterCore()->enemiesWaiting());
    elements.onSuspend();
    EXPECT_TRUE(elements.characterCore()->enemiesWaiting());
    elements.onResume();
    EXPECT_FALSE(elements.characterCore()->enemiesWaiting());
    elements.placePeople(20);
    // Made only now, after the hooks, so that releaseElements has a character to remove.
    elements.characterCore()->createPlayer(0);
    elements.releaseElements();
    EXPECT_EQ(elements.characterCore()->getPlayer(), nullptr) << "every character goes";

    EXPECT_EQ(elements.calls.lines(),
              (std::vector<std::string>{"prepare", "onEventStart", "onEventEnd", "onSuspend",
                                        "onResume", "placePeople 20", "releaseElements"}));
    EXPECT_EQ(elements.advertiseCore()->advertiseLayout1(), nullptr) << "the HUD is finalized";
    // Pins the order inside the battle hooks: going in, the characters are suspended before the
    // symbols wait; coming back, the symbols are let go before the characters resume. Placing
    // people and clearing the characters add no line here.
    EXPECT_EQ(
        elements.characterCore()->calls.lines(),
        (std::vector<std::string>{"setEnemiesWaiting 1", "setEnemiesWaiting 0", "suspendCharacters",
                                  "setEnemiesWaiting 1", "setEnemiesWaiting 0", "resumeCharacters",
                                  "createPlayer 0"}));
}

TEST(FieldElementCore, WithoutCharactersOnlyTheAdaptersOwnCodesAreTaken) {
    FMElementCore elements;
    // The last code lies in the adapter's 0x71 range but is not in its list, which shows that the
    // list decides and not the range.
    for (const std::int32_t code : {0x73000003, 0x7800000c, 0x71000002}) {
        const EventCommand cmd = commandOf({code, 1, 2});
        EXPECT_FALSE(elements.acceptsCommand(cmd)) << std::hex << code;
        EXPECT_FALSE(elements.dispatchStart(cmd)) << std::hex << code;
        EXPECT_FALSE(elements.dispatchContinue(0.1f, cmd)) << std::hex << code;
        bool done = false;
        EXPECT_FALSE(elements.queryWait(cmd, done)) << std::hex << code;
        EventQueryResult result;
        EXPECT_FALSE(elements.queryValue(cmd, &result)) << std::hex << code;
    }
    // Without anyone to act on, the adapter's commands do nothing and finish.
    for (const std::int32_t code : {0x71000001, 0x71000005, 0x7100001e, 0x71000021, 0x71000026}) {
        // The first code waits for the player to land; with no player it counts as finished at
        // once. The others find nobody to change and still report success.
        EXPECT_TRUE(elements.acceptsCommand(commandOf({code, 1, 2}))) << std::hex << code;
        EXPECT_TRUE(elements.dispatchContinue(0.1f, commandOf({code, 1, 2}))) << std::hex << code;
    }
    // An unfinished command would still be queued here, and an event waiting on the queue would
    // hang.
    EXPECT_TRUE(elements.eventAdapter()->queue.isEmpty());
    EventQueryResult ids;
    // An empty list still counts as an answer: true says that the adapter took the query, not that
    // it found somebody.
    EXPECT_TRUE(elements.queryValue(commandOf({0x76000004}), &ids));
    EXPECT_TRUE(ids.list.empty());
    elements.runQueue(0.1f);
}

// ---- the fan-out -------------------------------------------------------------------------------

// Four characters of one id, one of each list: the first in the fan-out's order takes a command
// addressed to that id.
class FieldElementFanOut : public ::testing::Test {
protected:
    // Shared by all four characters, so that only the order and the exclusion byte decide who
    // takes a command.
    static constexpr std::int32_t kId = 5;

    // The characters are handed to the character core, and the fixture keeps plain pointers that
    // it does not delete.
    void SetUp() override {
        FMCharacterCore& core = *elements.characterCore();
        player = core.createPlayer(kId);
        ASSERT_NE(player, nullptr);
        person = made<ProbeNpc>(kId);
        core.addPerson(person);
        symbol = made<ProbeEnemy>(kId, 30);
        core.addEnemy(symbol);
        object = made<ProbeObject>(kId);
        core.objects.push_back(object);
    }
    // Who holds the command in its queue, in fan-out order.
    std::string holder() const {
        // Names are joined without a separator, so two holders would give "playerperson" and fail
        // a comparison with either name. With all the queues empty the result is empty too.
        const std::pair<const char*, FMICharacter*> order[] = {
            {"player", player}, {"person", person}, {"symbol", symbol}, {"object", object}};
        std::string found;
        for (const auto& [name, character] : order)
            if (!character->eventExec().rootQueue().isEmpty()) found += name;
        return found;
    }
    // Needed between two steps of one test: a wait left queued by the first would make the next
    // holder check pass without the second step having done anything.
    void emptyQueues() {
        for (FMICharacter* c : std::vector<FMICharacter*>{player, person, symbol, object}) {
            c->eventExec().rootQueue().clear();
            c->eventExec().rootQueue().state = 0;
        }
    }

    FMElementCore elements;
    FMPlayer* player = nullptr;
    FMNpc* person = nullptr;
    FMEnemy* symbol = nullptr;
    FMObject* object = nullptr;
};

// A receiver on a character's engine character that refuses everything and writes each step it
// is asked into the character core's record.
class ProbeExec : public EventExecChara {
public:
    // The name becomes the first word of each recorded line, as in "person accepts".
    ProbeExec(Chara* owner, std::string name) : EventExecChara(owner), m_name(std::move(name)) {}
    // Refusing makes the fan-out move on to the next character, so one call shows the whole order
    // instead of stopping at the first taker.
    bool acceptsCommand(const EventCommand&) override { return noted("accepts", false); }
    bool waitsOnCommand(const EventCommand&) override { return noted("wait", false); }
    bool answersQuery(const EventCommand&) override { return noted("query", false); }
    // Writes no line, so it cannot disturb the compared records.
    bool executeNow(const EventCommand&) override { return false; }
    bool execute(const EventCommand&) override { return noted("run", true); }
    // Finished at once, so a queued command leaves one "run" line and is not still there for a
    // later step.
    bool isFinished(float, const EventCommand&) override { return true; }
    // An event start resets the receiver, which is why this is written as "start"; the detach
    // below stands for the event's end in the same way.
    void onReset() override { noted("start", true); }
    void onDetach() override { noted("end", true); }

private:
    // Writes the line first and then hands back the given answer, so each override stays a single
    // statement.
    bool noted(const char* step, bool answer) {
        fm_character_core_test::note(m_name + " " + step);
        return answer;
    }
    std::string m_name;
};

// Puts a recording receiver on each character, then runs the steps one by one from a table. The
// whole record is compared each time, so a visit that is missing, doubled or out of order fails.
TEST_F(FieldElementFanOut, EveryStepVisitsTheCharactersInOrderAndSkipsExcludedOnesWhereItMust) {
    const std::pair<const char*, FMICharacter*> order[] = {
        {"player", player}, {"person", person}, {"symbol", symbol}, {"object", object}};
    for (const auto& [name, character] : order) {
        Chara* chara = character->chara;
        ASSERT_NE(chara, nullptr) << name;
        // The receiver in the slot is deleted before its pointer is overwritten, and the probe
        // comes from newObject like other engine objects. Setting activeExec to 1 then makes this
        // slot the one that is asked.
        vantor::deleteObject(chara->eventExecs[1]);
        chara->eventExecs[1] = vantor::newObject<ProbeExec>(chara, name);
        chara->activeExec = 1;
    }
    // The second in order is the excluded one, so a step that skips it still shows the order of
    // those before and after it.
    person->eventBlocked = 1;
    // The probes write into the same record as the character core's own calls, so the order
    // between the two can be compared as well.
    FMCallLog& log = elements.characterCore()->calls;
    // This code is in none of the adapter's lists, so it passes the adapter and reaches the
    // characters.
    const EventCommand other = commandOf({0x73000099, kId});
    // Builds the lines expected when all four are visited: for "wait" they run from "player wait"
    // to "object wait".
    const auto steps = [&](const char* what) {
        std::vector<std::string> lines;
        for (const auto& [name, character] : order) lines.push_back(std::string(name) + " " + what);
        return lines;
    };
    const auto without = [](std::vector<std::string> lines, const std::string& gone) {
        // Searching backwards from position 0 can match only at the start of a line, so this
        // removes the lines that begin with the name.
        std::erase_if(lines, [&](const std::string& l) { return l.rfind(gone, 0) == 0; });
        return lines;
    };
    struct Step {
        const char* name;
        std::function<void()> call;
        std::vector<std::string> expected;
    };
    // At an event start the receivers are reset before the symbols are told to wait. The excluded
    // person is among them: exclusion does not spare it the reset.
    std::vector<std::string> started = steps("start");
    started.push_back("setEnemiesWaiting 1");
    // At the end the order is turned round: the symbols are let go first, and then the characters
    // get their end hook.
    std::vector<std::string> ended = steps("end");
    ended.insert(ended.begin(), "setEnemiesWaiting 0");
    // The start and continue rows expect "accepts" lines because a step asks each receiver first;
    // as all of them refuse, nothing is queued or run.
    const Step table[] = {
        {"accepts", [&] { EXPECT_FALSE(elements.acceptsCommand(other)); },
         without(steps("accepts"), "person")},
        {"start", [&] { EXPECT_FALSE(elements.dispatchStart(other)); },
         without(steps("accepts"), "person")},
        {"continue", [&] { EXPECT_FALSE(elements.dispatchContinue(0.0f, other)); },
         without(steps("accepts"), "person")},
        {"value",
         [&] {
             EventQueryResult result;
             EXPECT_FALSE(elements.queryValue(commandOf({0x76000099, kId}), &result));
         },
         without(steps("query"), "person")},
        {"wait",
         [&] {
             // The excluded person is expected here too: a wait must still see a command that it
             // holds.
             bool done = false;
             EXPECT_FALSE(elements.queryWait(commandOf({0x75000099, kId}), done));
         },
         steps("wait")},
        {"queue",
         [&] {
             // Fills the queue of each character, the excluded person's too, so the row shows that
             // exclusion does not stop a queue already filled.
             for (const auto& [name, character] : order) character->eventExec().queue.push(other);
             elements.runQueue(0.0f);
         },
         steps("run")},
        {"event start", [&] { elements.onEventStart(); }, started},
        {"event end", [&] { elements.onEventEnd(); }, ended},
    };
    for (const Step& step : table) {
        SCOPED_TRACE(step.name);
        // Cleared for each row, so that a row is compared with its own lines only.
        log.clear();
        step.call();
        EXPECT_EQ(log.lines(), step.expected);
    }

    // The adapter comes first: its own codes never reach a character.
    log.clear();
    // The four calls below cover accepting, continuing, waiting and answering a query. The record
    // has to stay empty through all of them.
    EXPECT_TRUE(elements.acceptsCommand(commandOf({0x7100000f, 1})));
    EXPECT_TRUE(elements.dispatchContinue(0.0f, commandOf({0x7100000f, 1})));
    bool done = false;
    EXPECT_TRUE(elements.queryWait(commandOf({0x75000018}), done));
    EventQueryResult ids;
    EXPECT_TRUE(elements.queryValue(commandOf({0x76000004}), &ids));
    EXPECT_TRUE(log.lines().empty());
    // The id appears twice, not four times: the query lists the player and the people, but not the
    // symbol or the object. The person is listed although it is still excluded.
    EXPECT_EQ(ids.list, (std::vector<std::int32_t>{kId, kId})) << "the player, then the person";
}

TEST_F(FieldElementFanOut, TheFirstCharacterInOrderTakesItAndExcludedOnesAreSkipped) {
    // A long time wait stays queued where it was taken.
    const EventCommand wait = commandOf({kEctCharaTimeWait, kId, 1000});
    struct Case {
        std::vector<FMICharacter*> excluded;
        const char* taker;
    };
    // Each row excludes one more character from the front, so the taker moves one place along
    // until nobody is left.
    const Case cases[] = {
        {{}, "player"},
        {{player}, "person"},
        {{player, person}, "symbol"},
        {{player, person, symbol}, "object"},
        {{player, person, symbol, object}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taker);
        // Lifts the exclusions of the row before, so that each row sets exactly its own.
        for (FMICharacter* x : std::vector<FMICharacter*>{player, person, symbol, object})
            x->eventBlocked = 0;
        for (FMICharacter* x : c.excluded) x->eventBlocked = 1;
        const bool taken = std::string(c.taker) != "";
        EXPECT_EQ(elements.acceptsCommand(wait), taken);
        // Starting and continuing are checked apart, each from empty queues, since both leave the
        // wait with the same taker.
        EXPECT_EQ(elements.dispatchStart(wait), taken);
        EXPECT_EQ(holder(), c.taker);
        emptyQueues();
        EXPECT_EQ(elements.dispatchContinue(0.0f, wait), taken);
        EXPECT_EQ(holder(), c.taker);
        emptyQueues();
    }
    // A command for another id is nobody's.
    for (FMICharacter* x : std::vector<FMICharacter*>{player, person, symbol, object})
        x->eventBlocked = 0;
    // The id is 6 here and all four characters have 5, so the command is refused although nobody
    // is excluded.
    EXPECT_FALSE(elements.dispatchStart(commandOf({kEctCharaTimeWait, kId + 1, 1000})));
    EXPECT_EQ(holder(), "");
}

TEST_F(FieldElementFanOut, WaitsAndQueuesReachExcludedCharactersToo) {
    symbol->eventBlocked = 1;
    // The symbol's own wait: only it holds a queued command.
    symbol->eventExec().rootQueue().push(commandOf({kEctCharaTimeWait, kId, 0}));
    player->eventBlocked = 1;
    person->eventBlocked = 1;
    bool done = false;
    // All four have the id, but the first in order answers for it. The player's queue is empty, so
    // the wait is done although the symbol still holds a command.
    EXPECT_TRUE(elements.queryWait(commandOf({kEctMacroCharaWait, kId}), done))
        << "the player claims the wait even while excluded";
    EXPECT_TRUE(done) << "its queue is idle";
    elements.runQueue(0.1f);
    EXPECT_TRUE(symbol->eventExec().rootQueue().isEmpty()) << "the excluded symbol's queue ran";
}

// Uses 9, an id nobody has, and then 5, which all four have, to cover both ways through the
// addition: making a person first, or using the one found.
TEST_F(FieldElementFanOut, CharacterAdditionsReachTheCharacterOfTheirIdAlone) {
    const EventCommand addition = commandOf({0x71000004, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(elements.acceptsCommand(addition));
    ASSERT_TRUE(elements.dispatchContinue(0.0f, addition));
    // The command must also have reached the new person, since the event brain checked below comes
    // from it.
    FMNpc* made9 = elements.characterCore()->findPerson(9);
    ASSERT_NE(made9, nullptr) << "a person is made for an id nobody has";
    EXPECT_EQ(made9->brainKind, kBrainKindEvent);
    // The others keep their brains (an object's is always the event brain).
    for (FMICharacter* c : std::vector<FMICharacter*>{player, person, symbol})
        EXPECT_NE(c->brainKind, kBrainKindEvent);

    // For an existing character nothing is made; the lookup's first of that id takes it.
    const std::int32_t people = elements.characterCore()->getPersonCount();
    // The command is just two words long, so the adapter reads its creation option and event group
    // as 0. The lookup by id has its own order, in which a person comes before the player, unlike
    // the fan-out.
    ASSERT_TRUE(elements.dispatchContinue(0.0f, commandOf({0x71000028, kId})));
    EXPECT_EQ(elements.characterCore()->getPersonCount(), people);
    EXPECT_EQ(person->brainKind, kBrainKindEvent) << "a person before the player";
    EXPECT_NE(player->brainKind, kBrainKindEvent);
}

TEST_F(FieldElementFanOut, AnEventStartsWithAFreePlayerInWhiteAndEndsOnEveryCharacter) {
    // Colour and motion are both moved away from what an event start sets; otherwise the checks
    // below would pass without it doing anything.
    player->setColor({0.2f, 0.2f, 0.2f, 0.5f});
    ASSERT_TRUE(player->setMotion(49, 0, 0.0f, true, true));
    elements.onEventStart();
    EXPECT_EQ(player->motionTag, kMotionFWait);
    const Vector4 colour = player->getColor();
    // Red rises from 0.2 and alpha from 0.5, so a faded player is fully visible again as well.
    EXPECT_EQ(colour.x, 1.0f);
    EXPECT_EQ(colour.w, 1.0f);
    EXPECT_TRUE(elements.characterCore()->enemiesWaiting());

    // Every character's event end: its default brain back, not jumping.
    person->setBrain(kBrainKindEvent, true);
    player->setBrain(kBrainKindEvent, true);
    elements.onEventEnd();
    EXPECT_EQ(person->brainKind, kBrainKindNpc);
    EXPECT_EQ(player->brainKind, kBrainKindUser);
    EXPECT_FALSE(elements.characterCore()->enemiesWaiting());

    // A swinging player is left as it is.
    auto* user = dynamic_cast<FMBrainUser*>(player->brain);
    ASSERT_NE(user, nullptr);
    // Any value but 0 means that the player is not free. The motion and the colour set below must
    // then survive the event start.
    user->actionState = 2;
    player->setColor({0.2f, 0.2f, 0.2f, 0.5f});
    ASSERT_TRUE(player->setMotion(49, 0, 0.0f, true, true));
    elements.onEventStart();
    EXPECT_EQ(player->motionTag, 49);
    EXPECT_EQ(player->getColor().x, 0.2f);
}

TEST_F(FieldElementFanOut, ABattleKeepsThePlayersJumpTimeAndStandsItBackInItsMotion) {
    auto* user = dynamic_cast<FMBrainUser*>(player->brain);
    ASSERT_NE(user, nullptr);
    user->jumpTime = 0.75f;
    elements.onSuspend();
    EXPECT_EQ(elements.savedBrainWord, 0.75f);
    // Changes the motion between the two hooks, so that the wait motion found afterwards can only
    // come from the resume.
    ASSERT_TRUE(player->setMotion(49, 0, 0.0f, true, true));
    elements.onResume();
    // The saved time is used up by the resume and reads 0 again outside a battle.
    EXPECT_EQ(elements.savedBrainWord, 0.0f);
    EXPECT_EQ(player->motionTag, kMotionFWait) << "not jumping: the wait motion";

    // Resumes a second time, now with the jump flag set, to take the other branch: motion 58 with
    // variant 3 has to come back instead of the wait motion.
    user->jumping = 1;
    ASSERT_TRUE(player->setMotion(58, 3, 0.0f, false, true));
    elements.onResume();
    EXPECT_EQ(player->motionTag, 58) << "jumping: the jump's own motion again";
    EXPECT_EQ(player->motionVariant, 3);
}

// ---- around a battle ---------------------------------------------------------------------------

namespace gs = gimmick_core_test_support;

// A user brain that writes its state reset and its motion changes into the character core's
// record.
class ProbeUserBrain : public FMBrainUser {
public:
    using FMBrainUser::FMBrainUser;
    // Notes the call and then runs the real reset, so the brain behaves as usual and the line
    // shows where the reset falls among the other steps.
    void resetState() override {
        fm_character_core_test::note("player brain reset");
        FMBrainUser::resetState();
    }
    void onMotionChanged() override {
        fm_character_core_test::note("player motion");
        FMBrainUser::onMotionChanged();
    }
};

// A box, a field-map exit and two world-map exits at the origin (their kinds given a marker
// effect), the player there with a probing brain, a person and a person riding on the player.
class FieldElementBattle : public ::testing::Test, public gs::GimmickMap {
protected:
    static constexpr std::int32_t kPlayer = 3;
    // A gimmick kind; kPlayer has the same value, but that is a character id.
    static constexpr std::int32_t kFieldExit = 3;
    static constexpr std::int32_t kWorldExit = 4;

    // The order matters: the kinds get their marker effect before the gimmicks are placed, and the
    // element core is made only when the map has been entered.
    void SetUp() override {
        setUp();
        for (const std::int32_t kind : {gs::kBox, kFieldExit, kWorldExit}) {
            FMDataGimmickKind* row = kinds.kindForTest(kind);
            ASSERT_NE(row, nullptr);
            row->visualKind = 2;
            row->visualId = 0;
        }
        // The gimmicks get their ids in the order of these calls: 0 for the box, 1 for the
        // field-map exit, 2 and 3 for the world-map exits. The tests rely on these numbers.
        add(gs::kBox, 0.0f, 0.0f);
        add(kFieldExit, 0.0f, 0.0f);
        add(kWorldExit, 0.0f, 0.0f);
        add(kWorldExit, 0.0f, 0.0f);
        commit();
        enter();
        elements.emplace();
        ASSERT_EQ(core->activeList().size(), 4u);
        FMCharacterCore& characters = *elements->characterCore();
        player = characters.createPlayer(kPlayer);
        ASSERT_NE(player, nullptr);
        brain = vantor::newObject<ProbeUserBrain>(player);
        ASSERT_NE(brain, nullptr);
        // Replaces the brain that the player was made with, so its resets and motion changes show
        // up in the record.
        player->adoptBrain(brain);
        person = made<ProbeNpc>(31);
        characters.addPerson(person);
        rider = made<ProbeNpc>(32);
        characters.addPerson(rider);
        ASSERT_NE(player->chara, nullptr);
        ASSERT_NE(rider->chara, nullptr);
        // Riding is a link between the engine characters, set here at both ends: the player's
        // child list and the rider's parent.
        player->chara->children.push_back(rider->chara);
        rider->chara->parent = player->chara;
    }
    void TearDown() override {
        // The element core goes first, while the map set up beneath it is still there.
        elements.reset();
        tearDown();
    }
    FMGimmick* gimmick(std::int32_t id) const { return core->findGimmick(id); }

    // Optional, so that it can be made after the map and dropped before it, which a plain member
    // could not do.
    std::optional<FMElementCore> elements;
    FMPlayer* player = nullptr;
    ProbeUserBrain* brain = nullptr;
    FMNpc* person = nullptr;
    FMNpc* rider = nullptr;
};

// Fills in everything a battle is meant to touch (jump, queue, footsteps, markers), then checks
// the order of the steps and what each left behind, first going in and then coming back.
TEST_F(FieldElementBattle, SuspendAndResumeRunTheirStepsInOrder) {
    FMCharacterCore& characters = *elements->characterCore();
    brain->jumpTime = 0.75f;
    brain->jumping = 1;
    ASSERT_TRUE(player->setMotion(58, 3, 0.0f, false, true));
    player->eventExec().queue.push(commandOf({0x73000003, kPlayer, 100}));
    person->seHandle = 2;
    for (FMGimmick* g : core->activeList()) g->marker = 7;

    // Cleared after the preparation, which can write lines of its own through the probing brain.
    characters.calls.clear();
    elements->onSuspend();
    // The brain's reset belongs to dropping the player's engine character, so that happens before
    // the other characters are suspended.
    EXPECT_EQ(characters.calls.lines(),
              (std::vector<std::string>{"player brain reset", "suspendCharacters",
                                        "setEnemiesWaiting 1"}));
    // The reset sets the brain's own jump time to 0, so reading it any later would save 0 instead
    // of 0.75.
    EXPECT_EQ(elements->savedBrainWord, 0.75f) << "read before the reset";
    EXPECT_EQ(brain->jumpTime, 0.0f);
    EXPECT_EQ(player->chara, nullptr) << "the engine character is dropped";
    EXPECT_TRUE(player->eventExec().queue.isEmpty());
    // Person 32 hangs on the player's engine character and goes with it; person 31 has no such
    // link and stays.
    EXPECT_EQ(characters.findPerson(32), nullptr) << "the rider leaves the field";
    EXPECT_EQ(characters.findPerson(31), person);
    EXPECT_EQ(person->seHandle, -1) << "its footsteps stop";
    EXPECT_EQ(gimmick(0)->marker, 7) << "the box keeps its effect";
    for (const std::int32_t id : {1, 2, 3}) EXPECT_EQ(gimmick(id)->marker, -1) << id;

    // Switches off the second world-map exit, so that the resume has one exit to pass over.
    gimmick(3)->setEnabled(false, false);
    // Set to false everywhere, so a true found after the resume can only have been set by it.
    for (FMGimmick* g : core->activeList()) g->nearPlayer = false;
    characters.calls.clear();
    elements->onResume();
    // The motion comes last, because it needs the engine character that the resume has just made.
    EXPECT_EQ(
        characters.calls.lines(),
        (std::vector<std::string>{"setEnemiesWaiting 0", "resumeCharacters", "player motion"}));
    ASSERT_NE(player->chara, nullptr) << "made again";
    EXPECT_EQ(player->motionTag, 58) << "still jumping: its stored motion";
    EXPECT_EQ(player->motionVariant, 3);
    EXPECT_EQ(elements->savedBrainWord, 0.0f);
    // Only the enabled exits make their markers again (which sees the player near).
    const bool near[] = {false, true, true, false};
    // Indexed by gimmick id: false for the box, which is no exit, true for the two enabled exits,
    // and false for the exit switched off above.
    for (std::int32_t id = 0; id < 4; ++id) EXPECT_EQ(gimmick(id)->nearPlayer, near[id]) << id;
}

TEST_F(FieldElementBattle, ThePlayersEngineCharacterIsMadeAgainInItsWaitMotion) {
    elements->releasePlayerCharacter();
    EXPECT_EQ(player->chara, nullptr);
    // Set while there is no engine character, so the player remembers a jump motion. The rebuild
    // has to replace it with the wait motion; unlike the resume, it does not bring a jump back.
    ASSERT_TRUE(player->setMotion(58, 3, 0.0f, false, true));
    elements->rebuildPlayerCharacter();
    ASSERT_NE(player->chara, nullptr);
    EXPECT_EQ(player->chara->charaId, kPlayer);
    EXPECT_EQ(player->motionTag, kMotionFWait);
    EXPECT_EQ(player->motionVariant, 0);
    // Without a player both do nothing.
    elements->characterCore()->clearAll();
    elements->releasePlayerCharacter();
    elements->rebuildPlayerCharacter();
    EXPECT_EQ(elements->characterCore()->getPlayer(), nullptr);
}

TEST(FieldElementCore, WithoutAPersonEntryNoTalkPageIsMade) {
    FMElementCore elements;
    // Starts with three pages, so the check for an empty list shows that old pages go even when
    // the call makes none.
    std::vector<BalloonMessage> pages(3);
    EXPECT_FALSE(elements.buildTalkPages(nullptr, 4, pages, -1, true));
    EXPECT_TRUE(pages.empty()) << "emptied first";
    pages.resize(2);
    // Index 0 is passed with a null entry, and the missing entry alone is enough to give no page.
    EXPECT_FALSE(elements.buildSystemMessagePage(nullptr, 0, pages));
    EXPECT_TRUE(pages.empty());
}

}  // namespace
}  // namespace fm_element_core_test
