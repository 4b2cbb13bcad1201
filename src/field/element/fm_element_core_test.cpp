// The element core: the managers it owns, what it forwards to them and a fan-out that takes no
// command yet.
#include "field/element/fm_element_core.h"

#include <gtest/gtest.h>

#include "app/modes/core/event_query_result.h"
#include "field/chara/fm_character_core.h"
#include "field/gimmick/gimmick_core.h"
#include "field/hud/fm_advertise_core.h"

namespace {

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
    elements.releaseElements();

    EXPECT_EQ(elements.calls.lines(),
              (std::vector<std::string>{"prepare", "onEventStart", "onEventEnd", "onSuspend",
                                        "onResume", "placePeople 20", "releaseElements"}));
    EXPECT_EQ(elements.advertiseCore()->calls.lines(),
              (std::vector<std::string>{"load", "release"}));
    EXPECT_EQ(elements.characterCore()->calls.lines(),
              (std::vector<std::string>{"setEnemiesWaiting 1", "setEnemiesWaiting 0",
                                        "setEnemiesWaiting 1", "setEnemiesWaiting 0"}));
}

TEST(FieldElementCore, NoElementTakesACommandYet) {
    FMElementCore elements;
    for (const std::int32_t code : {0x71000001, 0x71000005, 0x7100000d, 0x76000004, 0x75000018}) {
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

}  // namespace
