// The item detail window: its pages by kind and the counter, page turning and its sound, keeping
// or wrapping the page on a new item, what a disabled window or one without item does, fades and
// the top node's place.
#include "widgets/items/item_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/dinput/dinput.h"
#include "testing/known_answer.h"
#include "widgets/items/item_info_test_support.h"

namespace item_info_test {
namespace {

// These are table indexes. What an item behaves like comes from the kind passed to defineItem in
// each test, not from the constant's name.
constexpr std::int32_t kWinMaterial = 10;
constexpr std::int32_t kWinWeapon = 11;
constexpr std::int32_t kWinBook = 12;
constexpr std::int32_t kWinKey = 13;

class ItemInfoWindowTest : public ItemInfoTest {
protected:
    // Counts the page sound over the whole test so far. Later checks therefore compare running
    // totals, and an unchanged total means that no further turn was heard.
    std::int32_t turns() const {
        return static_cast<std::int32_t>(std::count(sounds.begin(), sounds.end(), "playSe 267"));
    }
};

// The same item id is redefined with each kind in turn, and a new window is built for it, so no
// page carries over from the kind before.
TEST_F(ItemInfoWindowTest, PagesFollowTheBaseKind) {
    // Kinds 6 and 10 to 12 have equipment values on their second page and the other two-page kinds
    // have categories. Kind 8 opens on the recipe list, and kind 14 counts one page but fills no
    // panel, so its panel is not checked.
    const struct Case {
        std::int32_t kind;
        std::int32_t pages;
        int page0;  // downside shown on page 0 (0: none filled)
        int page1;
    } cases[] = {
        {0, 2, 1, 3},  {1, 2, 1, 3},  {2, 2, 1, 3},  {3, 2, 1, 3},  {4, 2, 1, 3},
        {5, 2, 1, 3},  {6, 2, 1, 2},  {7, 1, 1, 0},  {8, 1, 4, 0},  {9, 2, 1, 3},
        {10, 2, 1, 2}, {11, 2, 1, 2}, {12, 2, 1, 2}, {13, 1, 1, 0}, {14, 1, 0, 0},
    };
    // A book of item 30 lists item 31.
    vantor::ItemBookRecord book;
    book.BookTag = 30;
    book.ItemTag = 31;
    // Kind 8 needs this entry, because a book item without a book fills no page and the panel
    // check would fail.
    vantor::itemData().books.push_back(book);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        defineItem(30, c.kind, "Thing");
        const vantor::ItemInstance item = instance(30);
        auto info = window(item);
        // A press is ignored in mode 0, so the second page could not be reached without this.
        info->setMode(1);
        EXPECT_EQ(info->pageCount(), c.pages);
        EXPECT_EQ(textOf(*info, "page_text"), "1/" + std::to_string(c.pages));
        if (c.page0 != 0) {
            EXPECT_EQ(shownDownside(*info), c.page0);
        }
        if (c.pages == 2) {
            EXPECT_TRUE(frame(*info, true));
            EXPECT_EQ(textOf(*info, "page_text"), "2/2");
            EXPECT_EQ(shownDownside(*info), c.page1);
        }
    }
}

// An unusable id still counts as one page, so page 1 falls back to 0 and the counter is rewritten.
// The level and the name keep the last valid item's values.
TEST_F(ItemInfoWindowTest, AnIdBeyondTheTableLeavesTheUpperBlockAndCountsOnePage) {
    defineItem(kWinWeapon, 10, "Sword").level = 7;
    const vantor::ItemInstance sword = instance(kWinWeapon);
    auto info = window(sword);
    info->setMode(1);
    // Turning to the second page first gives the later updates something to reset, and it accounts
    // for the one sound counted below.
    frame(*info, true);
    ASSERT_EQ(textOf(*info, "page_text"), "2/2");
    ASSERT_EQ(textOf(*info, "lv"), "7");
    for (const std::int32_t id : {947, 30000}) {
        const vantor::ItemInstance beyond = instance(id);
        info->setItem(&beyond);
        info->update(kFrame);
        EXPECT_EQ(info->pageCount(), 1);
        EXPECT_EQ(textOf(*info, "page_text"), "1/1");
        EXPECT_EQ(textOf(*info, "lv"), "7");
        // The short path finds a different node from the full one below. That node was already
        // empty for the sword, whose name stands in the last line.
        EXPECT_EQ(textOf(*info, "item_name"), "");
        EXPECT_EQ(textOf(*info, "name2/item_name"), "Sword");
        // With one page the answer is false, and the sound total stays at the single turn made for
        // the sword.
        EXPECT_FALSE(frame(*info, true));
        EXPECT_EQ(turns(), 1);
    }
}

// The return value does not say whether a page was turned: it is true in mode 0, without a press
// and while disabled. False here means that the item has just one page.
TEST_F(ItemInfoWindowTest, ChangePageTurnsWithItsSoundOnlyWhenNoOtherButtonIsHeld) {
    defineItem(kWinMaterial, 0, "Ore");
    defineItem(kWinKey, 7, "Key");
    const vantor::ItemInstance ore = instance(kWinMaterial);
    auto info = window(ore);
    // Mode 0 is not interactive.
    EXPECT_TRUE(frame(*info, true));
    EXPECT_EQ(info->page(), 0);
    info->setMode(1);
    EXPECT_TRUE(frame(*info, false));
    EXPECT_EQ(info->page(), 0);
    // Two pages wrap around, so three presses give page 2, 1 and 2. The window is left on the
    // second page, which the next two checks rely on.
    const char* expected[] = {"2/2", "1/2", "2/2"};
    for (const char* counter : expected) {
        EXPECT_TRUE(frame(*info, true));
        EXPECT_EQ(textOf(*info, "page_text"), counter);
    }
    EXPECT_EQ(turns(), 3);
    // The whole sound list has three entries, so nothing but the page turns made a sound.
    EXPECT_EQ(sounds.size(), 3u);

    // Another button held (logical 3) keeps the page.
    dinput::Hardware::setButton(pad->pad, scripted_pad::kDeviceButton[3], true);
    EXPECT_TRUE(frame(*info, true));
    // Released before the checks go on, so that the later presses count as the turn button alone.
    dinput::Hardware::setButton(pad->pad, scripted_pad::kDeviceButton[3], false);
    EXPECT_EQ(textOf(*info, "page_text"), "2/2");
    EXPECT_EQ(turns(), 3);

    // A disabled window answers true and turns nothing.
    info->enabled = false;
    EXPECT_TRUE(frame(*info, true));
    EXPECT_EQ(info->page(), 1);
    info->enabled = true;

    // One page: false, and never a turn.
    const vantor::ItemInstance key = instance(kWinKey);
    info->setItem(&key);
    // The update moves the window from page 1 to page 0 for the one-page item. This is not a turn
    // and makes no sound.
    info->update(kFrame);
    EXPECT_EQ(textOf(*info, "page_text"), "1/1");
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(frame(*info, true));
    }
    EXPECT_EQ(info->page(), 0);
    EXPECT_EQ(turns(), 3);
}

