// The field animation core over a stage whose parts are built from placement data written in
// code ("xAM_", "xBK_", "xGL_" and numbered parts, with and without a motion) and over the
// character manager's objects: looping parts and objects, numbered animations and their states,
// the world's map-animation play, break parts, the nearest-part lookups and the fade to white.
#include "field/chara/fm_animation_core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "event/chara/chara.h"
#include "event/chara/chara_test_support.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_object.h"
#include "field/data/fm_data_animation.h"
#include "field/data/fm_data_gimmick.h"
#include "field/data/fm_data_infomation.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "gfx/model/motion_data.h"
#include "scene/stage/field_stage.h"
#include "scene/stage/map_parts.h"
#include "scene/stage/placement_test_support.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/motion_file_writer.h"
#include "testing/placement_writer.h"

namespace fm_animation_core_test {

using vantor::VNFieldObject;
using Parts = std::vector<VNFieldObject*>;

// buildStage registers its package under this path and passes the same path to the parts' build,
// which finds the model and the motion through it.
constexpr const char* kObjectPath = "Field/ANIM/ANIM_Obj.vantor.gz";
constexpr float kMotionSeconds = 10.0f;
// Object package entries: a plain model and a motion.
constexpr std::uint32_t kModelEntry = 0;
// Entry numbers are positions in the list buildStage gives to package: the model comes first, the
// motion second, and the two must stay in step.
constexpr std::uint32_t kMotionEntry = 1;

// A part to place: only x, y and z of the position are used, and motion false gives a part with
// nothing to play.
struct PartSpec {
    std::string name;
    Vector4 at;
    bool motion = true;
};

// Only the fields addAnimationParts reads are open to the caller; it gets the number and the
// pattern as separate arguments, so those stay blank here. The last three arguments are loop, hold
// and auto-play in that order: 0, 1, 0 means no loop, hold set, no auto-play.
FieldMotionDefaults motionRecord(float start, float end, float speed, std::uint8_t loop,
                                 std::uint8_t hold, std::uint8_t restart) {
    return FieldMotionDefaults{-1, nullptr, start, end, speed, loop, hold, restart, 0};
}

// Holds the table, core, characters and stage that the core works across. Tests fill the stage
// with buildStage and the character manager with addObject, run one core call, then read each
// character's play state or colour.
class AnimationCoreTest : public chara_event_test::CharaEventTest {
protected:
    void SetUp() override {
        CharaEventTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before building on it.
        if (HasFatalFailure()) return;
        // The core is never handed the table; setupAnimations reaches it through
        // FMDataAnimation::instance().
        table = std::make_unique<FMDataAnimation>();
        table->load();
        core = std::make_unique<FMAnimationCore>();
    }
    // The order follows who points at whom: the core holds bare pointers to the stage's parts and
    // goes first, and the stage goes before the placement data it was built from. Left to the
    // destructors, the members would die in reverse order of declaration, with the stage ahead of
    // the core.
    void TearDown() override {
        core.reset();
        characters.reset();
        stage.reset();
        // Null when SetUp stopped early or buildStage failed before the placement was made.
        if (placement != nullptr) placement->release();
        placement = nullptr;
        // Counted after the release, so any placement memory still held shows up as a leak.
        EXPECT_EQ(placementAllocator.live(), 0);
        table.reset();
        CharaEventTest::TearDown();
    }

    // Writes a motion file in memory and puts it through the real loader, so the length the core
    // reads is the one parsed from the file.
    static mgfx::CMotionData* motionData() {
        z64test::MotionFilePlan plan;
        plan.duration = kMotionSeconds;
        plan.flags = 0x21;  // time mode 1: speed x dt
        plan.groups.resize(1);
        const std::vector<std::uint8_t> bytes = z64test::motionFile(plan);
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        return mgfx::loadMotionData(&stream, nullptr);
    }

