// The cinema letterbox (its commands, animations, shown state and the current-letterbox
// pointer) and the portrait effect layers (creation and deletion by id, the words of the create
// command, the cameras' time scale and the layer cameras).
#include "widgets/balloon/buc_frame.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "camera/effect/camera_effect_test_support.h"
#include "camera/effect/effect_manager.h"
#include "camera/time/time_effect.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"
#include "widgets/balloon/balloon_test_support.h"
#include "widgets/balloon/buc_effect.h"
#include "widgets/balloon/buc_icon.h"

namespace {

// Builds a command as the receivers read it: word 0 is the code and the arguments follow from word
// 1.
EventCommand bucWords(std::initializer_list<std::int32_t> words) { return EventCommand(words); }

// Fixture with one loaded letterbox per test. The constructor of BucFrameGp reads its layout at
// once, so the layout file has to be written before the object is made.
class BucFrameTest : public balloon_test::BalloonLayoutTest {
protected:
    void SetUp() override {
        BalloonLayoutTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so the failure has
        // to be tested here before anything is built on it.
        if (HasFatalFailure()) return;
        writeLetterboxLayout();
        frame = std::make_unique<BucFrameGp>();
        // The tests below use both animations without a null check. A layout that failed to load
        // would leave them null, so the test ends here in that case.
        ASSERT_NE(frame->enterAnim(), nullptr);
        ASSERT_NE(frame->leaveAnim(), nullptr);
    }
    // The letterbox is destroyed first, while the services that the base class set up still exist
    // for its destructor.
    void releaseServices() override {
        frame.reset();
        BalloonLayoutTest::releaseServices();
    }
    // Needs a loaded layout with a root, which the assertions in SetUp stand for. The node is
    // looked up again at each call.
    vantor::UINode* cinemaFrame() const {
        return frame->layout()->getRoot()->findNode("cinema_frame");
    }