// The page number survives a new item as long as that item has such a page, even when the page
// then shows another panel.
TEST_F(ItemInfoWindowTest, TheSameItemKeepsThePageAndAnotherKindWrapsIt) {
    defineItem(kWinWeapon, 10, "Sword");
    defineItem(kWinMaterial, 0, "Ore");
    defineItem(kWinBook, 8, "Book");
    vantor::ItemBookRecord book;
    book.BookTag = kWinBook;
    vantor::itemData().books.push_back(book);
    vantor::ItemInstance sword = instance(kWinWeapon);
    auto info = window(sword);
    info->setMode(1);
    frame(*info, true);
    ASSERT_EQ(shownDownside(*info), 2);

    // Equal in every field: nothing to rebuild.
    const vantor::ItemInstance copy = sword;
    // The copy lives at another address, so the comparison must go by content. The null that
    // follows neither drops the item nor asks for a rebuild.
    info->setItem(&copy);
    info->setItem(nullptr);
    EXPECT_FALSE(info->isDirty());
    // Another item of a two-page kind keeps page 1 (its categories).
    const vantor::ItemInstance ore = instance(kWinMaterial);
    info->setItem(&ore);
    EXPECT_TRUE(info->isDirty());
    // Read before the update, which shows that setting the item does not itself reset the page.
    EXPECT_EQ(info->page(), 1);
    info->update(kFrame);
    EXPECT_EQ(textOf(*info, "page_text"), "2/2");
    EXPECT_EQ(shownDownside(*info), 3);
    // A book has one page: page 1 wraps to 0.
    const vantor::ItemInstance manual = instance(kWinBook);
    // The page is still 1 here, beyond the book's single page, and is back within range once the
    // update has run.
    info->setItem(&manual);
    info->update(kFrame);
    EXPECT_EQ(info->page(), 0);
    EXPECT_EQ(textOf(*info, "page_text"), "1/1");
    EXPECT_EQ(shownDownside(*info), 4);
    // The same sword with another quality is another item.
    sword.quality = 60.0f;
    info->setItem(&sword);
    EXPECT_TRUE(info->isDirty());
}

