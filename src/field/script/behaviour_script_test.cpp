// Behaviour scripts driving field characters through the bindings, frame by frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/framework/framework.h"
#include "app/modes/core/object_heap.h"
#include "event/script/event.h"
#include "event/script/event_data.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_enemy.h"
#include "field/chara/fm_player.h"
#include "field/script/fm_brain.h"
#include "field/script/script_core.h"
#include "field/script/script_test_support.h"
#include "save/state/event_bridges.h"
#include "script/host.h"
#include "testing/known_answer.h"
#include "testing/script_file_writer.h"

namespace behaviour_script_test {

using nspSQ::ScriptCore;

// Runs behaviour scripts through a real ScriptCore against one enemy and one player, and checks
// what the enemy's brain does. In each frame the script runs first and gives its orders, then the
// brain's update carries them out. Text printed by the VM is appended to a string through this
// callback, so an empty string means a quiet run. Events pushed by the scripts are not executed
// but kept, so that their command words can be compared afterwards.
void appendPrinted(void* user, const char* text, std::size_t length) {
    static_cast<std::string*>(user)->append(text, length);
}

// Bridge services standing for a live manager: they keep the words of what is pushed.
class PushedWords : public EventBridgeServices {
public:
    // release() empties the list, so running it here after TearDown has already called it deletes
    // nothing twice.
    ~PushedWords() override { release(); }
    // The events go back to the heap they came from (before the heaps close).
    void release() {
        for (Event* event : events) vantor::deleteObject(event);
        events.clear();
    }
    bool hasGameModeManager() override { return true; }
    // Takes over the event and keeps it until release(). The second argument is ignored, and true
    // reports the push as accepted.
    bool pushEvent(Event* event, std::int32_t) override {
        events.push_back(event);
        return true;
    }
    // Does nothing on purpose: the commands are never carried out, so only their words are under
    // test.
    void dispatchEventCommands(Event&, float, bool) override {}

    // Gives the words of sequence 0 of each event in the order of pushing. Call it before
    // release(), which deletes the events it reads.
    std::vector<std::vector<std::int32_t>> programs() const {
        std::vector<std::vector<std::int32_t>> out;
        for (const Event* event : events) out.push_back(event->data().sequence(0)->commandWords());
        return out;
    }

    std::vector<Event*> events;
};

class BehaviourScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The wrapper makes a fatal failure inside open end SetUp as well; otherwise only open
        // itself would return.
        ASSERT_NO_FATAL_FAILURE(
            root.open(framework, {2 << 20, 1 << 20, 4 << 20, 8 << 20, 1 << 20}));
        core = std::make_unique<ScriptCore>();
        ASSERT_TRUE(core->initialize());
        // Redirected before any script is loaded, so messages from loading are captured along with
        // those from running.
        sq::setPrintFunction(*core->getVM(), &appendPrinted, &printed);
        setEventBridgeServices(&bridge);
        characters = std::make_unique<FMCharacterCore>();
        player = std::make_unique<FMPlayer>();
        ASSERT_TRUE(player->setBrain(kBrainKindUser, true));
        player->setPosition({150.0f, 0.0f, 40.0f, 0.0f});
        characters->player = player.get();  // lent, taken back in TearDown
        // The 421 given here comes back as the second word of the program the patrol script posts.
        enemy = std::make_unique<FMEnemy>(7, 421, 421);
        ASSERT_TRUE(enemy->setBrain(kBrainKindEnemy, true));
        characters->enemies.push_back(enemy.get());
    }

    // The order matters. The bridge is unhooked before its events are deleted, and both happen
    // before root.close(). The core goes while the string it prints to still exists. The lent
    // pointers are taken out of the character core before it is destroyed, and the enemy and
    // player, which the fixture owns, follow after it.
    void TearDown() override {
        setEventBridgeServices(nullptr);
        bridge.release();
        core.reset();
        characters->player = nullptr;
        characters->enemies.clear();
        characters.reset();
        enemy.reset();
        player.reset();
        root.close();
    }

    // One frame: the enemy's brain updating while its script runs, then the brain's update.
    int frame(const std::string& script, float dt) {
        // The flag is raised only around the script run, marking this enemy as the one being
        // updated. The brain is updated even when the script fails; the caller sees the failure in
        // the returned result.
        enemy->updating = 1;
        const int result = core->runScript(script);
        enemy->updating = 0;
        enemy->brain->update(dt);
        return result;
    }

    vantor::VNFramework framework;
    script_test_support::ScriptRoot root;
    std::unique_ptr<ScriptCore> core;
    std::string printed;
    PushedWords bridge;
    std::unique_ptr<FMCharacterCore> characters;
    std::unique_ptr<FMPlayer> player;
    std::unique_ptr<FMEnemy> enemy;
};