    // The current letterbox from SetUp on, until a test makes a newer one.
    std::unique_ptr<BucFrameGp> frame;
};

// The time word is in hundredths of a second and the speed is its reciprocal: 50 is 0.5 s and
// gives 2, 25 is 0.25 s and gives 4, 2 is 0.02 s and gives 50. A missing word counts as 0, and
// everything up to 0.01 s, negative times included, gives 1000.
TEST_F(BucFrameTest, OpenAndCloseCommandsSetTheSpeedAndPlay) {
    struct Case {
        std::int32_t code;
        std::initializer_list<std::int32_t> args;
        float speed;
    };
    const Case cases[] = {
        {BucFrameGp::kCmdOpen, {}, 1000.0f},   {BucFrameGp::kCmdOpen, {0}, 1000.0f},
        {BucFrameGp::kCmdOpen, {1}, 1000.0f},  {BucFrameGp::kCmdOpen, {-50}, 1000.0f},
        {BucFrameGp::kCmdOpen, {2}, 50.0f},    {BucFrameGp::kCmdOpen, {50}, 2.0f},
        {BucFrameGp::kCmdClose, {1}, 1000.0f}, {BucFrameGp::kCmdClose, {25}, 4.0f},
    };
    for (const Case& c : cases) {
        // A fresh letterbox for each row: its other animation has not been started by an earlier
        // row, so the check that it is not playing is meaningful.
        BucFrameGp box;
        vantor::UIAnimCtrl* anim =
            c.code == BucFrameGp::kCmdOpen ? box.enterAnim() : box.leaveAnim();
        vantor::UIAnimCtrl* other =
            c.code == BucFrameGp::kCmdOpen ? box.leaveAnim() : box.enterAnim();
        ASSERT_NE(anim, nullptr);
        EventCommand cmd = bucWords({c.code});
        for (std::int32_t a : c.args) cmd.push_back(a);
        EXPECT_TRUE(box.acceptsCommand(cmd));
        EXPECT_FALSE(box.execute(cmd));  // nothing more is needed of this receiver
        EXPECT_FLOAT_EQ(anim->speed, c.speed) << std::hex << c.code;
        EXPECT_TRUE(anim->isPlaying());
        EXPECT_FALSE(other->isPlaying());
    }
}

// Follows one letterbox through opening, closing and the three things that hide it: the closing
// animation, the root's visibility and the alpha of the frame node.
TEST_F(BucFrameTest, ShownStateThroughOpenAndClose) {
    EXPECT_EQ(currentBucFrame(), frame.get());
    EXPECT_FALSE(frame->isShown());
    EXPECT_FALSE(isBucFrameShown());

    frame->playEnter(0.2f);
    EXPECT_TRUE(frame->isAnimating());
    EXPECT_TRUE(frame->isShown());  // the bars show from the start of the opening
    // The animation lasts 0.2 s at speed 1 and runs here at 1 / 0.2 = 5, so it needs 0.04 s. The
    // two steps add up to 0.25 s, well past its end.
    frame->update(0.25f / 2);
    frame->update(0.25f / 2);
    EXPECT_FALSE(frame->isAnimating());
    EXPECT_TRUE(frame->isShown());
    EXPECT_TRUE(isBucFrameShown());

    // Closing: not shown while the bars are still on screen.
    frame->playLeave(1.0f);
    EXPECT_TRUE(cinemaFrame()->isVisible());
    // The shown state drops as soon as the closing starts, although the node is still visible.
    // Balloon windows that ask for it therefore leave their cinema layouts before the bars are
    // gone.
    EXPECT_FALSE(frame->isShown());
    frame->update(0.1f);
    EXPECT_TRUE(cinemaFrame()->isVisible());
    EXPECT_FALSE(frame->isShown());
    // 0.1 + 0.15 = 0.25 s passes the 0.2 s that the closing takes at speed 1. From here on the
    // node itself is hidden, which keeps isShown() false once no animation plays.
    frame->update(0.15f);
    EXPECT_FALSE(frame->isAnimating());
    EXPECT_FALSE(cinemaFrame()->isVisible());
    EXPECT_FALSE(frame->isShown());

    // The root's visibility and the frame's alpha count too.
    frame->playEnter(0.0f);
    // A duration of 0 plays at speed 1000, so a single step finishes the opening.
    frame->update(0.1f);
    // The checks below switch off one condition at a time and prove something only if the
    // letterbox is shown to begin with.
    ASSERT_TRUE(frame->isShown());
    frame->setVisible(false);
    EXPECT_FALSE(frame->isShown());
    frame->setVisible(true);
    EXPECT_TRUE(frame->isShown());
    // The node stays visible here; the zero alpha alone makes the letterbox count as not shown.
    cinemaFrame()->color.a = 0;
    EXPECT_FALSE(frame->isShown());
    frame->draw();
}

// The wait command looks at both animations together, so the longer one decides when an event
// script may go on.
TEST_F(BucFrameTest, TheAnimationWaitEndsWhenBothAnimationsHaveStopped) {
    const EventCommand wait = bucWords({BucFrameGp::kCmdWaitAnim});
    EXPECT_TRUE(frame->acceptsCommand(wait));
    EXPECT_FALSE(frame->execute(wait));
    // With nothing started the wait is over at once.
    EXPECT_TRUE(frame->isFinished(0.0f, wait));

    // The animations last 0.2 s at speed 1: the opening here 0.2 s, the closing 0.8 s.
    frame->execute(bucWords({BucFrameGp::kCmdOpen, 100}));
    // Starting the closing does not stop the opening, so both run side by side. Time word 100
    // gives speed 1 and 400 gives speed 0.25, which stretches 0.2 s to 0.8 s.
    frame->execute(bucWords({BucFrameGp::kCmdClose, 400}));
    EXPECT_FALSE(frame->isFinished(0.0f, wait));
    frame->update(0.1f);
    frame->update(0.15f);  // the opening has ended, the closing has not
    EXPECT_FALSE(frame->enterAnim()->isPlaying());
    EXPECT_TRUE(frame->leaveAnim()->isPlaying());
    EXPECT_FALSE(frame->isFinished(0.0f, wait));
    // 0.25 + 3 * 0.15 = 0.70 s, still short of the 0.8 s of the closing.
    for (int i = 0; i < 3; ++i) frame->update(0.15f);
    EXPECT_FALSE(frame->isFinished(0.0f, wait));
    // Two more steps reach 1.0 s, past the end of the closing.
    for (int i = 0; i < 2; ++i) frame->update(0.15f);
    EXPECT_FALSE(frame->isAnimating());
    EXPECT_TRUE(frame->isFinished(0.0f, wait));

    // The open and close commands are finished whatever plays.
    frame->execute(bucWords({BucFrameGp::kCmdOpen, 100}));
    // The answer depends on the command asked about: while the same opening plays, the two start
    // commands are finished and the animation wait is not.
    EXPECT_TRUE(frame->isFinished(0.0f, bucWords({BucFrameGp::kCmdOpen, 100})));
    EXPECT_TRUE(frame->isFinished(0.0f, bucWords({BucFrameGp::kCmdClose})));
    EXPECT_FALSE(frame->isFinished(0.0f, wait));
}

// Checks the codes on both sides of the accepted range 0x74200011..13. The queue wait 0x7500002a
// is claimed as a wait and not accepted as a command, so each row has separate answers for the two
// questions.
TEST_F(BucFrameTest, CommandsTakenAndWaitsClaimed) {
    struct Case {
        std::int32_t code;
        bool accepted;
        bool waits;
    };
    const Case cases[] = {
        {0x74200011, true, false},  {0x74200012, true, false},  {0x74200013, true, false},
        {0x74200010, false, false}, {0x74200014, false, false}, {0x74200017, false, false},
        {0x7500002a, false, true},  {0x75000017, false, false},
    };
    for (const Case& c : cases) {
        const EventCommand cmd = bucWords({c.code, 0});
        EXPECT_EQ(frame->acceptsCommand(cmd), c.accepted) << std::hex << c.code;
        EXPECT_EQ(frame->waitsOnCommand(cmd), c.waits) << std::hex << c.code;
        // BucFrameGp overrides neither of these two, so the answers come from EventExec.
        EXPECT_FALSE(frame->executeNow(cmd));
        EXPECT_FALSE(frame->answersQuery(cmd));
    }
    // An empty command has no word 0 to read, so both calls have to test for it before they look
    // at the code.
    EXPECT_FALSE(frame->acceptsCommand(EventCommand()));
    EXPECT_FALSE(frame->execute(EventCommand()));

    // A wait on the receiver lasts while its queue holds a command.
    bool done = false;
    // The return value says that the receiver claims the wait, and done says whether it is over.
    // The two are independent: a claimed wait can still be pending, as below.
    EXPECT_TRUE(frame->queryWait(bucWords({0x7500002a}), done));
    EXPECT_TRUE(done);
    // Dispatching puts the command in the receiver's queue. Nothing runs the queue in this test,
    // so the command stays there and the wait stays open.
    EXPECT_TRUE(frame->dispatchStart(bucWords({BucFrameGp::kCmdWaitAnim})));
    done = false;
    EXPECT_TRUE(frame->queryWait(bucWords({0x7500002a}), done));
    EXPECT_FALSE(done);
}

// The current letterbox is a single pointer and not a stack. Destroying the current one clears it,
// and an older letterbox that is still alive does not come back.
TEST_F(BucFrameTest, TheCurrentLetterboxIsSetAndClearedWithTheObject) {
    ASSERT_EQ(currentBucFrame(), frame.get());
    {
        BucFrameGp newer;
        EXPECT_EQ(currentBucFrame(), &newer);
    }
    // The fixture's letterbox still exists here but was replaced by the newer one, so there is no
    // current letterbox.
    EXPECT_EQ(currentBucFrame(), nullptr);

    auto older = std::make_unique<BucFrameGp>();
    auto newer = std::make_unique<BucFrameGp>();
    older.reset();  // an older letterbox leaves the newer one current
    EXPECT_EQ(currentBucFrame(), newer.get());
    newer.reset();
    EXPECT_EQ(currentBucFrame(), nullptr);
    // Without a current letterbox the question is answered with false, so callers need no null
    // check of their own.
    EXPECT_FALSE(isBucFrameShown());
}

// The same base set-up without the letterbox layout file, so that the constructor has nothing to
// load.
class BucFrameEmptyTest : public balloon_test::BalloonLayoutTest {};

TEST_F(BucFrameEmptyTest, AnEmptyLetterboxIsNeverShownNorAnimating) {
    BucFrameGp frame;  // no layout file
    // Even an empty letterbox becomes the current one; isShown() is what tells it from a usable
    // one.
    EXPECT_EQ(currentBucFrame(), &frame);
    EXPECT_EQ(frame.enterAnim(), nullptr);
    EXPECT_EQ(frame.leaveAnim(), nullptr);
    // Both commands and the calls below meet null animations and have to do nothing with them.
    frame.execute(bucWords({BucFrameGp::kCmdOpen, 0}));
    frame.execute(bucWords({BucFrameGp::kCmdClose, 0}));
    frame.playEnter(1.0f);
    frame.setVisible(true);
    frame.update(0.1f);
    frame.draw();
    EXPECT_FALSE(frame.isShown());
    EXPECT_FALSE(frame.isAnimating());
    // With no animation to wait for, the wait ends at once, so an event script does not hang on a
    // layout that could not be read.
    EXPECT_TRUE(frame.isFinished(0.0f, bucWords({BucFrameGp::kCmdWaitAnim})));
}

// The constructor clears the layout, which leaves it without a root or nodes. Code that uses an
// icon's layout must be ready for a null root.
TEST(BucIconFields, DefaultsAndAnEmptyLayout) {
    std::unique_ptr<BucIcon> icon = std::make_unique<BucIcon>();
    EXPECT_EQ(icon->visible, 1);
    EXPECT_EQ(icon->layout.getRoot(), nullptr);
    EXPECT_EQ(icon->layout.nodeCount(), 0u);
}

// ---- Portrait effects ---------------------------------------------------------------------------

using camera_effect_test::kPlainEffect;

// Fixture with an effect manager of its own and both of its layers. It needs no portrait manager:
// BucManager passes itself to the constructor, while null is passed here.
class BucEffectTest : public camera_effect_test::CameraEffectTest {
protected:
    void SetUp() override {
        CameraEffectTest::SetUp();
        if (HasFatalFailure()) return;
        effects = std::make_unique<BucEffectManager>(nullptr);
        ASSERT_NE(effects->layer(0), nullptr);
        ASSERT_NE(effects->layer(1), nullptr);
    }
    void TearDown() override {
        // The effects are destroyed before the base class takes down what they were created with.
        // The time channels are shared by the whole program, so they are destroyed after each test
        // and a scale set in one cannot reach the next.
        effects.reset();
        TimeEffect::destroyChannels();
        CameraEffectTest::TearDown();
    }
    // Goes from the script's id to the layer's current handle and from there to the object. The
    // layer must be 0 or 1, since layer() answers null for others and the result is used
    // unchecked.
    EffectObject* effectOn(int layer, std::int32_t id) const {
        BucEffectLayer* l = effects->layer(layer);
        return l->effects()->getEffect(l->handleOf(id));
    }
    // A create command with every word: layer, id, number, position, scale, emission limit 5 s.
    static EventCommand fullCreate(std::int32_t layer, std::int32_t id, std::int32_t selector) {
        // Words 5 to 7 are the position, 8 to 10 the scale, 11 the emission limit, 12 the particle
        // life, 13 to 16 the colour and 18 the selector. The values are in hundredths, so 150
        // becomes 1.5 and 500 becomes 5 s. The tests check nothing about the two words 99.
        return bucWords({BucEffectManager::kCmdCreate, layer, id, 99, kPlainEffect, 150, 250, -300,
                         200, 100, 50, 500, 75, 100, 50, 0, 25, 99, selector});
    }

