// The element core: the managers it owns, what it forwards to them, the command fan-out over the
// characters in its order, the event and battle hooks and the provisional talk pages.
#include "field/element/fm_element_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/modes/core/event_query_result.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_character_core_test_support.h"
#include "field/chara/fm_character_event.h"
#include "field/gimmick/gimmick_core.h"
#include "field/hud/fm_advertise_core.h"
#include "field/script/fm_brain_user.h"

namespace fm_element_core_test {
namespace {

using fm_character_core_test::made;
using fm_character_core_test::ProbeEnemy;
using fm_character_core_test::ProbeNpc;
using fm_character_core_test::ProbeObject;

EventCommand commandOf(std::initializer_list<std::int32_t> words) {
    EventCommand cmd;
    for (const std::int32_t word : words) cmd.push_back(word);
    return cmd;
}

TEST(FieldElementCore, OwnsTheCharacterGimmickAndAdvertiseCoresWhileItLives) {
    FMGimmickCore::destroy();
    {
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

TEST(FieldElementCore, ForwardsTheVisitsCallsToWhatExists) {
    FMElementCore elements;
    elements.prepare();
    elements.onEventStart();
    EXPECT_TRUE(elements.characterCore()->enemiesWaiting()) << "enemy symbols wait in events";
    elements.onEventEnd();
    EXPECT_FALSE(elements.characterCore()->enemiesWaiting());
    elements.onSuspend();
    EXPECT_TRUE(elements.characterCore()->enemiesWaiting());
    elements.onResume();
    EXPECT_FALSE(elements.characterCore()->enemiesWaiting());
    elements.placePeople(20);
    elements.characterCore()->createPlayer(0);
    elements.releaseElements();
    EXPECT_EQ(elements.characterCore()->getPlayer(), nullptr) << "every character goes";

    EXPECT_EQ(elements.calls.lines(),
              (std::vector<std::string>{"prepare", "onEventStart", "onEventEnd", "onSuspend",
                                        "onResume", "placePeople 20", "releaseElements"}));
    EXPECT_EQ(elements.advertiseCore()->calls.lines(),
              (std::vector<std::string>{"load", "release"}));
    EXPECT_EQ(
        elements.characterCore()->calls.lines(),
        (std::vector<std::string>{"setEnemiesWaiting 1", "setEnemiesWaiting 0", "suspendCharacters",
                                  "setEnemiesWaiting 1", "setEnemiesWaiting 0", "resumeCharacters",
                                  "createPlayer 0"}));
}

TEST(FieldElementCore, WithoutCharactersNoElementTakesACommand) {
    FMElementCore elements;
    for (const std::int32_t code :
         {0x71000001, 0x71000005, 0x7100000d, 0x76000004, 0x75000018, 0x73000003, 0x7800000c}) {
        const EventCommand cmd = commandOf({code, 1, 2});
        EXPECT_FALSE(elements.acceptsCommand(cmd)) << std::hex << code;
        EXPECT_FALSE(elements.dispatchStart(cmd)) << std::hex << code;
        EXPECT_FALSE(elements.dispatchContinue(0.1f, cmd)) << std::hex << code;
        bool done = false;
        EXPECT_FALSE(elements.queryWait(cmd, done)) << std::hex << code;
        EventQueryResult result;
        EXPECT_FALSE(elements.queryValue(cmd, &result)) << std::hex << code;
    }
    elements.runQueue(0.1f);
}

// ---- the fan-out -------------------------------------------------------------------------------

// Four characters of one id, one of each list: the first in the fan-out's order takes a command
// addressed to that id.
class FieldElementFanOut : public ::testing::Test {
protected:
    static constexpr std::int32_t kId = 5;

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
        const std::pair<const char*, FMICharacter*> order[] = {
            {"player", player}, {"person", person}, {"symbol", symbol}, {"object", object}};
        std::string found;
        for (const auto& [name, character] : order)
            if (!character->eventExec().rootQueue().isEmpty()) found += name;
        return found;
    }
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

TEST_F(FieldElementFanOut, TheFirstCharacterInOrderTakesItAndExcludedOnesAreSkipped) {
    // A long time wait stays queued where it was taken.
    const EventCommand wait = commandOf({kEctCharaTimeWait, kId, 1000});
    struct Case {
        std::vector<FMICharacter*> excluded;
        const char* taker;
    };
    const Case cases[] = {
        {{}, "player"},
        {{player}, "person"},
        {{player, person}, "symbol"},
        {{player, person, symbol}, "object"},
        {{player, person, symbol, object}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taker);
        for (FMICharacter* x : std::vector<FMICharacter*>{player, person, symbol, object})
            x->eventBlocked = 0;
        for (FMICharacter* x : c.excluded) x->eventBlocked = 1;
        const bool taken = std::string(c.taker) != "";
        EXPECT_EQ(elements.acceptsCommand(wait), taken);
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
    EXPECT_TRUE(elements.queryWait(commandOf({kEctMacroCharaWait, kId}), done))
        << "the player claims the wait even while excluded";
    EXPECT_TRUE(done) << "its queue is idle";
    elements.runQueue(0.1f);
    EXPECT_TRUE(symbol->eventExec().rootQueue().isEmpty()) << "the excluded symbol's queue ran";
}

TEST_F(FieldElementFanOut, CharacterAdditionsReachTheCharacterOfTheirIdAlone) {
    const EventCommand addition = commandOf({0x71000004, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(elements.acceptsCommand(addition));
    ASSERT_TRUE(elements.dispatchContinue(0.0f, addition));
    FMNpc* made9 = elements.characterCore()->findPerson(9);
    ASSERT_NE(made9, nullptr) << "a person is made for an id nobody has";
    EXPECT_EQ(made9->brainKind, kBrainKindEvent);
    // The others keep their brains (an object's is always the event brain).
    for (FMICharacter* c : std::vector<FMICharacter*>{player, person, symbol})
        EXPECT_NE(c->brainKind, kBrainKindEvent);

    // For an existing character nothing is made; the lookup's first of that id takes it.
    const std::int32_t people = elements.characterCore()->getPersonCount();
    ASSERT_TRUE(elements.dispatchContinue(0.0f, commandOf({0x71000028, kId})));
    EXPECT_EQ(elements.characterCore()->getPersonCount(), people);
    EXPECT_EQ(person->brainKind, kBrainKindEvent) << "a person before the player";
    EXPECT_NE(player->brainKind, kBrainKindEvent);
}

TEST_F(FieldElementFanOut, AnEventStartsWithAFreePlayerInWhiteAndEndsOnEveryCharacter) {
    player->setColor({0.2f, 0.2f, 0.2f, 0.5f});
    ASSERT_TRUE(player->setMotion(49, 0, 0.0f, true, true));
    elements.onEventStart();
    EXPECT_EQ(player->motionTag, kMotionFWait);
    const Vector4 colour = player->getColor();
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
    ASSERT_TRUE(player->setMotion(49, 0, 0.0f, true, true));
    elements.onResume();
    EXPECT_EQ(elements.savedBrainWord, 0.0f);
    EXPECT_EQ(player->motionTag, kMotionFWait) << "not jumping: the wait motion";

    user->jumping = 1;
    ASSERT_TRUE(player->setMotion(58, 3, 0.0f, false, true));
    elements.onResume();
    EXPECT_EQ(player->motionTag, 58) << "jumping: the jump's own motion again";
    EXPECT_EQ(player->motionVariant, 3);
}

TEST(FieldElementCore, TalkPagesAreTheOnesTestsGiveAndNoPersonIsFoundToday) {
    FMElementCore elements;
    std::vector<BalloonMessage> pages(3);
    EXPECT_FALSE(elements.buildTalkPages(nullptr, 4, pages, -1, true));
    EXPECT_TRUE(pages.empty()) << "emptied first";
    BalloonMessage page;
    page.text = "hello";
    elements.talkPages = {page};
    ASSERT_TRUE(elements.buildTalkPages(nullptr, 4, pages, -1, true));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].text, "hello");
    EXPECT_EQ(elements.findTodayPerson(4), nullptr);
}

}  // namespace
}  // namespace fm_element_core_test