std::string readSource(const std::filesystem::path& relative) {
    const std::vector<std::uint8_t> bytes = z64test::readKnownAnswer(relative);
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(BehaviourScriptTest, APatrolMovesSwitchesStatesOnItsTimerAndPostsItsProgram) {
    const std::string source = readSource("src/field/script/testdata/ai_patrol.nut");
    ASSERT_FALSE(source.empty());
    root.writeScript("ai_patrol", source);
    ASSERT_EQ(core->loadScript("ai_patrol", 0), 0);

    // Sixteenths of a second, so the half-second timer runs out after exactly eight updates.
    constexpr float kDt = 0.0625f;
    struct Move {
        int frame;
        Vector4 target;
    };
    std::vector<Move> moves;
    std::vector<std::pair<int, std::int32_t>> states;
    // A new order is recognised by a changed MoveData pointer. Starting from null makes the first
    // order count as a change, and the assertion below stops the test if the pointer ever goes
    // back to null.
    const MoveData* lastMove = nullptr;
    // Read before the first frame, so the switch to state 1 in frame 0 is recorded as well.
    std::int32_t lastState = enemy->brain->getState();
    for (int f = 0; f < 120; ++f) {
        ASSERT_EQ(frame("ai_patrol", kDt), 0) << "frame " << f << ": " << printed;
        const MoveData* move = enemy->brain->positionMover->getMoveData();
        if (move != lastMove) {
            ASSERT_NE(move, nullptr);
            moves.push_back({f, move->getEnd()});
            lastMove = move;
        }
        if (enemy->brain->getState() != lastState) {
            lastState = enemy->brain->getState();
            states.emplace_back(f, lastState);
        }
    }
    EXPECT_EQ(printed, "");

    // Out at frame 0, back 8 frames later, again 8 frames after that the state returns to 0,
    // and the next frame walks out again: a period of 17 frames.
    std::vector<Move> expectedMoves;
    std::vector<std::pair<int, std::int32_t>> expectedStates;
    // The starts are 0, 17, 34, 51, 68, 85, 102 and 119. The last one has no room for its turn
    // back at 127, which leaves 8 walks out and 7 back; the bounds checks drop such steps past
    // frame 119.
    for (int start = 0; start < 120; start += 17) {
        expectedMoves.push_back({start, {200.0f, 0.0f, 50.0f, 0.0f}});
        expectedStates.emplace_back(start, 1);
        if (start + 8 < 120) {
            expectedMoves.push_back({start + 8, {0.0f, 0.0f, 0.0f, 0.0f}});
            expectedStates.emplace_back(start + 8, 2);
        }
        if (start + 16 < 120) expectedStates.emplace_back(start + 16, 0);
    }
    // Asserted because the loop indexes both lists by the same number.
    ASSERT_EQ(moves.size(), expectedMoves.size());
    for (std::size_t i = 0; i < moves.size(); ++i) {
        EXPECT_EQ(moves[i].frame, expectedMoves[i].frame) << i;
        EXPECT_EQ(moves[i].target.x, expectedMoves[i].target.x) << i;
        EXPECT_EQ(moves[i].target.z, expectedMoves[i].target.z) << i;
    }
    EXPECT_EQ(states, expectedStates);

    // One program per turn back: the sound command for the enemy, then the end word.
    const std::vector<std::int32_t> program = {0x7300003E, 421, 337, kEventEndWord};
    const std::vector<std::vector<std::int32_t>> pushed = bridge.programs();
    // The turns back fall on frames 8, 25, 42, 59, 76, 93 and 110, hence seven programs.
    EXPECT_EQ(pushed.size(), 7u);
    for (const auto& words : pushed) EXPECT_EQ(words, program);
    // Frame 119 has just begun a new walk out, so the enemy must still be moving.
    EXPECT_TRUE(enemy->brain->isMovePosition());
}

// A smoke test: each script has to return 0 in every frame and print nothing. Where the enemy goes
// is not checked.
TEST_F(BehaviourScriptTest, TheSampleBehavioursRunQuietlyOnAFieldEnemy) {
    const std::vector<std::string> names = {"ai_move",      "ai_party", "ai_tracking",
                                            "ai_tracking2", "ai_wait",  "ai_wait_npc"};
    for (const std::string& name : names) {
        const std::filesystem::path source =
            z64test::sourceRoot() / "sample-data" / "Script" / (name + ".nut");
        const std::vector<std::uint8_t> bytes =
            z64test::readKnownAnswer(std::filesystem::path("sample-data/Script") / (name + ".nut"));
        ASSERT_FALSE(bytes.empty()) << source;
        // The file has to be in the test's Script folder before loadScript looks for it. All the
        // scripts are loaded before the first one runs.
        ASSERT_TRUE(z64test::writeScriptFile(root.folder / "Script" / (name + ".nut"), bytes));
        ASSERT_EQ(core->loadScript(name, 0), 0) << name << ": " << printed;
    }
    // The player inside the enemy's range at first, far away later.
    for (const std::string& name : names) {
        // A new brain for each script, so that no state or move order carries over from the one
        // before.
        ASSERT_TRUE(enemy->setBrain(kBrainKindEnemy, true));
        for (int f = 0; f < 90; ++f) {
            if (f == 45) player->setPosition({5000.0f, 0.0f, 5000.0f, 0.0f});
            EXPECT_EQ(frame(name, 0.1f), 0) << name << " frame " << f;
            // Set after the frame, so the script sees it one frame later: true after frames 0, 7,
            // 14 and so on, and visible in frames 1, 8, 15.
            enemy->motionEnded = (f % 7) == 0;
        }
        // Puts the player back in range for the next script, which would otherwise start with the
        // far position of frame 45.
        player->setPosition({150.0f, 0.0f, 40.0f, 0.0f});
        EXPECT_EQ(printed, "") << name;
        printed.clear();
    }
}

}  // namespace behaviour_script_test
