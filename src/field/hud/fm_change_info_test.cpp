// The guide text: its show and hide sequences by owner key, the linear fade to exactly full
// alpha, the reset that leaves the node visible and transparent, and a layout without its node.
#include "field/hud/fm_change_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"
#include "ui/text/jtext.h"
#include "ui/text/jtext_test_support.h"
#include "ui/text/ui_text.h"

namespace fm_change_info_test {
namespace {

// A layout of the guide's nodes: "fm_guide" (visible) holding the text "text_3".
class GuideTest : public ::testing::Test {
protected:
    // An ASSERT that fails here ends SetUp and keeps googletest from running the test body, so the
    // tests use guide without checking it for null.
    void SetUp() override {
        // Comes first because the guide is attached to the root, which has to exist by then.
        layout.clear(true);
        guide = vantor::UINode::create(&layout);
        ASSERT_NE(guide, nullptr);
        guide->setName("fm_guide");
        guide->attachTo(layout.getRoot(), true);
        vantor::UIText* text = vantor::UIText::create(&layout);
        ASSERT_NE(text, nullptr);
        text->setName("text_3");
        text->attachTo(guide, true);
    }
    // The "(none)" result keeps a text node that can't be found apart from one that is found but
    // empty, which gives "".
    std::string text() const {
        const vantor::JText* shown = vantor::UINode::findJText(guide, "text_3");
        return shown != nullptr ? shown->text() : "(none)";
    }

    // Declared before the layout, so the font tables are built before it and destroyed after it.
    vantor::jtext_test::ScopedAsciiFontTables fonts;
    vantor::UIDataBase layout;
    vantor::UINode* guide = nullptr;
};

enum Op { kShow, kHide, kUpdate, kReset };

// One call and the state expected right after it. Fields the operation doesn't use hold 0 or
// nullptr.
struct Step {
    Op op;
    std::int32_t key;  // show and hide
    const char* text;  // show
    float dt;          // update
    // After the step.
    std::int32_t phase;
    // -1 when no key owns the guide. A finished fade-out keeps its key; a further hide of that key
    // or a reset clears it.
    std::int32_t owner;
    // The byte on the node, not the fade's own value. The fraction is cut off, so a fade at 0.5
    // gives 127 (127.5) and one at 0.75 gives 191 (191.25).
    int alpha;
    // Expected of both the node's visibility and the element's enabled flag, which move together
    // here.
    bool visible;
    const char* shown;
};

// The steps run in order on one FMChangeInfo, so each expectation builds on the steps before it.
struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

TEST_F(GuideTest, ShowsAndHidesFollowTheOwnerKey) {
    using P = FMChangeInfo;
    // The node's alpha can lag behind the fade, since a reset or a repeated show doesn't write it.
    // After a reset at full alpha the node still reads 255, and the next update brings it to 0. A
    // show with a new key does write 0, but leaves the fade where it was: going from key 5 to key
    // 7 while shown reads 0, then 255 after one update, because the fade runs from 1 to 1. The
    // phase still stays kFadingIn until the 0.5 s have passed.
    const Sequence sequences[] = {
        {"the same key again changes nothing",
         {{kShow, 5, "first", 0, P::kFadingIn, 5, 0, true, "first"},
          {kShow, 5, "second", 0, P::kFadingIn, 5, 0, true, "first"},
          {kUpdate, 0, nullptr, 0.25f, P::kFadingIn, 5, 127, true, "first"}}},
        {"another key's hide is ignored; the owner's fades out in 0.5 s and hides",
         {{kShow, 5, "a", 0, P::kFadingIn, 5, 0, true, "a"},
          {kHide, 7, nullptr, 0, P::kFadingIn, 5, 0, true, "a"},
          {kUpdate, 0, nullptr, 0.5f, P::kShown, 5, 255, true, "a"},
          {kHide, 7, nullptr, 0, P::kShown, 5, 255, true, "a"},
          {kHide, 5, nullptr, 0, P::kFadingOut, 5, 255, true, "a"},
          {kUpdate, 0, nullptr, 0.25f, P::kFadingOut, 5, 127, true, "a"},
          {kUpdate, 0, nullptr, 0.25f, P::kIdle, 5, 0, false, "a"}}},
        {"during the fade-out a hide is ignored and a show fades back without a new text",
         {{kShow, 5, "a", 0, P::kFadingIn, 5, 0, true, "a"},
          {kUpdate, 0, nullptr, 0.5f, P::kShown, 5, 255, true, "a"},
          {kHide, 5, nullptr, 0, P::kFadingOut, 5, 255, true, "a"},
          {kUpdate, 0, nullptr, 0.25f, P::kFadingOut, 5, 127, true, "a"},
          {kHide, 5, nullptr, 0, P::kFadingOut, 5, 127, true, "a"},
          {kShow, 5, "b", 0, P::kFadingIn, 5, 127, true, "a"},
          // From 0.5 towards 1 over 0.5 s.
          {kUpdate, 0, nullptr, 0.25f, P::kFadingIn, 5, 191, true, "a"},
          {kUpdate, 0, nullptr, 0.25f, P::kShown, 5, 255, true, "a"}}},
        {"after a completed fade-out the key stays hidden until a hide clears it",
         {{kShow, 5, "a", 0, P::kFadingIn, 5, 0, true, "a"},
          {kUpdate, 0, nullptr, 0.5f, P::kShown, 5, 255, true, "a"},
          {kHide, 5, nullptr, 0, P::kFadingOut, 5, 255, true, "a"},
          {kUpdate, 0, nullptr, 0.5f, P::kIdle, 5, 0, false, "a"},
          {kShow, 5, "b", 0, P::kIdle, 5, 0, false, "a"},
          {kUpdate, 0, nullptr, 0.5f, P::kIdle, 5, 0, false, "a"},
          {kHide, 5, nullptr, 0, P::kIdle, -1, 0, false, "a"},
          {kShow, 5, "b", 0, P::kFadingIn, 5, 0, true, "b"},
          {kUpdate, 0, nullptr, 0.5f, P::kShown, 5, 255, true, "b"}}},
        {"a new key while shown changes the text at once and stays at full alpha",
         {{kShow, 5, "a", 0, P::kFadingIn, 5, 0, true, "a"},
          {kUpdate, 0, nullptr, 0.5f, P::kShown, 5, 255, true, "a"},
          {kShow, 7, "b", 0, P::kFadingIn, 7, 0, true, "b"},
          {kUpdate, 0, nullptr, 0.1f, P::kFadingIn, 7, 255, true, "b"}}},
        {"reset leaves the node visible at alpha 0, and any key shows again",
         {{kShow, 5, "a", 0, P::kFadingIn, 5, 0, true, "a"},
          {kUpdate, 0, nullptr, 0.5f, P::kShown, 5, 255, true, "a"},
          {kReset, 0, nullptr, 0, P::kIdle, -1, 255, true, "a"},
          {kUpdate, 0, nullptr, 0.1f, P::kIdle, -1, 0, true, "a"},
          {kShow, 5, "c", 0, P::kFadingIn, 5, 0, true, "c"},
          {kUpdate, 0, nullptr, 0.25f, P::kFadingIn, 5, 127, true, "c"}}},
    };
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.name);
        // A new element for each sequence starts with no owner and the fade at 0, while the node
        // is shared. The text left by the previous sequence doesn't matter, as each one opens with
        // a show of a new key, which replaces it.
        FMChangeInfo info(&layout);
        // As the manager leaves it: no guide shown yet.
        guide->setVisible(false);
        guide->setColorComponent(3, 0);
        EXPECT_EQ(info.phase(), FMChangeInfo::kIdle);
        EXPECT_EQ(info.ownerKey(), -1);
        int n = 0;
        for (const Step& step : s.steps) {
            SCOPED_TRACE("step " + std::to_string(n++));
            switch (step.op) {
                case kShow:
                    info.show(step.key, step.text);
                    break;
                case kHide:
                    info.hide(step.key);
                    break;
                case kUpdate:
                    EXPECT_TRUE(info.update(step.dt));
                    break;
                case kReset:
                    info.reset();
                    break;
            }
            EXPECT_EQ(info.phase(), step.phase);
            EXPECT_EQ(info.ownerKey(), step.owner);
            EXPECT_EQ(guide->color.a, step.alpha);
            EXPECT_EQ(guide->isVisible(), step.visible);
            EXPECT_EQ(info.isEnabled(), step.visible);
            // Compares contents, because text() returns a std::string.
            EXPECT_EQ(text(), step.shown);
        }
    }
}