    std::unique_ptr<BucEffectManager> effects;
};

// Three ways to cut the command short: no arguments, layer and id alone, and a position with two
// of its three words. All of them have to give the same effect.
TEST_F(BucEffectTest, AShortCreateMakesEffect251OnLayerZeroAtTheOrigin) {
    for (const EventCommand& cmd :
         {bucWords({BucEffectManager::kCmdCreate}), bucWords({BucEffectManager::kCmdCreate, 0, -1}),
          bucWords({BucEffectManager::kCmdCreate, 0, -1, 7, 251, 100, 200})}) {
        // A new manager for each command, so that the id count of 1 below belongs to this command.
        BucEffectManager fresh(nullptr);
        ASSERT_TRUE(fresh.acceptsCommand(cmd));
        EXPECT_TRUE(fresh.execute(cmd));
        BucEffectLayer* layer = fresh.layer(0);
        ASSERT_EQ(layer->idCount(), 1u);
        // Here -1 is the default id. It is a different thing from the -1 that handleOf() answers
        // for an unknown id.
        EffectObject* object = layer->effects()->getEffect(layer->handleOf(-1));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getEffectNumber(), BucEffectManager::kDefaultEffect);
        // A position group cut short is not read.
        EXPECT_EQ(object->position.x, 0.0f);
        EXPECT_EQ(object->position.y, 0.0f);
        EXPECT_EQ(object->position.z, 0.0f);
        EXPECT_EQ(object->scale.x, 0.0f);
        EXPECT_EQ(fresh.layer(1)->idCount(), 0u);
        EXPECT_EQ(fresh.layer(1)->effects()->countEffects(), 0);
    }
}

