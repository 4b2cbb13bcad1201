// The button-help bar: help texts from the frame's pad labels, their places and slides, the
// shade, drawing once per frame, visibility and the parking the now-loading thread asks for.
#include "widgets/screen/button_help.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/input/input.h"
#include "app/input/input_test_support.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "platform/dinput/dinput.h"
#include "platform/dinput/wmi.h"
#include "platform/win32/win32.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/jtext.h"
#include "ui/text/jtext_test_support.h"
#include "ui/text/ui_text.h"

namespace button_help_test {
namespace {

// Drives the button-help bar through simulated frames and checks where its text nodes end up. A
// frame runs in a fixed order: the old labels are cleared and the input polled, button queries
// leave new labels behind, and the bar's update turns those labels into texts, positions and
// visibility. Drawing comes after the update and is checked through the device's call log. The
// expected positions are worked out from the measured text widths, so the tests don't depend on
// the font's exact sizes. The last tests cover parking, which is only a request until the next
// update carries it out.
constexpr std::uint32_t kBhPad = 0x333111FF;
constexpr float kBhFrame = 1.0f / 60.0f;
// The "shade" node starts hidden, so a visible shade in a test is the update's doing. Its "base"
// image spans x 1230 to 1280 as loaded, and the update moves and widens it.
constexpr char kBhShade[] =
    "<root><node name=\"shade\" visible=\"false\">"
    "<image name=\"base\" pos=\"1230,650,0\" size_wh=\"50,32\"/></node></root>";

// Keeps the bar and the simulated pad alive for one test. The static helpers need no fixture
// object, which lets the tests' captureless lambdas call them.
class ButtonHelpTest : public vantor::testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failure in the base's
        // set-up has to be checked for here before going on.
        if (HasFatalFailure()) return;
        dinput::Hardware::reset();
        wmi::Host::reset();
        win32::clearExecutionStateCalls();
        // The pad is added before the input starts, and the polls below run until the scan has
        // picked it up. Without a current pad the set-up stops at the assertion.
        dinput::Hardware::addPad(kBhPad, 32);
        vantor::initInput();
        for (int i = 0; i < vantor::testing::kPollsUntilScan; ++i) vantor::pollInput();
        // Set before the assertion: TearDown runs even after a failed SetUp, and the input must
        // then still be shut down.
        inputStarted = true;
        ASSERT_NE(vantor::getInputPad(), nullptr);
        help = std::make_unique<ButtonHelp>();
    }
    // The bar's nodes go before the heaps and the device.
    void releaseServices() override {
        help.reset();
        UILayoutTest::releaseServices();
    }
    void TearDown() override {
        if (inputStarted) {
            vantor::shutdownInput();
            dinput::Hardware::reset();
        }
        UILayoutTest::TearDown();
    }

    // A new frame: the labels of the last one are gone.
    static void newFrame() {
        // Clearing comes before the test's queries, since labels left from the last frame would
        // otherwise mix with the new ones.
        vantor::clearPadLabels();
        vantor::pollInput();
    }
    static void ask(int button, const char* label) {
        // The answer about the button is dropped. The query is made for its label, which the bar
        // reads at its next update.
        vantor::isPadButton(static_cast<std::uint32_t>(button), vantor::PAD_QUERY_HELD, label);
    }

    // The layout file has to be written before the bar reads it. A failed assertion here ends this
    // helper, not the test that called it.
    void loadShade() {
        writeLayout("z64_button_help/uil_z64_shade.xml", kBhShade);
        ASSERT_TRUE(help->loadShade());
    }
    vantor::UIText* text(int slot) const { return help->textNode(slot); }
    float x(int slot) const { return text(slot)->position.x; }
    std::string shown(int slot) const { return text(slot)->getJText()->text(); }
    // The whole-number width the bar lays a slot's text out with.
    float width(int slot) const { return std::trunc(text(slot)->getJText()->getWidth()); }
    // Needs a shade that has loaded, because the layout's root is null until then.
    vantor::UINode* shadeNode() const { return help->shadeLayout()->getRoot()->findNode("shade"); }
    vantor::UIImage* baseImage() const {
        vantor::UINode* base = help->shadeLayout()->getRoot()->findNode("base");
        return base != nullptr ? base->asImage() : nullptr;
    }