TEST_F(GuideTest, TheFadeInRisesLinearlyToExactlyFullAlphaAtHalfASecond) {
    FMChangeInfo info(&layout);
    info.show(5, "a");
    // Each step of 0.0625 s is an eighth of the fade, a fraction that floats hold exactly. The
    // first gives 0.125 * 255 = 31.875, stored as 31.
    const int alpha[] = {31, 63, 95, 127, 159, 191, 223, 255};
    for (const int expected : alpha) {
        // Checked before the update, so the phase must still be kFadingIn after seven steps and
        // change only on the eighth.
        EXPECT_EQ(info.phase(), FMChangeInfo::kFadingIn);
        info.update(0.0625f);
        EXPECT_EQ(guide->color.a, expected);
    }
    EXPECT_EQ(info.phase(), FMChangeInfo::kShown);
    EXPECT_EQ(info.fade().current, 1.0f);
    // In kShown an update no longer advances the fade but still writes its alpha to the node.
    for (int i = 0; i < 10; ++i) info.update(0.5f);
    EXPECT_EQ(guide->color.a, 255) << "shown until hidden";
    EXPECT_EQ(info.phase(), FMChangeInfo::kShown);
}

TEST_F(GuideTest, WithoutItsNodeTheGuideOnlyKeepsItsPhases) {
    // Renamed before the elements are built, because the constructor looks the node up by name
    // once and keeps the pointer.
    guide->setName("other");
    FMChangeInfo missing(&layout);
    FMChangeInfo none(nullptr);
    // One has a layout in which the name isn't found, the other no layout at all; both end up with
    // a null node.
    for (FMChangeInfo* info : {&missing, &none}) {
        info->show(5, "a");
        info->update(0.5f);
        EXPECT_EQ(info->phase(), FMChangeInfo::kShown);
        info->hide(5);
        info->update(0.5f);
        EXPECT_EQ(info->phase(), FMChangeInfo::kIdle);
        EXPECT_FALSE(info->isEnabled());
        info->reset();
    }
    // The real node keeps the visibility, alpha and empty text it had after SetUp, so neither
    // element touched it.
    EXPECT_TRUE(guide->isVisible());
    EXPECT_EQ(guide->color.a, 255);
    EXPECT_EQ(text(), "");
}

}  // namespace
}  // namespace fm_change_info_test