// Follows each group of words to the place where it ends up: the object, the parameters sent to
// its effect container, or the draw group.
TEST_F(BucEffectTest, EveryWordOfTheCreateCommand) {
    effects->execute(fullCreate(1, 7, 0));
    EffectObject* object = effectOn(1, 7);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(effects->layer(0)->idCount(), 0u);
    EXPECT_EQ(object->getEffectNumber(), kPlainEffect);
    EXPECT_FLOAT_EQ(object->position.x, 1.5f);
    EXPECT_FLOAT_EQ(object->position.y, -2.5f);  // y negated
    EXPECT_FLOAT_EQ(object->position.z, -3.0f);
    EXPECT_FLOAT_EQ(object->scale.x, 2.0f);
    EXPECT_FLOAT_EQ(object->scale.y, 1.0f);
    EXPECT_FLOAT_EQ(object->scale.z, 0.5f);
    EXPECT_FLOAT_EQ(object->getTimeLimit(), 5.0f);
    EXPECT_EQ(object->extraRotation.y, 0.0f);
    const mgfx::CEffectContainer* c = firstContainer(object);
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(sentParameter(*c, 0), 0.75f);   // particle life
    EXPECT_FLOAT_EQ(sentParameter(*c, 8), 1.0f);    // red
    EXPECT_FLOAT_EQ(sentParameter(*c, 9), 0.5f);    // green
    EXPECT_FLOAT_EQ(sentParameter(*c, 11), 0.25f);  // alpha
    EXPECT_EQ(object->getLayer(), 1);               // selector 0: draw group 1

    // Any other layer word is layer 1, any other selector draw group 0; without it, group 0.
    effects->execute(fullCreate(5, 8, 3));
    ASSERT_NE(effectOn(1, 8), nullptr);
    EXPECT_EQ(effectOn(1, 8)->getLayer(), 0);
    EventCommand noSelector = fullCreate(0, 9, 0);
    // Drops the last word, the selector, and leaves the rest of the command complete.
    noSelector.pop_back();
    effects->execute(noSelector);
    ASSERT_NE(effectOn(0, 9), nullptr);
    EXPECT_EQ(effectOn(0, 9)->getLayer(), 0);

    // A negative effect number creates nothing.
    effects->execute(bucWords({BucEffectManager::kCmdCreate, 0, 10, 0, -5}));
    // The id was not entered in the layer either, so a later delete of id 10 finds nothing.
    EXPECT_EQ(effects->layer(0)->handleOf(10), -1);
}

