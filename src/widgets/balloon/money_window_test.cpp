// The money window: the amount it writes (clamped), writing only when the money changes, and
// showing and hiding.
#include "widgets/balloon/money_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "save/state/user_data_money.h"
#include "testing/known_answer.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"
#include "ui/text/jtext.h"
#include "ui/text/ui_text.h"
#include "widgets/balloon/event_window_test_support.h"
#include "widgets/balloon/message_item_gp.h"

namespace {

class MoneyWindowTest : public event_window_test::EventWindowTest {
protected:
    void SetUp() override {
        EventWindowTest::SetUp();
        if (HasFatalFailure()) return;
        // Written before a test creates its window, because the constructor loads the file.
        writeMoneyWindowLayout();
    }
    void TearDown() override {
        // The money is state outside the window and would carry over into the next test.
        resetMoney();
        EventWindowTest::TearDown();
    }
    static std::string moneyText(const MoneyWindow& window) {
        vantor::JText* text =
            vantor::UINode::findJText(window.layout()->getRoot(), "PocketMoneyValueText");
        return text != nullptr ? text->text() : std::string("<none>");
    }
};

TEST_F(MoneyWindowTest, ShowsTheMoneyClampedToSixDigits) {
    struct Case {
        std::int32_t money;
        const char* shown;
    };
    const Case cases[] = {
        {0, "0"},  {1234, "1234"},   {999999, "999999"}, {1000000, "999999"}, {INT32_MAX, "999999"},
        {-1, "0"}, {INT32_MIN, "0"},
    };
    MoneyWindow window;
    EXPECT_EQ(window.shownMoney(), -1);
    // One window takes all the amounts in turn. Each differs from the one before, so each update
    // has something to write.
    for (const Case& c : cases) {
        setMoneyBoth(c.money, 0);
        window.update(1.0f / 60.0f);
        EXPECT_EQ(moneyText(window), c.shown) << c.money;
        // shownMoney is the raw amount, not the clamped one: for 1000000 the text is 999999 while
        // this gives 1000000.
        EXPECT_EQ(window.shownMoney(), c.money);
    }
}

TEST_F(MoneyWindowTest, RewritesTheTextOnlyWhenTheMoneyChanges) {
    MoneyWindow window;
    setMoneyBoth(500, 0);
    window.update(1.0f / 60.0f);
    ASSERT_EQ(moneyText(window), "500");
    vantor::UIText* text =
        vantor::UINode::findText(window.layout()->getRoot(), "PocketMoneyValueText");
    ASSERT_NE(text, nullptr);
    // A text changed behind the window's back shows that nothing is written while the money holds.
    text->setText("x");
    window.update(1.0f / 60.0f);
    window.update(1.0f / 60.0f);
    EXPECT_EQ(moneyText(window), "x");
    // A change of 1 is enough to overwrite the "x".
    setMoneyBoth(501, 0);
    window.update(1.0f / 60.0f);
    EXPECT_EQ(moneyText(window), "501");
    // Two amounts above the cap both show the cap, but each change is written.
    setMoneyBoth(2000000, 0);
    window.update(1.0f / 60.0f);
    text->setText("x");
    // The comparison uses the raw amounts, so going from 2000000 to 3000000 replaces the "x" even
    // though both are shown as 999999.
    setMoneyBoth(3000000, 0);
    window.update(1.0f / 60.0f);
    EXPECT_EQ(moneyText(window), "999999");
}

TEST_F(MoneyWindowTest, VisibilityIsTheRootsAndAnUnreadableLayoutIsHarmless) {
    MoneyWindow window;
    EXPECT_TRUE(window.isVisible());
    window.setVisible(false);
    EXPECT_FALSE(window.isVisible());
    // The window has no flag of its own, so hiding it shows directly on the root node.
    EXPECT_FALSE(window.layout()->getRoot()->isVisible());
    window.setVisible(true);
    EXPECT_TRUE(window.isVisible());
    window.draw();

    // The first window has already loaded its layout; only the one created next reads this broken
    // file.
    writeFile(MoneyWindow::kLayoutPath, "<root><text name=");
    MoneyWindow broken;
    broken.setVisible(true);
    setMoneyBoth(42, 0);
    broken.update(1.0f / 60.0f);
    // The amount is recorded although no text could take it, so later updates with 42 skip the
    // lookup.
    EXPECT_EQ(broken.shownMoney(), 42);
    broken.draw();
}

TEST_F(MoneyWindowTest, SampleLayoutsHoldTheNodesBothWindowsUse) {
    for (const char* path : {MoneyWindow::kLayoutPath, MessageItemGp::kLayoutPath}) {
        // The same path is used twice: below sample-data to read the file and in the test's data
        // folder to write it.
        const std::vector<std::uint8_t> bytes =
            z64test::readKnownAnswer(std::string("sample-data/") + path);
        ASSERT_FALSE(bytes.empty()) << path;
        // This replaces the small layout from SetUp and adds the item window's, which this fixture
        // does not write. Both must be in place before the windows below are created.
        writeHost(path, bytes);
    }
    MoneyWindow money;
    setMoneyBoth(4321, 0);
    money.update(1.0f / 60.0f);
    EXPECT_EQ(moneyText(money), "4321");
    MessageItemGp item(0);
    vantor::UINode* image = item.layout()->getRoot()->findNode("item_image");
    ASSERT_NE(image, nullptr);
    // A node of the right name is not enough: the window needs asImage to succeed before it can
    // set a picture.
    EXPECT_NE(image->asImage(), nullptr);
}

}  // namespace