    // Declared before the bar and therefore destroyed after it, so the font tables outlast the
    // text nodes that use them.
    vantor::jtext_test::ScopedAsciiFontTables tables;
    std::unique_ptr<ButtonHelp> help;
    bool inputStarted = false;
};

// Checks the state before any update: the texts are hidden and wait with their left end at x 1280,
// and child n of the root is the text of slot n. Indices on either side of the range give null,
// and destroying the bar clears the instance pointer.
TEST_F(ButtonHelpTest, ConstructionBuildsFifteenHiddenTextsAtRest) {
    EXPECT_EQ(ButtonHelp::instance(), help.get());
    vantor::UINode* root = help->textLayout()->getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->isVisible());
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(root->getChildCount(), ButtonHelp::kTextCount);
    for (int slot = 0; slot < ButtonHelp::kTextCount; ++slot) {
        SCOPED_TRACE(slot);
        ASSERT_NE(text(slot), nullptr);
        EXPECT_EQ(root->getChildAt(slot), text(slot));
        EXPECT_EQ(text(slot)->name(), "text");
        EXPECT_FALSE(text(slot)->isVisible());
        EXPECT_EQ(text(slot)->position.x, 1280.0f);
        EXPECT_EQ(text(slot)->position.y, 666.0f);
        EXPECT_FLOAT_EQ(text(slot)->getJText()->getFontSize(), 18.0f);
    }
    EXPECT_EQ(help->textNode(-1), nullptr);
    EXPECT_EQ(help->textNode(ButtonHelp::kTextCount), nullptr);
    help.reset();
    EXPECT_EQ(ButtonHelp::instance(), nullptr);
}