// An id names the effect created last under it. The earlier effect keeps its handle and plays on,
// but can no longer be reached through the id.
TEST_F(BucEffectTest, ASecondCreationUnderOneIdKeepsTheFirstPlaying) {
    effects->execute(fullCreate(0, 4, 1));
    const std::int32_t first = effects->layer(0)->handleOf(4);
    effects->execute(fullCreate(0, 4, 1));
    const std::int32_t second = effects->layer(0)->handleOf(4);
    ASSERT_NE(first, -1);
    ASSERT_NE(second, -1);
    EXPECT_NE(first, second);
    EffectManager* manager = effects->layer(0)->effects();
    // One step of time shows that the first effect also survives an update and is not cleared away
    // as replaced.
    effects->update(1.0f / 60.0f);
    EXPECT_NE(manager->getEffect(first), nullptr);
    EXPECT_EQ(manager->countEffects(), 2);

    // Deleting the id takes the second; an unknown id, or the id on the other layer, nothing.
    const EventCommand unknown = bucWords({BucEffectManager::kCmdDelete, 0, 9});
    EXPECT_TRUE(effects->acceptsCommand(unknown));
    EXPECT_TRUE(effects->execute(unknown));
    EXPECT_TRUE(effects->execute(bucWords({BucEffectManager::kCmdDelete, 1, 4})));
    EXPECT_EQ(manager->countEffects(), 2);
    EXPECT_TRUE(effects->execute(bucWords({BucEffectManager::kCmdDelete, 0, 4})));
    EXPECT_EQ(manager->getEffect(second), nullptr);
    EXPECT_NE(manager->getEffect(first), nullptr);
    EXPECT_EQ(effects->layer(0)->handleOf(4), -1);
    // The first effect still plays, but the id is gone since the delete above, so a second delete
    // does not fall back to it and the count stays at 1.
    EXPECT_TRUE(effects->execute(bucWords({BucEffectManager::kCmdDelete, 0, 4})));
    EXPECT_EQ(manager->countEffects(), 1);

    // Without words the delete names id -1 on layer 0.
    effects->execute(bucWords({BucEffectManager::kCmdCreate}));
    ASSERT_NE(effects->layer(0)->handleOf(-1), -1);
    effects->execute(bucWords({BucEffectManager::kCmdDelete}));
    EXPECT_EQ(effects->layer(0)->handleOf(-1), -1);
}

