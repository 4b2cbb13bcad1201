// The battle HUD manager's layouts, parts and passes.
#include "battle/hud/btl_hud_mgr.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "battle/hud/btl_hud.h"
#include "battle/hud/btl_hud_damage.h"
#include "battle/hud/btl_hud_message.h"
#include "battle/hud/btl_hud_small.h"
#include "battle/hud/btl_hud_test_support.h"
#include "battle/hud/btl_hud_turn.h"
#include "ui/anim/ui_anim_ctrl.h"

namespace btl_hud_mgr_test {
namespace {

using btl_hud_test::BtlHudTest;
using btl_hud_test::el;
using btl_hud_test::Element;
using btl_hud_test::layoutXml;

// The parts' root node names by index; none for the result and cut-in parts.
const char* const kRootNames[BtlHudMgr::kParts] = {
    "timeline", "round",  "party", "monster", "party",     "command", nullptr,
    "common",   "damage", "skill", "actname", "chainlink", "chain",   nullptr,
};
// Layout index for the root name at the same position, so part 11 is "chainlink" in layout 1. The
// -1 entries pair with null names and must not be used as an index; the name is tested first.
const int kRootLayouts[BtlHudMgr::kParts] = {1, 2, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, -1};

Element node(const char* name, std::vector<Element> children = {}) {
    return el("node", {{"name", name}}, std::move(children));
}

// Eight nodes serve nine parts, because kParty and kHelp both sit on "party".
std::vector<Element> mainNodes() {
    return {node("party"),  node("monster"), node("command"), node("common"),
            node("damage"), node("skill"),   node("actname"), node("chain")};
}
// Roots for kTurn and kBurst, the two parts that live on the timeline layout.
std::vector<Element> timelineNodes() { return {node("timeline"), node("chainlink")}; }
std::vector<Element> frontNodes() { return {node("round")}; }

// A part that notes its update, what it saw of a watched part and of a watched animation, and
// its show and hide.
class ProbePart : public BtlHud {
public:
    // The log belongs to the fixture and has to outlive the probe. It does, as each manager that
    // owns probes is local to a test body.
    ProbePart(vantor::UINode* root, int index, std::vector<std::string>* log)
        : BtlHud(root), index(index), log(log) {}
    // Reads the watched part's root at the moment of the call, so the line records whether a
    // release had already happened, for example "update 1 sees none".
    bool update(float) override {
        std::string line = "update " + std::to_string(index);
        if (watched != nullptr) line += watched->root != nullptr ? " sees root" : " sees none";
        log->push_back(line);
        // Copied during the update pass, which lets a test tell whether the layouts were animated
        // before or after it.
        if (anim != nullptr) animTimeSeen = anim->time;
        return root != nullptr;
    }
    void open() override {}
    void close() override {}
    void show(float) override { log->push_back("show " + std::to_string(index)); }
    void hide(float) override { log->push_back("hide " + std::to_string(index)); }