// Feeds label combinations to buildHelpText. A case lists just the slots that must hold a text; a
// slot it leaves out must come back empty.
TEST_F(ButtonHelpTest, HelpTextsFromTheFrameLabels) {
    using Texts = std::map<int, std::string>;
    struct Case {
        const char* what;
        std::function<void()> ask;
        Texts texts;
    };
    // Targets for the stick queries, captured by reference. Their values are not checked, as the
    // case is about the labels.
    float sx = 0.0f;
    float sy = 0.0f;
    const Case cases[] = {
        {"one label for the four directions",
         [] {
             // Buttons 12 to 15 are left, right, up and down. With a label on all four, they share
             // slot 0 and one icon.
             for (int b = 12; b <= 15; ++b) ask(b, "Move");
         },
         {{0, "<IM10>Move"}}},
        {"left and up equal, right and down another",
         [] {
             // Only left and up have to agree for the four-way text. Right and down need a label,
             // but "Other" is neither compared nor shown.
             ask(12, "Pick");
             ask(14, "Pick");
             ask(13, "Other");
             ask(15, "Other");
         },
         {{0, "<IM10>Pick"}}},
        {"left and up differ",
         [] {
             // Left and up disagree, so the directions split into two pairs: up and down in slot
             // 1, left and right in slot 2.
             ask(12, "Side");
             ask(13, "Side");
             ask(14, "Up");
             ask(15, "Up");
         },
         {{1, "<IM09>Up"}, {2, "<IM08>Side"}}},
        {"left and right only",
         [] {
             ask(12, "Turn");
             ask(13, "Turn");
         },
         {{2, "<IM08>Turn"}}},
        {"up and down only: the up label",
         [] {
             // A pair needs a label on both of its buttons but shows the first one's, so "Down" is
             // lost.
             ask(14, "Scroll");
             ask(15, "Down");
         },
         {{1, "<IM09>Scroll"}}},
        {"up without down",
         [] {
             // Left and up agree, yet slot 0 stays empty because down has no label. Slot 1 lacks
             // its second button as well, which leaves the left and right pair.
             for (int b = 12; b <= 14; ++b) ask(b, "Move");
         },
         {{2, "<IM08>Move"}}},
        {"sticks; a marked stick label shows nothing",
         [&] {
             vantor::getPadStickLeft(&sx, &sy, "Walk", 0.0f);
             vantor::getPadStickRight(&sx, &sy, "Look", 0.0f);
         },
         {{3, "<IM26>Walk"}, {4, "<IM27>Look"}}},
        {"the camera's stick label", [] { vantor::getCameraRotationInput(0); }, {}},
        {"both shoulders with one label",
         [] {
             ask(4, "Page");
             ask(7, "Page");
         },
         {{5, "<IM11><IM15>Page"}}},
        {"shoulders with two labels",
         [] {
             // Different labels split the shared text of slot 5 into slot 6 for button 4 and slot
             // 7 for button 7.
             ask(4, "Prev");
             ask(7, "Next");
         },
         {{6, "<IM11>Prev"}, {7, "<IM15>Next"}}},
        {"button 7 alone", [] { ask(7, "Next"); }, {{7, "<IM15>Next"}}},
        {"buttons 1 and 2 with one label",
         [] {
             // Buttons with equal labels merge into the slot of the group's first button: 13
             // belongs to button 1, and button 2's own slot 14 stays empty.
             ask(1, "Close");
             ask(2, "Close");
         },
         {{13, "<IM00><IM02>Close"}}},
        {"buttons 0, 3 and 11 with one label",
         [] {
             // Asked in the order 0, 3, 11, but button 11 leads the group. The order of the slots
             // decides, not the order of the queries, and the icons follow as 11, 0, 3.
             ask(0, "Sort");
             ask(3, "Sort");
             ask(11, "Sort");
         },
         {{9, "<IM19><IM04><IM06>Sort"}}},
        {"six face buttons, six labels",
         [] {
             // Shows which slot belongs to which face button when nothing merges: 10, 11, 0 and 3
             // take slots 8 to 11, and buttons 1 and 2 take 13 and 14.
             ask(1, "a");
             ask(10, "b");
             ask(11, "c");
             ask(0, "d");
             ask(3, "e");
             ask(2, "f");
         },
         {{13, "<IM00>a"},
          {8, "<IM20>b"},
          {9, "<IM19>c"},
          {10, "<IM04>d"},
          {11, "<IM06>e"},
          {14, "<IM02>f"}}},
        {"a group led by button 10",
         [] {
             // Button 2 joins button 10 in slot 8 although button 1 stands between them in the
             // queries with a label of its own.
             ask(2, "Menu");
             ask(1, "OK");
             ask(10, "Menu");
         },
         {{13, "<IM00>OK"}, {8, "<IM20><IM02>Menu"}}},
        {"#hidden shows nothing", [] { ask(1, "#hidden"); }, {}},
        {"a marked label over a shown one: the shown one",
         [] {
             ask(1, "Decide");
             vantor::isPadCommand(5, vantor::PAD_QUERY_HELD, "#hidden");
         },
         {{13, "<IM00>Decide"}}},
        {"buttons 5, 6, 8 and 9 never show",
         [] {
             for (int b : {5, 6, 8, 9}) ask(b, "Never");
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newFrame();
        c.ask();
        ButtonHelp::HelpTexts texts;
        // Filled beforehand so that a slot buildHelpText fails to write shows up. It has to clear
        // unused slots, not just set the used ones.
        texts.fill("stale");
        ButtonHelp::buildHelpText(texts);
        for (int slot = 0; slot < ButtonHelp::kTextCount; ++slot) {
            const auto it = c.texts.find(slot);
            EXPECT_EQ(texts[static_cast<std::size_t>(slot)], it == c.texts.end() ? "" : it->second)
                << "slot " << slot;
        }
    }
    newFrame();
    // Indices just outside buttons 0 to 15 must answer null.
    EXPECT_EQ(ButtonHelp::pickLabel(16), nullptr);
    EXPECT_EQ(ButtonHelp::pickLabel(-1), nullptr);
}

TEST_F(ButtonHelpTest, TextsStandRightAlignedAndSlideInFromTheNextFrame) {
    // Has to run before each update. A frame without these labels would count as a changed line
    // and send the texts out again.
    const auto askAll = [] {
        newFrame();
        ask(1, "Decide");
        ask(2, "Back");
        ask(12, "Turn");
        ask(13, "Turn");
    };
    askAll();
    EXPECT_TRUE(help->update(kBhFrame));
    const int shownSlots[] = {2, 13, 14};
    for (int slot = 0; slot < ButtonHelp::kTextCount; ++slot) {
        const bool expected = slot == 2 || slot == 13 || slot == 14;
        EXPECT_EQ(text(slot)->isVisible(), expected) << slot;
        EXPECT_EQ(x(slot), 1280.0f) << slot;  // the frame a text appears it does not move
    }
    EXPECT_EQ(shown(13), "<IM00>Decide");
    EXPECT_EQ(shown(14), "<IM02>Back");
    EXPECT_EQ(shown(2), "<IM08>Turn");

    // The last slot rightmost, ending at 1240, the others 8 apart to its left.
    for (int slot : shownSlots) ASSERT_GT(width(slot), 0.0f) << slot;
    // Worked from right to left, because a text's place depends on the widths to its right. With
    // widths of 60, 70 and 50 for slots 14, 13 and 2, the targets are 1180, 1180 - 8 - 70 = 1102
    // and 1102 - 8 - 50 = 1044.
    std::map<int, float> target;
    target[14] = 1240.0f - width(14);
    target[13] = target[14] - 8.0f - width(13);
    target[2] = target[13] - 8.0f - width(2);

    // From the next frame each moves by ten times its distance per second: slower and slower.
    std::map<int, float> lastStep;
    // Larger than any real step, so the first frame's comparison passes.
    for (int slot : shownSlots) lastStep[slot] = 1e9f;
    for (int frame = 0; frame < 10; ++frame) {
        askAll();
        std::map<int, float> before;
        for (int slot : shownSlots) before[slot] = x(slot);
        help->update(kBhFrame);
        for (int slot : shownSlots) {
            SCOPED_TRACE("slot " + std::to_string(slot) + " frame " + std::to_string(frame));
            // At 60 frames a second a text covers a sixth of what is left: 120 units away it moves
            // 20, then 100 / 6 = 16.7. The steps therefore keep shrinking, which the strict
            // comparison below checks.
            const float step = std::fabs(before[slot] - target[slot]) * 10.0f * kBhFrame;
            EXPECT_FLOAT_EQ(x(slot), before[slot] - step);
            EXPECT_LT(before[slot] - x(slot), lastStep[slot]);
            lastStep[slot] = before[slot] - x(slot);
            EXPECT_EQ(text(slot)->position.y, 666.0f);
        }
    }
    // Once the whole numbers agree a text stays put.
    for (int frame = 0; frame < 200; ++frame) {
        askAll();
        help->update(kBhFrame);
    }
    for (int slot : shownSlots) {
        // The target is a whole number but x need not be: a text bound for 1180 may rest at
        // 1180.9. That is why the truncated position is compared here, and the exact one only with
        // itself a frame later.
        EXPECT_EQ(std::trunc(x(slot)), target[slot]) << slot;
        const float settled = x(slot);
        askAll();
        help->update(kBhFrame);
        EXPECT_EQ(x(slot), settled) << slot;
    }
}

// Follows two texts in, one of them out, then the other, with the shade checked along the way.
// Slot 7 stands left of slot 13, so its leaving moves the shade's left end.
TEST_F(ButtonHelpTest, LeavingTextsSlideOutAndTheShadeFollowsTheLeftmost) {
    loadShade();
    ASSERT_NE(shadeNode(), nullptr);
    ASSERT_NE(baseImage(), nullptr);
    EXPECT_TRUE(help->shadeLayout()->getRoot()->isVisible());
    const auto askBoth = [] {
        newFrame();
        ask(1, "Decide");
        ask(7, "Next");
    };
    askBoth();
    help->update(kBhFrame);
    // Shown at the edge: nothing drawn left of it yet.
    EXPECT_FALSE(shadeNode()->isVisible());
    askBoth();
    // Ten times the distance per second over 0.1 seconds is the whole distance, so both texts land
    // exactly on their targets and can be compared without a tolerance.
    help->update(0.1f);  // a tenth of a second covers the whole distance
    const float right = 1240.0f - width(13);
    const float left = right - 8.0f - width(7);
    EXPECT_EQ(x(13), right);
    EXPECT_EQ(x(7), left);
    EXPECT_TRUE(shadeNode()->isVisible());
    // The base starts 50 left of the leftmost text and reaches to 1280. With widths of 70 and 50,
    // right is 1170, left is 1112, the base stands at 1062 and is 218 wide.
    EXPECT_EQ(baseImage()->position.x, left - 50.0f);
    EXPECT_EQ(baseImage()->position.y, 650.0f);
    EXPECT_EQ(baseImage()->getImageParams().width, 1280.0f - (left - 50.0f));

    // Button 7 goes: its text stays the frame the line changes, then leaves at 4000 a second;
    // the base follows the leftmost text still drawn.
    newFrame();
    ask(1, "Decide");
    // This update only notices that the labels differ from the last frame's; no text moves until
    // the next one.
    help->update(kBhFrame);
    EXPECT_EQ(x(7), left);
    EXPECT_EQ(x(13), right);
    float expected = left;
    int frames = 0;
    // The frame limit keeps a text that never arrives from hanging the test. From 1112 it takes
    // three frames: 1178.7, 1245.3 and then 1280, as the last step is cut at the edge.
    while (expected < 1280.0f && frames < 100) {
        newFrame();
        ask(1, "Decide");
        help->update(kBhFrame);
        ++frames;
        const float step = 4000.0f * kBhFrame;
        // Built up with the same step and the same cut at the edge that the bar is expected to
        // use, so that the exact comparison below holds frame after frame.
        expected = 1280.0f - expected < step ? 1280.0f : expected + step;
        ASSERT_EQ(x(7), expected) << frames;
        EXPECT_TRUE(text(7)->isVisible()) << frames;  // hidden only by the next update
        EXPECT_EQ(shown(7), "<IM15>Next");            // it leaves with its text
        // Once the leaving text has passed slot 13, the base stops following it. With slot 13 at
        // 1170, a text at 1178.7 no longer counts and the base stays at 1120.
        const float leftmost = std::min(expected, right);
        EXPECT_EQ(baseImage()->position.x, leftmost - 50.0f) << frames;
    }
    ASSERT_EQ(expected, 1280.0f);
    newFrame();
    ask(1, "Decide");
    help->update(kBhFrame);
    EXPECT_FALSE(text(7)->isVisible());
    EXPECT_EQ(x(7), 1280.0f);
    EXPECT_TRUE(shadeNode()->isVisible());

    // No label at all: everything slides out and the shade goes once every text is at the edge.
    newFrame();
    // The first update without labels again just records the change, so slot 13 has not moved and
    // the shade is still needed.
    help->update(kBhFrame);
    EXPECT_TRUE(shadeNode()->isVisible());
    for (frames = 0; frames < 100 && x(13) < 1280.0f; ++frames) {
        EXPECT_TRUE(shadeNode()->isVisible()) << frames;
        newFrame();
        help->update(kBhFrame);
    }
    EXPECT_EQ(x(13), 1280.0f);
    // At the edge the text still counts as visible for one more update while the shade is already
    // gone: the shade goes by position, not by the visible flag.
    EXPECT_TRUE(text(13)->isVisible());
    EXPECT_FALSE(shadeNode()->isVisible());
    newFrame();
    help->update(kBhFrame);
    EXPECT_FALSE(text(13)->isVisible());
    EXPECT_FALSE(shadeNode()->isVisible());
}

// Passes whole seconds to the update and expects the movement of a tenth of a second, both sliding
// in and sliding out.
TEST_F(ButtonHelpTest, FrameTimeIsCappedAtATenthOfASecond) {
    // A text long enough to stand more than 400 units left of the edge.
    const std::string label(64, 'x');
    newFrame();
    ask(2, label.c_str());
    help->update(1.0f);
    newFrame();
    ask(2, label.c_str());
    help->update(1.0f);
    const float target = 1240.0f - width(14);
    // Leaves at least 400 units of room before the edge. Nearer to it, the cut at 1280 would hide
    // how far the text really went.
    ASSERT_LT(target, 880.0f);
    EXPECT_EQ(x(14), target);
    newFrame();
    help->update(1.0f);  // the line changed
    EXPECT_EQ(x(14), target);
    newFrame();
    help->update(1.0f);
    // 4000 a second for 0.1 seconds is 400. A full second would have carried the text to 1280.
    EXPECT_EQ(x(14), target + 400.0f);
}

TEST_F(ButtonHelpTest, ATextThatLaysOutNothingTakesNoRoom) {
    // A main font without glyphs: nothing of any text is laid out.
    static constexpr vantor::JFontTables kNoGlyphs{
        {{"MainFontHD720_0.v9t", vantor::font_test::kSynthMainWidth,
          vantor::font_test::kSynthMainHeight, 0},
         {"SubFont_hd720.v9t", 512, 1024, 0}},
        vantor::jtext_test::kAsciiMainGlyphs.data(),
        vantor::font_test::kSynthPages,
        2,
    };
    vantor::setFontTables(&kNoGlyphs);
    newFrame();
    ask(1, "Decide");
    ask(2, "Back");
    help->update(0.1f);
    newFrame();
    ask(1, "Decide");
    ask(2, "Back");
    help->update(0.1f);
    EXPECT_LT(text(14)->getJText()->getWidth(), 0.0f);
    // The negative width counts as zero, so slot 14 stands right at 1240. The gap of 8 is kept
    // even for an empty text, which puts slot 13 at 1232.
    EXPECT_EQ(x(14), 1240.0f);
    EXPECT_EQ(x(13), 1232.0f);
    // The bar lives on until the test is torn down, so the usual tables are put back. The checks
    // above are not fatal, so this line is reached even if one fails.
    vantor::setFontTables(&vantor::jtext_test::kAsciiFontTables);
}

// An update allows one draw, and further calls before the next update must not reach the device.
// Nine calls over three frames give a count of three.
TEST_F(ButtonHelpTest, DrawOnceDrawsOnceBetweenTwoUpdates) {
    loadShade();
    newFrame();
    ask(1, "Decide");
    help->update(kBhFrame);
    d3d9::IDirect3DDevice9* d3d = device->getD3DDevice();
    d3d->enableCallLog();
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        // Cleared before the first call and again after it, so the log tells the real draw from
        // the repeated ones.
        d3d->clearCallLog();
        help->drawOnce();
        EXPECT_FALSE(d3d->callLog().empty());
        EXPECT_EQ(help->drawnFrames(), static_cast<std::uint32_t>(frame));
        d3d->clearCallLog();
        help->drawOnce();
        help->drawOnce();
        EXPECT_TRUE(d3d->callLog().empty());
        EXPECT_EQ(help->drawnFrames(), static_cast<std::uint32_t>(frame));
        newFrame();
        // Allows the next draw. From here on no label is asked for, and the bar still has to reach
        // the device once a frame.
        help->update(kBhFrame);
    }
    device->endScene();
    d3d->enableCallLog(0);
}

TEST_F(ButtonHelpTest, AHideRequestKeepsTheBarFromDrawingForItsFrameOnly) {
    loadShade();
    d3d9::IDirect3DDevice9* d3d = device->getD3DDevice();
    d3d->enableCallLog();
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    // Raised in two frames running, then not: drawn only in the third.
    const bool raised[] = {true, true, false};
    std::uint32_t drawn = 0;
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        newFrame();
        ask(1, "Decide");
        // Raised before the update, which moves the request into the state of the current frame. A
        // request therefore lasts one frame and has to be raised again for the next.
        if (raised[frame]) help->requestHide();
        EXPECT_EQ(help->isHideRequested(), raised[frame]);
        help->update(kBhFrame);
        EXPECT_FALSE(help->isHideRequested()) << "the update takes the request";
        EXPECT_EQ(help->isHiddenThisFrame(), raised[frame]);
        d3d->clearCallLog();
        help->drawOnce();
        // The draw counter must not move in a hidden frame: it reads 0, 0 and then 1.
        if (!raised[frame]) ++drawn;
        EXPECT_EQ(d3d->callLog().empty(), raised[frame]);
        EXPECT_EQ(help->drawnFrames(), drawn);
    }
    device->endScene();
    d3d->enableCallLog(0);
}