// Layer time is the frame time multiplied by channel 2. With scale 0.5 a step of 0.2 s counts as
// 0.1 s; channel 0 with its scale of 3 would give 0.6 s.
TEST_F(BucEffectTest, LayersAdvanceInTheCamerasTime) {
    TimeEffect::createChannels();
    TimeEffect::set(2, 0.5f, 0.5f, 0.0f, 0, true);
    TimeEffect::set(0, 3.0f, 3.0f, 0.0f, 0, true);  // the modes' channel plays no part
    effects->execute(fullCreate(0, 1, 1));
    // The same id on both layers makes two separate effects, because each layer keeps its own ids.
    effects->execute(fullCreate(1, 1, 1));
    ASSERT_NE(effectOn(0, 1), nullptr);
    ASSERT_NE(effectOn(1, 1), nullptr);
    effects->update(0.2f);
    EXPECT_FLOAT_EQ(effectOn(0, 1)->getElapsed(), 0.1f);
    EXPECT_FLOAT_EQ(effectOn(1, 1)->getElapsed(), 0.1f);

    TimeEffect::stop(2);
    // With the channel stopped the step counts in full: 0.1 + 0.2 = 0.3 s.
    effects->update(0.2f);
    EXPECT_FLOAT_EQ(effectOn(0, 1)->getElapsed(), 0.3f);
}