// One window goes through all its states: no item, an item while disabled, and then enabled. Work
// held back while it was disabled must still be waiting when it is enabled.
TEST_F(ItemInfoWindowTest, DisabledOrEmptyWindowsNeitherDrawNorRebuild) {
    defineItem(kWinMaterial, 0, "Ore");
    ItemInfo info(nullptr, 0, false, ItemInfo::kLayoutPath);
    EXPECT_EQ(info.getState(), 0);
    EXPECT_FALSE(info.enabled);
    EXPECT_EQ(info.mode(), 0);
    EXPECT_FALSE(info.tintUnknown);
    EXPECT_EQ(info.combinedPage, 0);
    vantor::UIAnimCtrl* fade = info.getAnimCtrl("fade_in");
    ASSERT_NE(fade, nullptr);
    // The fade is started while the window is disabled, so a clock that stands still later can be
    // put down to the missing update and not to a missing animation.
    ASSERT_EQ(info.fadeIn(), 1);
    const float start = fade->time;
    // The layout's transforms are taken by a render: valid before, spent after.
    auto drew = [&info]() {
        // Transforms are made valid just before each draw, so finding them spent afterwards can
        // only come from that draw.
        info.layout()->updateTransforms();
        info.draw(0);
        return !info.layout()->transformsValid();
    };

    // Disabled, with an item: nothing animates, nothing is written, nothing is drawn.
    const vantor::ItemInstance ore = instance(kWinMaterial);
    info.setItem(&ore);
    info.setMode(1);
    EXPECT_TRUE(info.update(kFrame));
    EXPECT_EQ(fade->time, start);
    EXPECT_EQ(textOf(info, "name2/item_name"), "");
    // The window must stay dirty, since the skipped rebuild would otherwise be lost when it is
    // enabled.
    EXPECT_TRUE(info.isDirty());
    EXPECT_FALSE(drew());
    EXPECT_TRUE(info.updateInput());

    // Enabled without an item: animates, draws nothing.
    ItemInfo empty(nullptr, 0, true, ItemInfo::kLayoutPath);
    empty.enabled = true;
    vantor::UIAnimCtrl* emptyFade = empty.getAnimCtrl("fade_in");
    ASSERT_NE(emptyFade, nullptr);
    // This window is built with its fade already running, so the time is noted first and the
    // update is judged by the difference.
    const float emptyStart = emptyFade->time;
    empty.update(kFrame);
    EXPECT_GT(emptyFade->time, emptyStart);
    empty.layout()->updateTransforms();
    empty.draw();
    // Transforms that are still valid show that the draw stopped before rendering.
    EXPECT_TRUE(empty.layout()->transformsValid());
    EXPECT_TRUE(empty.updateInput());

    // Enabled with the item: animates, rebuilds and draws.
    info.enabled = true;
    // This one update catches up on everything: the fade moves on, the name is written and the
    // dirty state is cleared.
    info.update(kFrame);
    EXPECT_GT(fade->time, start);
    EXPECT_EQ(textOf(info, "name2/item_name"), "Ore");
    EXPECT_FALSE(info.isDirty());
    EXPECT_TRUE(drew());
}

