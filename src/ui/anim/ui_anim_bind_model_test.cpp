// The model binding: its motion starts when it is read, its length follows the character's
// current play, and apply sets the play position forwards and reversed, starting its motion
// again when another plays.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scene/chara/chara_base.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/model/ui_chara_services.h"
#include "ui/model/ui_chara_test_support.h"
#include "ui/model/ui_model.h"

namespace vantor {
namespace {

class UIAnimBindModelTest : public testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        if (HasFatalFailure()) return;
        install = std::make_unique<ScopedUICharaServices>(&charas);
        db = std::make_unique<UIDataBase>();
    }
    void TearDown() override {
        db.reset();
        install.reset();
        UILayoutTest::TearDown();
    }

    // A model with a character ("g/m"), one without ("g/bare") and the controller "g/c" with
    // the bindings.
    void loadBindings(const std::string& bindings, const std::string& controller = "") {
        writeLayout("uil_bind.xml",
                    "<root><node name=\"g\">"
                    "<model name=\"m\" chara_tag=\"CHARA_PC01\"/><model name=\"bare\"/>"
                    "<anim_ctrl name=\"c\" " +
                        controller + ">" + bindings + "</anim_ctrl></node></root>");
        ASSERT_TRUE(db->load(layoutPath("uil_bind.xml").c_str()));
        ctrl = db->findAnimCtrl("g/c");
        ASSERT_NE(ctrl, nullptr);
        UINode* m = db->getRoot()->findNode("g/m");
        ASSERT_NE(m, nullptr);
        character = m->asModel()->getCharacter();
        ASSERT_NE(character, nullptr);
    }
    UIAnimBindModel* binding(std::size_t i) { return ctrl->getBindings().at(i)->asBindModel(); }
    float frame() const { return character->motionController.current().frame; }

    ui_chara_test::UITestCharaServices charas;
    std::unique_ptr<ScopedUICharaServices> install;
    std::unique_ptr<UIDataBase> db;
    UIAnimCtrl* ctrl = nullptr;
    VNCharacterBase* character = nullptr;
};

TEST_F(UIAnimBindModelTest, TheMotionStartsWhenTheBindingIsRead) {
    loadBindings("<bind_model model=\"m\" motion_no=\"1\"/><bind_model model=\"bare\"/>");
    // Only the model with a character is asked, with blend 0, frames -1 to -1, looping, speed 1.
    ASSERT_EQ(charas.motionCalls.size(), 1u);
    const auto& call = charas.motionCalls[0];
    EXPECT_EQ(call.handle, character);
    EXPECT_EQ(call.motion, 1);
    EXPECT_EQ(call.blendTime, 0.0f);
    EXPECT_EQ(call.start, -1.0f);
    EXPECT_EQ(call.end, -1.0f);
    EXPECT_TRUE(call.loop);
    EXPECT_EQ(call.speed, 1.0f);
    EXPECT_EQ(character->getCurrentMotionIndex(), 1);
    EXPECT_TRUE(character->motionController.current().loop);
    EXPECT_EQ(binding(0)->getTarget(), db->getRoot()->findNode("g/m"));
}

TEST_F(UIAnimBindModelTest, TheLengthIsThePlaysEndOverSpeedPlusDelay) {
    // Each binding starts its motion when read: the last one read plays (motion 1).
    loadBindings(
        "<bind_model model=\"m\" motion_no=\"-1\" delay=\"0.5\"/>"
        "<bind_model model=\"m\" motion_no=\"1\" speed=\"0.00005\"/>"
        "<bind_model model=\"m\" motion_no=\"1\" speed=\"2\" delay=\"0.5\"/>"
        "<bind_model model=\"bare\" motion_no=\"1\" delay=\"0.5\"/>");
    ASSERT_EQ(character->getCurrentMotionIndex(), 1);
    const float end = ui_chara_test::kUICharaTestMotionFrames[1];
    EXPECT_EQ(binding(0)->motionEnd(), 0.0f);
    EXPECT_EQ(binding(0)->getLength(), 0.0f);
    EXPECT_EQ(binding(1)->getLength(), 0.0f);
    EXPECT_NEAR(binding(2)->motionEnd(), end, 1e-3f);
    EXPECT_NEAR(binding(2)->getLength(), end / 2.0f + 0.5f, 1e-3f);
    // A model without character: its motion ends at 0, the delay stays.
    EXPECT_EQ(binding(3)->motionEnd(), 0.0f);
    EXPECT_EQ(binding(3)->getLength(), 0.5f);
    EXPECT_NEAR(ctrl->getLength(), end / 2.0f + 0.5f, 1e-3f);

    // The end is the current play's, whatever motion the binding names.
    playCharacterMotion(*character, 0, 0.0f, -1.0f, -1.0f, true, 1.0f);
    EXPECT_NEAR(binding(2)->getLength(), ui_chara_test::kUICharaTestMotionFrames[0] / 2.0f + 0.5f,
                1e-3f);
}

TEST_F(UIAnimBindModelTest, ApplySetsThePlayPositionForwardsAndReversed) {
    loadBindings("<bind_model model=\"m\" motion_no=\"1\" speed=\"2\" delay=\"0.5\"/>");
    UIAnimBindModel* b = binding(0);
    const float end = b->motionEnd();

    b->apply(1.5f, false);
    EXPECT_FLOAT_EQ(frame(), 2.0f);  // (1.5 - 0.5) x 2

    b->reverse = true;
    b->apply(1.5f, false);
    EXPECT_FLOAT_EQ(frame(), end - 3.0f - 1.0f);  // end - t x speed - delay x speed

    // Another motion plays: the binding's starts again, then takes the position.
    b->reverse = false;
    playCharacterMotion(*character, 0, 0.0f, -1.0f, -1.0f, true, 1.0f);
    charas.motionCalls.clear();
    b->apply(1.0f, false);
    EXPECT_EQ(character->getCurrentMotionIndex(), 1);
    ASSERT_EQ(charas.motionCalls.size(), 1u);
    EXPECT_EQ(charas.motionCalls[0].motion, 1);
    EXPECT_FLOAT_EQ(frame(), 1.0f);

    // The same motion playing is not started again.
    b->apply(2.0f, false);
    EXPECT_EQ(charas.motionCalls.size(), 1u);
    EXPECT_FLOAT_EQ(frame(), 3.0f);

    // A negative motion applies nothing; neither does a binding without model.
    b->motionNo = -1;
    b->apply(5.0f, false);
    EXPECT_FLOAT_EQ(frame(), 3.0f);
    b->motionNo = 1;
    b->model = nullptr;
    b->apply(5.0f, false);
    EXPECT_FLOAT_EQ(frame(), 3.0f);
    EXPECT_EQ(charas.motionCalls.size(), 1u);
}

TEST_F(UIAnimBindModelTest, TheControllerClockDrivesThePosition) {
    loadBindings("<bind_model model=\"m\" motion_no=\"0\" speed=\"30\"/>", "play=\"true\"");
    ASSERT_TRUE(ctrl->isPlaying());
    ctrl->update(0.25f);
    EXPECT_FLOAT_EQ(frame(), 7.5f);
    // A reversed controller runs from the length down; the binding's own reverse is off.
    ctrl->reverse = true;
    ctrl->rewind();
    ctrl->update(0.5f);
    EXPECT_NEAR(frame(), (ctrl->getLength() - 0.5f) * 30.0f, 1e-3f);
}

}  // namespace
}  // namespace vantor