    // The stage's parts, one placement group each, in the order given.
    void buildStage(const std::vector<PartSpec>& specs) {
        // The list order fixes the entry numbers: index 0 is kModelEntry and index 1 is
        // kMotionEntry.
        held.push_back(package(kObjectPath,
                               {modelHandle("objs/plain"), loaded("objs/turn.v9a", motionData())}));
        ASSERT_NE(held.back(), nullptr);
        z64test::PlacementFile plan;
        // One group for each spec keeps the parts in the order of the specs, which is what lets
        // part(i) stand for the i-th one.
        for (const PartSpec& spec : specs) {
            z64test::PlacementGroup group = vantor::stage_test::placementModelGroup(
                kModelEntry,
                {z64test::placementInstance(spec.name, {spec.at.x, spec.at.y, spec.at.z})});
            // Leaving this word alone is what gives a part without motions, the case
            // setAnimationState skips.
            if (spec.motion) group.words[z64test::kPlacementMotionWord] = kMotionEntry;
            plan.objects.push_back(group);
        }
        placement = vantor::stage_test::placementData(plan, &placementAllocator);
        ASSERT_NE(placement, nullptr);
        stage = std::make_unique<vantor::VNFieldStage>();
        stage->parts().build(placement, kObjectPath, nullptr, nullptr, nullptr, nullptr);
        // Guards part(i), which indexes the list without a check of its own.
        ASSERT_EQ(stage->parts().parts().size(), specs.size());
    }
    VNFieldObject* part(std::size_t i) const { return stage->parts().parts()[i]; }

    // A gimmick model object of the character manager; its Chara gets the render flags and,
    // when asked, one motion.
    Chara* addObject(std::uint32_t renderFlags, bool withMotion) {
        // Made with the first object. Objects join its list in call order, so the first one added
        // is objects[0]; the break test relies on that.
        if (characters == nullptr) characters = std::make_unique<FMCharacterCore>();
        FMObject* object = vantor::newObject<FMObject>(400 + nextChara++, 0, -1, true);
        EXPECT_NE(object, nullptr);
        if (object == nullptr) return nullptr;
        characters->objects.push_back(object);
        Chara* chara = object->chara;
        EXPECT_NE(chara, nullptr);
        if (chara == nullptr) return nullptr;
        // Replaces the whole flag word, so the Chara carries exactly the bits the test names and
        // none from its construction.
        chara->renderFlags = renderFlags;
        if (withMotion) {
            // The counter has already moved on, so the first object's motion is named object1;
            // each object gets a name of its own.
            chara->motionController.addMotionResource(
                loaded("objs/object" + std::to_string(nextChara) + ".v9a", motionData()), false);
            // Checked here so that a motion of -1 seen later means nothing was played, not that
            // the motion never arrived.
            EXPECT_TRUE(chara->motionController.acceptLoadedMotions());
        }
        return chara;
    }

    // The state of the motion now playing; a motion of -1 means none is.
    static const vantor::MotionPlayState& playing(const vantor::VNCharacterBase& c) {
        return c.motionController.current();
    }
    // The motion as nothing had played it.
    static void stopMotion(vantor::VNCharacterBase& c) { c.motionController.stop(); }