// Both fade calls answer 1 when they start something and 0 when the window is already on that
// side. One animation serves both directions.
TEST_F(ItemInfoWindowTest, FadesRunOnceEachWayAndTopSitsAtItsPlace) {
    ItemInfo info(nullptr, 3, false, ItemInfo::kLayoutPath);
    info.enabled = true;
    EXPECT_EQ(info.variant(), 3);
    vantor::UINode* top = find(info, "top");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->position.x, 465.0f);
    EXPECT_EQ(top->position.y, 61.0f);
    EXPECT_FALSE(info.isShown());
    // A window that has not been shown has nothing to fade out, so the call must not start the
    // animation backwards.
    EXPECT_EQ(info.fadeOut(), 0);
    EXPECT_FALSE(info.isFadePlaying());

    EXPECT_EQ(info.fadeIn(), 1);
    EXPECT_TRUE(info.isShown());
    EXPECT_TRUE(info.isFadePlaying());
    info.update(kFadeSeconds / 2);
    vantor::UIAnimCtrl* fade = info.getAnimCtrl("fade_in");
    const float halfway = fade->time;
    // A second fade-in neither rewinds nor restarts.
    EXPECT_EQ(info.fadeIn(), 0);
    EXPECT_EQ(fade->time, halfway);
    // These frames have to outlast the second half of the fade, so that the checks below see it
    // finished.
    for (int i = 0; i < 30; ++i) info.update(kFrame);
    EXPECT_FALSE(info.isFadePlaying());
    EXPECT_EQ(info.fadeIn(), 0);
    EXPECT_FALSE(info.isFadePlaying());

    EXPECT_EQ(info.fadeOut(), 1);
    // The window counts as hidden as soon as the fade-out begins, while the animation is still
    // playing.
    EXPECT_FALSE(info.isShown());
    EXPECT_TRUE(fade->reverse);
    EXPECT_TRUE(info.isFadePlaying());
    EXPECT_EQ(info.fadeOut(), 0);

    info.setPosition(100, 200);
    EXPECT_EQ(top->position.x, 100.0f);
    EXPECT_EQ(top->position.y, 200.0f);
    // The node is moved by hand so that the next call has something to put right. Without this the
    // check would pass even if setVariant did nothing.
    top->position.x = 0.0f;
    info.setVariant(1);
    EXPECT_EQ(top->position.x, 100.0f);
    top->position.y = 0.0f;
    // Uses the place stored by setPosition and not the starting one, so y returns to 200 and not
    // to 61.
    info.applyPosition();
    EXPECT_EQ(top->position.y, 200.0f);

    info.setPageVisible(false);
    EXPECT_FALSE(visible(info, "page"));
    info.setPageVisible(true);
    EXPECT_TRUE(visible(info, "page"));

    // Built with the fade: shown and playing at once.
    ItemInfo fading(nullptr, 0, true, ItemInfo::kLayoutPath);
    EXPECT_TRUE(fading.isShown());
    EXPECT_TRUE(fading.isFadePlaying());
    EXPECT_EQ(fading.layoutPath(), ItemInfo::kLayoutPath);
}