    int index;
    std::vector<std::string>* log;
    const BtlHud* watched = nullptr;
    const vantor::UIAnimCtrl* anim = nullptr;
    // Keeps -100 until an update with anim set overwrites it.
    float animTimeSeen = -100.0f;
};

class BtlHudMgrTest : public BtlHudTest {
protected:
    void SetUp() override {
        BtlHudTest::SetUp();
        // From here on the manager's noteHudCall strings land in calls, which the tests compare or
        // clear.
        btlHudCallLog = &calls;
    }
    // The test's own manager is already destroyed here. The log pointer must be cleared before the
    // calls vector dies with the fixture, and the damage manager must stop pointing at the dead
    // manager's part.
    void TearDown() override {
        btlHudCallLog = nullptr;
        // The recording battle's own HUD takes its damage part back.
        battle.damage.hud = battle.hud.damage();
        BtlHudTest::TearDown();
    }
    // The layout files at their real places, written with "/".
    void writeLayout(int layout, std::vector<Element> children) {
        std::string path = BtlHudMgr::kLayoutFiles[layout];
        for (char& c : path) c = c == '\\' ? '/' : c;
        write(path, layoutXml(std::move(children)));
    }
    void writeThree() {
        writeLayout(BtlHudMgr::kMain, mainNodes());
        writeLayout(BtlHudMgr::kTimeline, timelineNodes());
        writeLayout(BtlHudMgr::kFront, frontNodes());
    }
    ProbePart* putProbe(BtlHudMgr& hud, int index, vantor::UINode* root) {
        mgfx::IMemoryAllocator* heap = nullptr;
        auto* probe = vantor::defaultHeapNew<ProbePart>(heap, root, index, &probes);
        // The manager takes ownership and needs the heap that defaultHeapNew answered in order to
        // free the probe. The returned pointer is only for looking and dies with the manager or
        // when the slot is replaced.
        hud.replacePart(index, probe, heap);
        return probe;
    }
    std::vector<std::string> calls;
    std::vector<std::string> probes;
};

// Runs on the base fixture, so no call log is attached and the TearDown of BtlHudMgrTest does not
// apply.
TEST_F(BtlHudTest, PartsWithoutLayoutsAreRootless) {
    BtlHudMgr hud(&battle);
    // Skips create on purpose of the case: with no layout loaded, the node lookup answers null for
    // every part.
    hud.createParts();
    for (int i = 0; i < BtlHudMgr::kParts; ++i) {
        ASSERT_NE(hud.part(i), nullptr) << i;
        EXPECT_EQ(hud.part(i)->root, nullptr) << i;
    }
    // createParts pointed the damage manager at this hud's part, which dies at the end of the
    // scope, so the pointer is handed back here.
    battle.damage.hud = battle.hud.damage();
}

// The "\" paths resolve through the file layer to the files written with "/".
TEST_F(BtlHudMgrTest, CreateLoadsThreeLayoutsInOrderThenPartsOnTheirNodes) {
    writeThree();
    BtlHudMgr hud(&battle);
    hud.create();
    // Three loads followed by fourteen creates, so a part made before the last layout was loaded
    // would break the comparison.
    std::vector<std::string> expected = {"load main", "load timeline", "load front"};
    for (int i = 0; i < BtlHudMgr::kParts; ++i)
        expected.push_back("create " + std::to_string(i) + (kRootNames[i] ? " root" : " none"));
    EXPECT_EQ(calls, expected);
    for (int layout = BtlHudMgr::kMain; layout <= BtlHudMgr::kFront; ++layout)
        ASSERT_NE(hud.layout(layout).getRoot(), nullptr) << layout;
    // create leaves these two alone; other tests load them by hand.
    EXPECT_EQ(hud.layout(BtlHudMgr::kCutin).getRoot(), nullptr);
    EXPECT_EQ(hud.layout(BtlHudMgr::kResult).getRoot(), nullptr);
    for (int i = 0; i < BtlHudMgr::kParts; ++i) {
        ASSERT_NE(hud.part(i), nullptr) << i;
        vantor::UINode* want =
            kRootNames[i] != nullptr ? find(hud.layout(kRootLayouts[i]), kRootNames[i]) : nullptr;
        // Without this check a node missing from the layout would give null on both sides below,
        // and the comparison would pass for the wrong reason.
        if (kRootNames[i] != nullptr) {
            ASSERT_NE(want, nullptr) << i;
        }
        EXPECT_EQ(hud.part(i)->root, want) << i;
    }
    // Two parts on one node, which is why releasing one of them must not disturb the other.
    EXPECT_EQ(hud.help()->root, hud.part(BtlHudMgr::kParty)->root);
    EXPECT_EQ(battle.damage.hud, hud.damage());
}

// A node the layout lacks, or a layout that does not load, leaves those parts rootless and
// inert; the banner part still answers true.
TEST_F(BtlHudMgrTest, MissingNodesAndLayoutsLeavePartsInert) {
    // The main layout loads but lacks most of its nodes, which is a different route to a null root
    // from a layout that fails to load.
    writeLayout(BtlHudMgr::kMain, {node("monster"), node("damage")});
    // Wrong root element and no closing tag, so the load fails although the file exists.
    write("Saves/ui/z64_battle/uil_z64_battle_timeline.xml", "<notroot><node name=\"timeline\"/>");
    // No front layout at all.
    BtlHudMgr hud(&battle);
    // Has to carry on past both failures, since the main layout's two nodes are still expected to
    // be found.
    hud.create();
    EXPECT_EQ(hud.layout(BtlHudMgr::kTimeline).getRoot(), nullptr);
    EXPECT_EQ(hud.layout(BtlHudMgr::kFront).getRoot(), nullptr);
    EXPECT_NE(hud.part(BtlHudMgr::kMonster)->root, nullptr);
    EXPECT_NE(hud.damage()->root, nullptr);
    // kTurn and kBurst lose their roots with the timeline, kRound with the absent front file, and
    // the others because the main layout has no such node.
    for (int i : {BtlHudMgr::kTurn, BtlHudMgr::kRound, BtlHudMgr::kParty, BtlHudMgr::kHelp,
                  BtlHudMgr::kCommand, BtlHudMgr::kCommon, BtlHudMgr::kSkill, BtlHudMgr::kMessage,
                  BtlHudMgr::kBurst, BtlHudMgr::kChain})
        EXPECT_EQ(hud.part(i)->root, nullptr) << i;
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (BtlHud* part : {static_cast<BtlHud*>(hud.turn()), static_cast<BtlHud*>(hud.round()),
                         static_cast<BtlHud*>(hud.help()), static_cast<BtlHud*>(hud.common()),
                         static_cast<BtlHud*>(hud.cutin()), static_cast<BtlHud*>(hud.result())})
        EXPECT_FALSE(part->update(0.1f));
    EXPECT_TRUE(hud.message()->update(0.1f));
    // Rootless show, hide and the turn part's operations touch nothing.
    hud.turn()->show(0.0f);
    hud.turn()->hide(0.0f);
    // Nothing is asserted after these calls; the check is that they return without touching the
    // null root.
    hud.turn()->setCard(0, false, 3, 0);
    hud.turn()->setLinks(2, {0, 5});
    hud.round()->openYesNo();
    EXPECT_FALSE(hud.round()->isRoundStartPlaying());
    // Still true although several parts answer false, since the manager ignores their answers.
    EXPECT_TRUE(hud.update(0.1f));
}

// Releases first, then every update, then the layouts' animations.
TEST_F(BtlHudMgrTest, UpdateReleasesBeforeUpdatingAndAnimatesLast) {
    // An animation inside the main layout that starts with a delay; it is the clock used to see
    // when the layouts are animated.
    writeLayout(BtlHudMgr::kMain,
                {node("party", {el("anim_ctrl", {{"name", "pulse"}, {"delay", "1"}})})});
    writeLayout(BtlHudMgr::kTimeline, timelineNodes());
    writeLayout(BtlHudMgr::kFront, frontNodes());
    BtlHudMgr hud(&battle);
    hud.create();
    vantor::UIAnimCtrl* pulse = hud.layout(BtlHudMgr::kMain).findAnimCtrl("party/pulse");
    ASSERT_NE(pulse, nullptr);
    pulse->play(true);
    const float before = pulse->time;
    // Index 1 is updated long before index 13. If releasing and updating were done part by part in
    // one loop, part 1 would still see the root of part 13; "sees none" shows that the whole
    // release pass came first.
    ProbePart* first = putProbe(hud, BtlHudMgr::kRound, hud.layout(BtlHudMgr::kMain).getRoot());
    ProbePart* last = putProbe(hud, BtlHudMgr::kCutinPart, hud.layout(BtlHudMgr::kMain).getRoot());
    first->watched = last;
    first->anim = pulse;
    last->releaseRequested = true;
    hud.update(0.1f);
    // Only the probes write to this log. Part 13 is still updated after losing its root, and its
    // line has no suffix because it watches nothing.
    EXPECT_EQ(probes, (std::vector<std::string>{"update 1 sees none", "update 13"}));
    EXPECT_EQ(last->root, nullptr);
    EXPECT_FALSE(last->releaseRequested);
    EXPECT_NE(first->root, nullptr);
    // Exact equality holds because the time had not been advanced when the probe copied it; the
    // next check shows that it moved within the same update call.
    EXPECT_EQ(first->animTimeSeen, before);
    EXPECT_GT(pulse->time, before);

    // The turn part's close takes effect at the next update, and only then.
    vantor::UINode* timeline = hud.turn()->root;
    ASSERT_NE(timeline, nullptr);
    // close hides the node at once but only requests the release, so root keeps its value until
    // the next update's release pass.
    hud.turn()->close();
    EXPECT_EQ(hud.turn()->root, timeline);
    EXPECT_FALSE(timeline->isVisible());
    hud.update(0.1f);
    // The release clears both the root and the request, so it is not repeated in later frames.
    EXPECT_EQ(hud.turn()->root, nullptr);
    EXPECT_FALSE(hud.turn()->releaseRequested);
}

TEST_F(BtlHudMgrTest, ShowAllSkipsTheCommandMenuHideAllHidesEveryPart) {
    BtlHudMgr hud(&battle);
    hud.createParts();
    // Every slot gets a probe, including the command menu's, so a show sent there by mistake would
    // appear in the log.
    for (int i = 0; i < BtlHudMgr::kParts; ++i) putProbe(hud, i, nullptr);
    hud.replacePart(BtlHudMgr::kChain, nullptr, nullptr);  // an empty slot is skipped
    hud.showAll(0.5f);
    hud.hideAll(0.3f);
    std::vector<std::string> expected;
    // Expects twelve shows, without 5 and 12, and then thirteen hides, without 12 only. The
    // command menu is left out of the first list but not the second.
    for (int i = 0; i < BtlHudMgr::kParts; ++i)
        if (i != BtlHudMgr::kCommand && i != BtlHudMgr::kChain)
            expected.push_back("show " + std::to_string(i));
    for (int i = 0; i < BtlHudMgr::kParts; ++i)
        if (i != BtlHudMgr::kChain) expected.push_back("hide " + std::to_string(i));
    EXPECT_EQ(probes, expected);
}

TEST_F(BtlHudMgrTest, ReleasingTheHelpPartLeavesThePartyPanelsRoot) {
    writeThree();
    BtlHudMgr hud(&battle);
    hud.create();
    vantor::UINode* party = hud.part(BtlHudMgr::kParty)->root;
    ASSERT_NE(party, nullptr);
    // Only files a request; the update after it does the release.
    hud.help()->close();
    hud.update(0.1f);
    EXPECT_EQ(hud.help()->root, nullptr);
    // Releasing clears the help part's own pointer and leaves the shared node and the party
    // panel's pointer to it alone.
    EXPECT_EQ(hud.part(BtlHudMgr::kParty)->root, party);
    // The common part's close clears a request instead.
    hud.common()->releaseRequested = true;
    // With the request cleared before the update, the release pass passes this part by and its
    // root survives.
    hud.common()->close();
    hud.update(0.1f);
    EXPECT_NE(hud.common()->root, nullptr);
}

TEST_F(BtlHudMgrTest, ReleaseForResultKeepsTheResultPartAndItsLayouts) {
    writeThree();
    writeLayout(BtlHudMgr::kCutin, {node("cutin")});
    writeLayout(BtlHudMgr::kResult, {node("result")});
    BtlHudMgr hud(&battle);
    hud.create();
    // create does not load layouts 3 and 4, so they are loaded here to have something that must
    // survive.
    ASSERT_TRUE(hud.layout(BtlHudMgr::kCutin).load(BtlHudMgr::kLayoutFiles[BtlHudMgr::kCutin]));
    ASSERT_TRUE(hud.layout(BtlHudMgr::kResult).load(BtlHudMgr::kLayoutFiles[BtlHudMgr::kResult]));
    vantor::UINode* resultRoot = find(hud.layout(BtlHudMgr::kResult), "result");
    ProbePart* result = putProbe(hud, BtlHudMgr::kResultPart, resultRoot);
    ProbePart* cutin = putProbe(hud, BtlHudMgr::kCutinPart, find(hud.layout(3), "cutin"));
    // A pending request on the result part, to show that releaseForResult neither acts on it nor
    // clears it.
    result->releaseRequested = true;
    // Drops the entries from create so that only the unloads remain to compare.
    calls.clear();
    hud.releaseForResult();
    EXPECT_EQ(calls, (std::vector<std::string>{"unload front", "unload timeline", "unload main"}));
    for (int i = 0; i < BtlHudMgr::kParts; ++i)
        if (i != BtlHudMgr::kResultPart) {
            EXPECT_EQ(hud.part(i)->root, nullptr) << i;
        }
    // The cut-in part loses its root even though its layout stays loaded: parts and layouts are
    // kept by separate rules.
    EXPECT_EQ(cutin->root, nullptr);
    EXPECT_EQ(result->root, resultRoot);
    EXPECT_TRUE(result->releaseRequested);
    for (int layout = BtlHudMgr::kMain; layout <= BtlHudMgr::kFront; ++layout)
        EXPECT_EQ(hud.layout(layout).getRoot(), nullptr) << layout;
    EXPECT_NE(find(hud.layout(BtlHudMgr::kCutin), "cutin"), nullptr);
    EXPECT_NE(find(hud.layout(BtlHudMgr::kResult), "result"), nullptr);
    // The frame after still runs over what is left.
    EXPECT_TRUE(hud.update(0.1f));
    EXPECT_TRUE(hud.draw());
}

TEST_F(BtlHudMgrTest, DrawsMainTimelineSortedFrontCutinResult) {
    writeThree();
    BtlHudMgr hud(&battle);
    hud.create();
    calls.clear();
    hud.draw();
    // The cut-in and result layouts have no root yet and so leave no entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"draw main", "draw sorted timeline", "draw front"}));
    writeLayout(BtlHudMgr::kCutin, {node("cutin")});
    writeLayout(BtlHudMgr::kResult, {node("result")});
    ASSERT_TRUE(hud.layout(BtlHudMgr::kCutin).load(BtlHudMgr::kLayoutFiles[BtlHudMgr::kCutin]));
    ASSERT_TRUE(hud.layout(BtlHudMgr::kResult).load(BtlHudMgr::kLayoutFiles[BtlHudMgr::kResult]));
    // Removes the timeline from the middle of the order, showing that a layout is skipped by its
    // missing root and the ones after it still draw.
    hud.layout(BtlHudMgr::kTimeline).unload();
    calls.clear();
    hud.draw();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"draw main", "draw front", "draw cutin", "draw result"}));
}