// The shade is optional, so setVisible has to work before it is loaded and reach both roots
// afterwards.
TEST_F(ButtonHelpTest, SetVisibleShowsAndHidesBothLayouts) {
    // Without a shade only the texts' root changes.
    help->setVisible(false);
    EXPECT_FALSE(help->isVisible());
    help->setVisible(true);
    EXPECT_TRUE(help->isVisible());

    loadShade();
    vantor::UINode* shadeRoot = help->shadeLayout()->getRoot();
    help->setVisible(false);
    EXPECT_FALSE(help->isVisible());
    EXPECT_FALSE(help->textLayout()->getRoot()->isVisible());
    EXPECT_FALSE(shadeRoot->isVisible());
    help->setVisible(true);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(shadeRoot->isVisible());
}

TEST_F(ButtonHelpTest, LoadShadeReadsTheLayoutOrLeavesTheBarWithoutShade) {
    // No layout file has been written yet, so the load fails. The layout object still exists and
    // its root is null.
    EXPECT_FALSE(help->loadShade());
    EXPECT_EQ(help->shadeLayout()->getRoot(), nullptr);
    newFrame();
    ask(1, "Decide");
    help->update(kBhFrame);  // nothing to place the shade on
    EXPECT_TRUE(text(13)->isVisible());

    loadShade();
    // Fetched after the load, since a later load replaces or drops the nodes.
    vantor::UINode* root = help->shadeLayout()->getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->isVisible());
    EXPECT_NE(shadeNode(), nullptr);
    EXPECT_NE(baseImage(), nullptr);

    // A layout that no longer reads leaves no shade behind.
    writeLayout("z64_button_help/uil_z64_shade.xml", "<root><node name=");
    EXPECT_FALSE(help->loadShade());
    EXPECT_EQ(help->shadeLayout()->getRoot(), nullptr);
    newFrame();
    ask(1, "Decide");
    help->update(kBhFrame);
    // The second update runs on the same labels, which stay until newFrame clears them. The first
    // shows the text and the second slides it in, which proves that the bar still works without a
    // shade.
    help->update(kBhFrame);
    EXPECT_LT(x(13), 1280.0f);
}