    std::unique_ptr<FMDataAnimation> table;
    std::unique_ptr<FMAnimationCore> core;
    std::unique_ptr<FMCharacterCore> characters;
    std::unique_ptr<vantor::VNFieldStage> stage;
    z64test::FailingAllocator placementAllocator;
    // A bare pointer that TearDown releases by hand; the stage only uses the data.
    vantor::VNResourceOpl2* placement = nullptr;
    std::int32_t nextChara = 0;
};

TEST_F(AnimationCoreTest, LoopPartsAndFlaggedObjectsLoopTheirWholeMotion) {
    // A tagged part with a motion, a tagged one without, and an untagged one that has a motion and
    // so could play if it were picked by mistake.
    buildStage(
        {{"wheel_xAM_", {0, 0, 0, 0}}, {"mill_xAM_", {5, 0, 0, 0}, false}, {"door", {9, 0, 0, 0}}});
    VNFieldObject* wheel = part(0);
    VNFieldObject* mill = part(1);
    VNFieldObject* door = part(2);
    // Whatever the stage's build left, the core sets the loop up again.
    stopMotion(*wheel);
    // Values the setup must overwrite: speed 3, start 2 and no loop become 1, -1 and looping.
    wheel->animationSpeed = 3.0f;
    wheel->animationStart = 2.0f;
    wheel->animated = false;
    Chara* flagged = addObject(0x400u, true);
    Chara* plain = addObject(0x40000u, true);
    ASSERT_NE(flagged, nullptr);
    ASSERT_NE(plain, nullptr);

    core->setupAnimations(20, stage.get());

    EXPECT_EQ(core->loopParts(), (Parts{wheel, mill}));
    // The mill has no motion, yet it takes the same settings, since setupAnimations does not ask
    // for a motion before storing them.
    for (VNFieldObject* p : {wheel, mill}) {
        EXPECT_EQ(p->animationStart, -1.0f);
        EXPECT_EQ(p->animationEnd, -1.0f);
        EXPECT_EQ(p->animationSpeed, 1.0f);
        EXPECT_TRUE(p->animated);
    }
    EXPECT_EQ(playing(*wheel).motion, 0);
    EXPECT_TRUE(playing(*wheel).loop);
    EXPECT_EQ(playing(*wheel).start, -1.0f);
    EXPECT_EQ(playing(*wheel).end, -1.0f);
    EXPECT_EQ(playing(*wheel).speed, 1.0f);
    EXPECT_EQ(playing(*door).motion, -1) << "not a loop part";
    EXPECT_EQ(playing(*flagged).motion, 0);
    EXPECT_TRUE(playing(*flagged).loop);
    EXPECT_EQ(playing(*flagged).end, -1.0f);
    EXPECT_EQ(playing(*plain).motion, -1) << "only the loop flag 0x400";
    EXPECT_EQ(core->lookupAnimation(0), nullptr) << "the table names no pattern";
    EXPECT_TRUE(core->breakParts().empty());
    EXPECT_TRUE(core->glowParts().empty());

    // Without a stage the objects still loop; clear forgets every list.
    stopMotion(*flagged);
    // clear does not stop motions. The object was stopped just before, so the motion 0 seen below
    // must come from the second setup.
    core->clear();
    core->setupAnimations(20, nullptr);
    EXPECT_TRUE(core->loopParts().empty());
    EXPECT_EQ(playing(*flagged).motion, 0);
}

TEST_F(AnimationCoreTest, NumberedAnimationsTakeTheirRecordAndOnlyAutoPlayOnesStart) {
    // The names are chosen for the patterns used below: "gate" takes two parts, "gateA" and "lift"
    // one each, and "well" is never matched.
    buildStage({{"gateA_3", {0, 0, 0, 0}},
                {"gateB_3", {1, 0, 0, 0}, false},
                {"lift_7", {2, 0, 0, 0}},
                {"well", {3, 0, 0, 0}}});
    VNFieldObject* gateA = part(0);
    VNFieldObject* gateB = part(1);
    VNFieldObject* lift = part(2);
    // Read from the part rather than written as 10, so the last check compares against what the
    // core itself sees.
    const float length = gateA->motionController.getMotionLength(0);
    ASSERT_GT(length, 9.0f);

    core->addAnimationParts(3, "gate", motionRecord(-1.0f, -1.0f, 2.0f, 0, 1, 0), stage.get());
    core->addAnimationParts(7, "lift", motionRecord(2.0f, 5.0f, 0.5f, 1, 0, 1), stage.get());
    // gateA already belongs to number 3; this puts it under 7 too and overwrites its settings with
    // 1 to 4 at speed 1.5.
    core->addAnimationParts(7, "gateA", motionRecord(1.0f, 4.0f, 1.5f, 1, 0, 0), stage.get());
    // Asks for auto-play but matches no part: nothing starts, and number 9 still gets an empty
    // list.
    core->addAnimationParts(9, "nothing", motionRecord(0.0f, 1.0f, 1.0f, 1, 0, 1), stage.get());

    ASSERT_NE(core->lookupAnimation(3), nullptr);
    EXPECT_EQ(*core->lookupAnimation(3), (Parts{gateA, gateB}));
    ASSERT_NE(core->lookupAnimation(7), nullptr);
    EXPECT_EQ(*core->lookupAnimation(7), (Parts{lift, gateA})) << "patterns append in order";
    ASSERT_NE(core->lookupAnimation(9), nullptr);
    EXPECT_TRUE(core->lookupAnimation(9)->empty());
    EXPECT_EQ(core->lookupAnimation(4), nullptr);

    // Number 3's record is checked on gateB because gateA no longer holds it.
    EXPECT_EQ(gateB->animationStart, 0.0f) << "a negative start is the first frame";
    EXPECT_EQ(gateB->animationEnd, 0.0f) << "a negative end is the length: none without motion";
    EXPECT_EQ(gateB->animationSpeed, 2.0f);
    EXPECT_TRUE(gateB->animationFlag);
    EXPECT_FALSE(gateB->animated);
    EXPECT_EQ(playing(*gateB).motion, -1);

    // gateA took number 7's record last.
    EXPECT_EQ(gateA->animationStart, 1.0f);
    EXPECT_EQ(gateA->animationEnd, 4.0f);
    EXPECT_FALSE(gateA->animationFlag);
    EXPECT_TRUE(gateA->animated);
    // Being in a list starts nothing; only the record's last byte does, and it is 0 in both
    // records gateA has taken.
    EXPECT_EQ(playing(*gateA).motion, -1) << "no auto-play";

    EXPECT_EQ(lift->animationStart, 2.0f);
    EXPECT_EQ(lift->animationEnd, 5.0f);
    EXPECT_EQ(playing(*lift).motion, 0) << "auto-play";
    // No time has passed since the play, so the current frame is still the start, 2.
    EXPECT_EQ(playing(*lift).frame, 2.0f);
    EXPECT_EQ(playing(*lift).end, 5.0f);
    EXPECT_TRUE(playing(*lift).loop);
    EXPECT_EQ(playing(*lift).speed, 0.5f);

    // A negative end takes motion 0's length on a part that has one.
    core->addAnimationParts(11, "gateA", motionRecord(-1.0f, -1.0f, 1.0f, 1, 0, 0), stage.get());
    // The same -1 gave gateB 0 above; here it gives the full length, because this part has a
    // motion 0.
    EXPECT_EQ(gateA->animationEnd, length);
}

TEST_F(AnimationCoreTest, StatesHoldOrPlayThePartsThatHaveMotionsAndAreRecorded) {
    buildStage(
        {{"gateA", {0, 0, 0, 0}}, {"gateB", {1, 0, 0, 0}, false}, {"post", {2, 0, 0, 0}, false}});
    VNFieldObject* gateA = part(0);
    VNFieldObject* gateB = part(1);
    core->addAnimationParts(3, "gate", motionRecord(1.0f, 6.0f, 2.0f, 1, 0, 0), stage.get());
    // Number 8 has a part but no motion among its parts, which is a different case from a number
    // with no list.
    core->addAnimationParts(8, "post", motionRecord(1.0f, 6.0f, 2.0f, 1, 0, 0), stage.get());

    // The frame range each state should play, given the stored range of 1 to 6.
    struct Case {
        std::int32_t state;
        float start, end;
    };
    for (const Case& c :
         {Case{FMAnimationCore::kHoldStart, 1.0f, 1.0f}, Case{FMAnimationCore::kPlay, 1.0f, 6.0f},
          Case{FMAnimationCore::kHoldEnd, 6.0f, 6.0f}}) {
        SCOPED_TRACE(c.state);
        // Stopped before every case, so motion 0 afterwards proves that this state's call played
        // it.
        stopMotion(*gateA);
        core->setAnimationState(3, c.state);
        EXPECT_EQ(playing(*gateA).motion, 0);
        EXPECT_EQ(playing(*gateA).start, c.start);
        EXPECT_EQ(playing(*gateA).frame, c.start);
        EXPECT_EQ(playing(*gateA).end, c.end);
        EXPECT_TRUE(playing(*gateA).loop);
        EXPECT_EQ(playing(*gateA).speed, 2.0f);
        EXPECT_EQ(core->animationState(3), c.state);
        EXPECT_EQ(playing(*gateB).motion, -1) << "no motions: skipped";
    }

    // Nothing plays and nothing is recorded without parts, without motions or for -1.
    core->setAnimationState(5, FMAnimationCore::kPlay);
    // The three calls are turned away at different points: 5 has no list, 8 has only a part
    // without a motion, and -1 is refused before any lookup.
    core->setAnimationState(8, FMAnimationCore::kPlay);
    core->setAnimationState(-1, FMAnimationCore::kPlay);
    EXPECT_EQ(core->animationState(5), -1);
    EXPECT_EQ(core->animationState(8), -1);
    EXPECT_EQ(core->animationState(-1), -1);
    // The refused calls also leave number 3 at the state of the loop's last case.
    EXPECT_EQ(core->animationState(3), FMAnimationCore::kHoldEnd);

    core->clear();
    EXPECT_EQ(core->animationState(3), -1);
    EXPECT_EQ(core->lookupAnimation(3), nullptr);
}

TEST_F(AnimationCoreTest, TheMapAnimationCommandStoresItsValuesInEveryPartAndPlays) {
    buildStage({{"gateA", {0, 0, 0, 0}}, {"gateB", {1, 0, 0, 0}, false}});
    VNFieldObject* gateA = part(0);
    VNFieldObject* gateB = part(1);
    // The record differs from the command below in every value (start 0, end 6, speed 1, no loop),
    // so each check shows a real overwrite.
    core->addAnimationParts(3, "gate", motionRecord(0.0f, 6.0f, 1.0f, 0, 0, 0), stage.get());

    core->playAnimation(3, 1.0f, 2.5f, 2.0f, true);
    // gateB has no motion but stores the values all the same; unlike setAnimationState,
    // playAnimation does not look for one.
    for (VNFieldObject* p : {gateA, gateB}) {
        EXPECT_EQ(p->animationStart, 1.0f);
        EXPECT_EQ(p->animationEnd, 2.5f);
        EXPECT_EQ(p->animationSpeed, 2.0f);
        EXPECT_TRUE(p->animated);
    }
    EXPECT_EQ(playing(*gateA).motion, 0);
    EXPECT_EQ(playing(*gateA).frame, 1.0f);
    EXPECT_EQ(playing(*gateA).end, 2.5f);
    EXPECT_TRUE(playing(*gateA).loop);
    EXPECT_EQ(playing(*gateA).speed, 2.0f);
    EXPECT_EQ(core->animationState(3), -1) << "a play is not a state";

    core->playAnimation(4, 0.0f, 1.0f, 1.0f, false);  // no such number
    EXPECT_EQ(gateA->animationEnd, 2.5f);
}

// Map 20's breakable rock (action 32, no object) stands at (25, 0, -10) m.
TEST_F(AnimationCoreTest, BreakPartsPlayOnceForBreakableGimmicksNotYetDone) {
    // Both tables are loaded before the gimmicks are created, and as locals they outlive the
    // destroy call at the end.
    FMDataInfomation information;
    information.load();
    FMDataGimmick kinds;
    kinds.load();
    FMGimmickCore::create();
    FMGimmickCore* gimmicks = FMGimmickCore::instance();
    ASSERT_NE(gimmicks, nullptr);
    gimmicks->createMapGimmicks(20);
    gimmicks->activateMap(20, -1);
    FMGimmick* rock = nullptr;
    // The rock is found by its action type, the same test collectBreakParts applies.
    for (FMGimmick* g : gimmicks->activeList()) {
        if (g->getActionType() == 32) rock = g;
    }
    ASSERT_NE(rock, nullptr);
    ASSERT_EQ(rock->object, nullptr);
    rock->state = 0;  // whatever the user data kept for it
    // At 100 units to the metre the rock stands at (2500, 0, -1000): the near part is 100 away and
    // the far one about 2693.
    buildStage({{"near_xBK_", {2500, 0, -900, 0}}, {"far_xBK_", {0, 0, 0, 0}}});
    VNFieldObject* nearPart = part(0);
    VNFieldObject* farPart = part(1);
    // Added in this order, the break-flagged object is objects[0] and the loop-flagged one
    // objects[1], as used further down.
    Chara* breakable = addObject(0x40000u, true);
    Chara* looping = addObject(0x400u, true);
    ASSERT_NE(looping, nullptr);

    // Each round starts afresh: motions are stopped so that any play seen belongs to this round,
    // and the lists are cleared so that the two parts are not collected a second time on top of
    // the first.
    const auto collectAgain = [&] {
        for (vantor::VNCharacterBase* c :
             std::vector<vantor::VNCharacterBase*>{nearPart, farPart, breakable, looping})
            stopMotion(*c);
        core->clear();
        core->collectBreakParts(stage.get());
    };

    collectAgain();
    EXPECT_EQ(core->breakParts(), (Parts{nearPart, farPart}));
    EXPECT_EQ(playing(*nearPart).motion, 0) << "the part nearest the rock breaks once";
    EXPECT_FALSE(playing(*nearPart).loop);
    EXPECT_EQ(playing(*nearPart).start, -1.0f);
    EXPECT_EQ(playing(*nearPart).end, -1.0f);
    EXPECT_EQ(playing(*nearPart).speed, 1.0f);
    EXPECT_EQ(playing(*farPart).motion, -1);
    EXPECT_EQ(playing(*breakable).motion, -1) << "not the rock's object";

    // Any state other than 0 counts as done, so the part is still collected but not played.
    rock->state = 1;  // done
    collectAgain();
    EXPECT_EQ(playing(*nearPart).motion, -1);

    // A rock with an object plays the object's break when its Chara carries the break flag,
    // and never a part.
    rock->state = 0;
    rock->object = characters->objects[0];
    collectAgain();
    EXPECT_EQ(playing(*breakable).motion, 0);
    EXPECT_FALSE(playing(*breakable).loop);
    EXPECT_EQ(playing(*breakable).end, -1.0f);
    EXPECT_EQ(playing(*nearPart).motion, -1);
    // This object's Chara has the loop flag but not the break flag, so nothing plays, and the near
    // part does not step in for it.
    rock->object = characters->objects[1];
    collectAgain();
    EXPECT_EQ(playing(*looping).motion, -1);
    EXPECT_EQ(playing(*nearPart).motion, -1);

    rock->object = nullptr;  // the character manager owns the objects
    FMGimmickCore::destroy();
}

TEST_F(AnimationCoreTest, NearestBreakAndGlowParts) {
    // The rocks lie 100 to either side of the origin, which makes a tie there. On the ground lampA
    // is at (60, 80), exactly 100 from the origin, and lampB is at 200.
    buildStage({{"rockA_xBK_", {100, 0, 0, 0}},
                {"rockB_xBK_", {-100, 0, 0, 0}},
                {"lampA_xGL_", {60, 500, 80, 0}},
                {"lampB_xGL_", {200, 0, 0, 0}},
                {"plain", {0, 0, 0, 0}}});
    VNFieldObject* rockA = part(0);
    VNFieldObject* rockB = part(1);
    VNFieldObject* lampA = part(2);
    VNFieldObject* lampB = part(3);
    core->collectBreakParts(stage.get());
    core->collectGlowParts(stage.get());
    EXPECT_EQ(core->breakParts(), (Parts{rockA, rockB}));
    EXPECT_EQ(core->glowParts(), (Parts{lampA, lampB}));

    struct Case {
        const char* what;
        Vector4 at;
        VNFieldObject* breakPart;
        VNFieldObject* glowPart;
    };
    // Worked distances: from x -0.01, lampA is about 100.006 away and drops out, while rockB
    // becomes the nearer rock. From (140, 0, 40) lampA is about 89.4 away and lampB about 72.1, so
    // both are in reach and the later one in the list wins.
    const std::vector<Case> cases = {
        {"a tie keeps the earlier; the lamp's height does not count", {0, 0, 0, 0}, rockA, lampA},
        {"just beyond 100", {-0.01f, 0, 0, 0}, rockB, nullptr},
        {"the point's own height counts", {0, 10, 0, 0}, rockA, nullptr},
        {"nearer the second", {-10, 0, 0, 0}, rockB, nullptr},
        {"break parts far away still count", {5000, 0, 0, 0}, rockA, nullptr},
        {"exactly 100 from the other lamp", {300, 0, 0, 0}, rockA, lampB},
        {"the nearer of two lamps in reach", {140, 0, 40, 0}, rockA, lampB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(core->nearestBreakPart(c.at), c.breakPart);
        EXPECT_EQ(core->nearestGlowPart(c.at), c.glowPart);
    }

    // Parts whose enabled byte is clear are passed over.
    rockA->ready = false;
    // The byte is cleared after collecting: the parts stay in the lists, and each lookup tests it
    // again.
    lampA->ready = false;
    EXPECT_EQ(core->nearestBreakPart({0, 0, 0, 0}), rockB);
    // lampB is still enabled, but at 200 it is out of reach.
    EXPECT_EQ(core->nearestGlowPart({0, 0, 0, 0}), nullptr);
    rockB->ready = false;
    EXPECT_EQ(core->nearestBreakPart({0, 0, 0, 0}), nullptr);
}

TEST_F(AnimationCoreTest, RunningHighlightsFadeBackToWhiteKeepingTheirAlpha) {
    buildStage({{"lampA_xGL_", {0, 0, 0, 0}}, {"lampB_xGL_", {5, 0, 0, 0}}});
    VNFieldObject* lampA = part(0);
    VNFieldObject* lampB = part(1);
    core->collectGlowParts(stage.get());
    // No motions are needed, as the fade looks only at the colour curve. The idle object has the
    // loop flag but no fade; the third has a running fade but not the flag.
    Chara* flagged = addObject(0x400u, false);
    Chara* flaggedIdle = addObject(0x400u, false);
    Chara* unflagged = addObject(0x80000u, false);
    ASSERT_NE(unflagged, nullptr);

    using Characters = std::vector<vantor::VNCharacterBase*>;
    const Vector4 highlight{1.25f, 1.25f, 1.25f, 0.6f};
    // Starts a two-second fade towards the highlight on each, as a field highlight still under way
    // would look.
    for (vantor::VNCharacterBase* c : Characters{lampA, flagged, unflagged}) {
        c->setColor({0.8f, 0.8f, 0.8f, 0.6f});
        c->fadeColor(highlight, 2.0f, 0);
        ASSERT_TRUE(c->colorCurve.isRunning());
    }
    lampB->setColor({0.5f, 0.5f, 0.5f, 0.7f});
    flaggedIdle->setColor({0.5f, 0.5f, 0.5f, 0.7f});

    core->fadeGlowToWhite(0.5f);

    for (vantor::VNCharacterBase* c : Characters{lampA, flagged}) {
        EXPECT_TRUE(c->colorCurve.isRunning());
        EXPECT_EQ(c->colorCurve.endValue().x, 1.0f);
        EXPECT_EQ(c->colorCurve.endValue().z, 1.0f);
        // The alpha comes from the character's current colour, 0.6 here, and not from the white
        // target.
        EXPECT_EQ(c->colorCurve.endValue().w, 0.6f);
        c->colorCurve.advance(0.5f);
        c->colorCurve.advance(0.01f);  // a tween ends on the step after it reached its length
        EXPECT_FALSE(c->colorCurve.isRunning()) << "over the time given";
    }
    // Its first fade is untouched, so it still heads for 1.25.
    EXPECT_EQ(unflagged->colorCurve.endValue().x, 1.25f) << "not a flagged object";
    for (vantor::VNCharacterBase* c : Characters{lampB, flaggedIdle}) {
        EXPECT_FALSE(c->colorCurve.isRunning()) << "no running curve, no fade";
        // An idle character stays at 0.5 rather than jumping to white.
        EXPECT_EQ(c->color.x, 0.5f);
    }
}

}  // namespace fm_animation_core_test