// The window's logic must not depend on its nodes: pages are counted and turned from the item
// alone, and each call that would write to a node has to cope with finding none.
TEST_F(ItemInfoWindowTest, AnUnreadableLayoutLeavesAQuietWindow) {
    defineItem(kWinMaterial, 0, "Ore");
    // The text breaks off inside an attribute, so it cannot be parsed. It must be written before
    // the window is built, because the constructor loads the layout.
    writeText(ItemInfo::kLayoutPath, "<root><node name=");
    const vantor::ItemInstance ore = instance(kWinMaterial);
    ItemInfo info(&ore, 0, true, ItemInfo::kLayoutPath);
    info.enabled = true;
    info.setMode(1);
    EXPECT_TRUE(info.update(kFrame));
    EXPECT_EQ(info.pageCount(), 2);
    EXPECT_TRUE(frame(info, true));
    EXPECT_EQ(info.page(), 1);
    EXPECT_TRUE(info.draw());
    // The window was built with its fade requested, but without a layout there is no animation to
    // play backwards, so the answer is 0.
    EXPECT_EQ(info.fadeOut(), 0);
    EXPECT_FALSE(info.isFadePlaying());
    const std::int32_t raises[ItemInfo::kRaiseCount] = {1, 1, 1, 1, 1, 1, 1};
    info.showParamRaises(raises);
    info.hideParamRaises();
    info.setPageVisible(false);
}

TEST_F(ItemInfoWindowTest, TheSampleLayoutHoldsEveryNodeThePagesWrite) {
    for (const char* file :
         {"uil_z64_item_info01.xml", "uis_z64_item_info.xml", "uia_z64_item_info.xml"})
        copySampleLayout(file);
    // A fatal check inside a helper function ends just that helper. The test has to look for the
    // failure itself, or it would go on with incomplete files.
    if (HasFatalFailure()) return;
    defineItem(kWinWeapon, 10, "Sword");
    const vantor::ItemInstance sword = instance(kWinWeapon);
    auto info = window(sword);
    ASSERT_NE(info->layout()->getRoot(), nullptr);
    // A path may start at any node and leave out its parents, as in "name1/item_name". The longer
    // forms also check that a node sits under the right panel.
    const char* const paths[] = {"top",
                                 "upside/mat_color",
                                 "upside/lv",
                                 "block_bg",
                                 "size_name",
                                 "item_name_group/name0/item_name",
                                 "name1/item_name",
                                 "name2/item_name",
                                 "item_name_group/icon",
                                 "item_graphic_group/item_image",
                                 "item_mask",
                                 "parts_kira",
                                 "parts_feather",
                                 "color_rainbow",
                                 "color_red",
                                 "behavior_tremble",
                                 "text_quality_number",
                                 "text_quality_name",
                                 "item_use",
                                 "item_use_bg",
                                 "rarity",
                                 "downside1/text_kouka4",
                                 "downside1/text_toku3",
                                 "downside1/effect_1",
                                 "downside2/text_param_dmg_max",
                                 "downside2/frame",
                                 "downside2/icon",
                                 "up_param_dmg/text_up_param_dmg",
                                 "downside3/category_2/list",
                                 "list/row0/text_category",
                                 "list/row0/text_category_point",
                                 "list/row0/category_image",
                                 "equip_chara/chara08/on",
                                 "chara00/off",
                                 "downside4",
                                 "recipe_text",
                                 "page",
                                 "page_text",
                                 "fade_in"};
    for (const char* path : paths) {
        EXPECT_NE(find(*info, path), nullptr) << path;
    }
    // Nodes numbered in a row are covered by their count: nine shape cells and six each of the
    // strengthening frames, strengthening icons and recipe rows.
    EXPECT_EQ(find(*info, "block_bg")->getChildCount(), 9);
    EXPECT_EQ(find(*info, "downside2/frame")->getChildCount(), 6);
    EXPECT_EQ(find(*info, "downside2/icon")->getChildCount(), 6);
    EXPECT_EQ(find(*info, "recipe_text")->getChildCount(), 6);
    EXPECT_EQ(imageNo(*info, "item_name_group/icon"), 1);
    EXPECT_EQ(textOf(*info, "name2/item_name"), "Sword");
    EXPECT_EQ(textOf(*info, "page_text"), "1/2");
    // The answer 1 also shows that the window was built without its fade, since a window already
    // shown would answer 0.
    EXPECT_TRUE(info->fadeIn() == 1);
}

}  // namespace
}  // namespace item_info_test