TEST_F(ButtonHelpTest, ParkingWaitsForTheNextUpdate) {
    const auto askOne = [] {
        newFrame();
        ask(1, "Decide");
    };
    askOne();
    help->update(0.1f);
    askOne();
    help->update(0.1f);
    const float target = 1240.0f - width(13);
    ASSERT_EQ(x(13), target);
    // Moved off their usual places so that parking leaves a visible trace. Slot 5 is hidden, which
    // shows that parking reaches hidden texts as well.
    text(13)->position.y = 600.0f;
    text(5)->position.x = 900.0f;  // a hidden node away from the edge

    help->parkTexts();
    EXPECT_EQ(x(13), target);  // the nodes belong to the game thread
    EXPECT_EQ(text(13)->position.y, 600.0f);
    askOne();
    help->update(kBhFrame);
    // Parked first, then the frame's slide: the text comes in from the edge again.
    EXPECT_EQ(text(13)->position.y, 666.0f);
    // The labels are unchanged, so the slide starts in the same update. With a target of 1170 the
    // distance is 110, a sixth of it is 18.3, and the text stands at 1261.7.
    EXPECT_FLOAT_EQ(x(13), 1280.0f - (1280.0f - target) * 10.0f * kBhFrame);
    EXPECT_EQ(x(5), 1280.0f);
    EXPECT_EQ(text(5)->position.y, 666.0f);

    // One request parks once.
    askOne();
    const float before = x(13);
    // If the request were still pending, the text would be parked again and end at the same x as
    // before. A strictly smaller x shows that it was used up.
    help->update(kBhFrame);
    EXPECT_LT(x(13), before);
}