// The transform pass on a worker while the game thread waits for it.
TEST_F(BtlHudMgrTest, TransformPassRunsOnAWorker) {
    writeLayout(BtlHudMgr::kMain,
                {el("node", {{"name", "party"}, {"pos", "100,50,0"}}, {node("inner")})});
    writeLayout(BtlHudMgr::kTimeline, timelineNodes());
    writeLayout(BtlHudMgr::kFront, frontNodes());
    BtlHudMgr hud(&battle);
    hud.create();
    vantor::UINode* inner = find(hud.layout(BtlHudMgr::kMain), "inner");
    ASSERT_NE(inner, nullptr);
    // Set after loading and relative to the parent at 100,50, so the transform pass must combine
    // them: 100 + 7 = 107 and 50 + 3 = 53.
    inner->position = {7.0f, 3.0f, 0.0f, 0.0f};
    bool answered = false;
    std::thread worker([&] { answered = hud.updateTransforms(); });
    // join orders the worker's write of answered before the read below, so a plain bool is enough.
    // It also keeps the layouts from being used on two threads at once.
    worker.join();
    EXPECT_TRUE(answered);
    for (int layout = BtlHudMgr::kMain; layout <= BtlHudMgr::kFront; ++layout)
        EXPECT_TRUE(hud.layout(layout).transformsValid()) << layout;
    const Vector4 world = inner->getWorldPosition();
    EXPECT_FLOAT_EQ(world.x, 107.0f);
    EXPECT_FLOAT_EQ(world.y, 53.0f);
}

}  // namespace
}  // namespace btl_hud_mgr_test