// Both layers share one fixed camera: it stands at height 200, 600 units from the origin along z,
// and looks at height 100. The aspect is 16:9 and the field of view is pi / 8 in radians.
TEST_F(BucEffectTest, LayerCamerasAndDrawGroups) {
    for (int i = 0; i < BucEffectManager::kLayerCount; ++i) {
        const BucEffectLayer* layer = effects->layer(i);
        const mgfx::CCamera& cam = layer->camera();
        EXPECT_EQ(cam.eye[0], 0.0f);
        EXPECT_EQ(cam.eye[1], 200.0f);
        EXPECT_EQ(cam.eye[2], 600.0f);
        EXPECT_EQ(cam.target[0], 0.0f);
        EXPECT_EQ(cam.target[1], 100.0f);
        EXPECT_EQ(cam.target[2], 0.0f);
        EXPECT_EQ(cam.up[0], 0.0f);
        EXPECT_EQ(cam.up[1], 1.0f);
        EXPECT_EQ(cam.up[2], 0.0f);
        EXPECT_EQ(cam.roll, 0.0f);
        EXPECT_FLOAT_EQ(cam.fovY, 0.3926991f);
        EXPECT_EQ(cam.nearDistance, 8.0f);
        EXPECT_EQ(cam.farDistance, 5500.0f);
        EXPECT_FLOAT_EQ(cam.aspect, 1.7777778f);
        EXPECT_EQ(layer->effects()->drawMode(), EffectManager::kDrawDefault);
        // The list holds draw groups 0 and 1, the two that the create command can choose.
        EXPECT_EQ(layer->effects()->layerList, (std::vector<std::int32_t>{0, 1, 2, 3}));
    }
    EXPECT_EQ(effects->layer(2), nullptr);
    EXPECT_EQ(effects->layer(-1), nullptr);

    // Drawing a layer draws its effects with the layer camera.
    effects->execute(fullCreate(0, 1, 1));
    effects->update(1.0f / 60.0f);
    // Nothing is compared after this call; the test shows that drawing a layer with a live effect
    // runs through.
    effects->layer(0)->draw();
}

// The manager takes the create and delete codes and refuses their neighbours, among them
// 0x74200018, which BucManager answers as a wait.
TEST_F(BucEffectTest, CommandsTaken) {
    struct Case {
        std::int32_t code;
        bool accepted;
    };
    const Case cases[] = {{0x74200017, true},  {0x7420001a, true},  {0x74200011, false},
                          {0x74200018, false}, {0x74200019, false}, {0x75000013, false}};
    for (const Case& c : cases) {
        const EventCommand cmd = bucWords({c.code});
        EXPECT_EQ(effects->acceptsCommand(cmd), c.accepted) << std::hex << c.code;
        EXPECT_FALSE(effects->waitsOnCommand(cmd));
        EXPECT_FALSE(effects->executeNow(cmd));
        EXPECT_FALSE(effects->answersQuery(cmd));
        // Creating and deleting take effect at once in execute(), so no command is left to wait
        // for.
        EXPECT_TRUE(effects->isFinished(0.0f, cmd));
    }
    EXPECT_FALSE(effects->acceptsCommand(EventCommand()));
    // An empty command answers true here, whereas the letterbox answers false to one.
    EXPECT_TRUE(effects->execute(EventCommand()));
}

}  // namespace
