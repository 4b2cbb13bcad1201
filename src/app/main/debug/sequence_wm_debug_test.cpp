// The world-map start sequence on the application's sequence manager: its first mode, the point's
// knowledge, the party member it adds, the route gimmicks it draws and the clear colours.
#include "app/main/debug/sequence_wm_debug.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/main/debug/sequence_test_support.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "app/modes/placeholder_modes.h"
#include "data/party/party_roster.h"
#include "data/party/party_services.h"
#include "save/state/party_accessors.h"
#include "save/state/world_state.h"
#include "testing/fuzz_support.h"

namespace {

using debug_sequence_test::AppSequences;

class WorldMapSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        system = std::make_unique<z64test::BareSystem>();
        app.start();
    }
    void TearDown() override {
        app.stop();
        system.reset();
    }
    // No member in the party and an empty roster (the player's place included).
    static void emptyParty() {
        clearInPartyAll();
        vantor::RosterWords* words = vantor::partySaveServices().rosterWords();
        ASSERT_NE(words, nullptr);
        for (std::int32_t& slot : words->roster) slot = -1;
    }

    std::unique_ptr<z64test::BareSystem> system;
    AppSequences app;
};

TEST_F(WorldMapSequenceTest, StartsAtTheFirstPointFullyKnownWithMemberZeroJoining) {
    emptyParty();
    setRouteSpawnRecord(0, {7, 7}, {7, 7}, {7, 7}, 7);  // a closed route draws nothing
    app.app->setBackgroundColor(0xFF123456u);

    auto* sequence = new SequenceWMDebug();
    app.manager()->push(sequence);
    EXPECT_EQ(app.app->clearColor, 0u);
    EXPECT_EQ(getRouteSpawnRecord(0)[0], 0);
    EXPECT_EQ(getWorldPointerState(SequenceWMDebug::kStartPoint), 15);
    auto* map = dynamic_cast<WMGameMode*>(sequence->getManager()->topMode(0));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->point, (IntPair{0, 0}));
    EXPECT_TRUE(vantor::isInRoster(0));

    // Its frames are the game-mode sequence's.
    app.frame();
    EXPECT_EQ(app.top(), sequence);
    EXPECT_EQ(sequence->request(), vantor::VNSequenceBase::REQUEST_NONE);

    app.manager()->pop();
    EXPECT_EQ(app.app->clearColor, SequenceWMDebug::kBackgroundAfter);
}

TEST_F(WorldMapSequenceTest, AnActiveMemberKeepsMemberZeroOut) {
    emptyParty();
    setMemberInParty(3, true);
    std::vector<vantor::PartyMember*> active;
    collectActivePartyMembers(active);
    ASSERT_FALSE(active.empty());
    ASSERT_FALSE(vantor::isInRoster(0));

    app.manager()->push(new SequenceWMDebug());
    EXPECT_FALSE(vantor::isInRoster(0));
    app.manager()->pop();
}

}  // namespace