// The now-loading thread asks for parking while the game thread runs the bar.
TEST_F(ButtonHelpTest, ParkingFromAnotherThreadWhileTheBarRuns) {
    loadShade();
    std::atomic<bool> done{false};
    ButtonHelp* bar = help.get();
    std::thread drawer([bar, &done] {
        for (int n = 0; n < 2000; ++n) {
            bar->parkTexts();
            std::this_thread::yield();
        }
        done.store(true);
    });
    int frames = 0;
    // Runs at least ten frames even if the thread finishes first, which the draw count below
    // relies on.
    while (!done.load() || frames < 10) {
        newFrame();
        ask(1, "Decide");
        ask(2, "Back");
        help->update(kBhFrame);
        help->drawOnce();
        ++frames;
        for (int slot = 0; slot < ButtonHelp::kTextCount; ++slot) {
            // Requests may arrive at any moment, but the nodes are moved by the update on this
            // thread. After each one, a text is back on its line and not beyond the edge.
            ASSERT_EQ(text(slot)->position.y, 666.0f) << slot;
            ASSERT_LE(x(slot), 1280.0f) << slot;
        }
    }
    drawer.join();
    EXPECT_GE(help->drawnFrames(), 10u);
    help->parkTexts();
    newFrame();
    ask(1, "Decide");
    ask(2, "Back");
    // With no time passed there is no slide after the parking, so the texts are seen exactly at
    // the edge.
    help->update(0.0f);
    for (int slot = 0; slot < ButtonHelp::kTextCount; ++slot) EXPECT_EQ(x(slot), 1280.0f) << slot;
}

}  // namespace
}  // namespace button_help_test
