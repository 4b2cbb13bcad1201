// The bookmark window's least form: the chosen page, closing, and the item's bookmark targets.
#include "library/clip/clip_window.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/items/item_instance.h"

namespace clip_window_test {

// Checks the bookmark's bytes, the page list built from an item, and how two window variants
// answer a choice. The window tests set the entries first, queue a choice or cancel, then call
// handleInput, because a queued action takes effect only there. itemWith sets just the id, so the
// item tests rely on the other fields as ItemInstance constructs them.
vantor::ItemInstance itemWith(std::int16_t id) {
    vantor::ItemInstance item;
    item.itemId = id;
    return item;
}

TEST(LibraryBookmark, MakersFillPageAndIndexAndLeaveDefaults) {
    const LibraryBookmark b = makeTraitBookmark(42);
    unsigned char bytes[16];
    std::memcpy(bytes, &b, sizeof bytes);
    // Page 11, flag 0xFF, then index 42 with its low byte first, so the test expects a
    // little-endian machine. The last twelve bytes are cursor and pageBits, all ones.
    const unsigned char expected[16] = {11,   0xFF, 42,   0,    0xFF, 0xFF, 0xFF, 0xFF,
                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));
    EXPECT_EQ(makeItemBookmark(7).page, 6);
    EXPECT_EQ(makeEffectBookmark(300).page, 9);
    EXPECT_EQ(makeEffectBookmark(300).index, 300);
}

TEST(AppendItemClipTargets, ItemThenEffectsThenTraitsUnlessMarked) {
    vantor::ItemInstance item = itemWith(120);
    item.effects[0] = 5;
    item.effects[2] = 17;
    item.traits[0] = -2;  // placeholder: skipped
    item.traits[1] = 33;
    item.traits[2] = 0;
    std::vector<LibraryBookmark> list(1, makeItemBookmark(1));  // appended to, not replaced
    appendItemClipTargets(list, item);
    // One entry was there already; the item, effects 5 and 17, and traits 33 and 0 bring it to
    // six. Effect slots not set here must hold -1 for this to match.
    ASSERT_EQ(list.size(), 6u);
    const std::pair<int, int> expected[] = {{6, 1}, {6, 120}, {9, 5}, {9, 17}, {11, 33}, {11, 0}};
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].page, expected[i].first) << i;
        EXPECT_EQ(list[i].index, expected[i].second) << i;
    }

    item.mark = 1;
    list.clear();
    appendItemClipTargets(list, item);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].index, 120);

    list.clear();
    appendItemClipTargets(list, itemWith(-1));
    EXPECT_TRUE(list.empty());
}

TEST(ClipWindowCallOther, ReportsAChoiceAndStaysOpenUntilCancelled) {
    ClipWindowCallOther window;
    window.setEntries({makeItemBookmark(3), makeTraitBookmark(8)});
    EXPECT_FALSE(window.handleInput(0.016f));
    EXPECT_EQ(window.getSelectedEntry(), nullptr);

    window.choose(1);
    EXPECT_FALSE(window.handleInput(0.016f));
    ASSERT_NE(window.getSelectedEntry(), nullptr);
    EXPECT_EQ(window.getSelectedEntry()->page, 11);
    EXPECT_EQ(window.getSelectedEntry()->index, 8);

    window.close();  // the caller took the page
    EXPECT_EQ(window.getSelectedEntry(), nullptr);
    EXPECT_EQ(window.entries().size(), 2u);

    window.choose(5);  // no such row: nothing chosen
    EXPECT_FALSE(window.handleInput(0.016f));
    EXPECT_EQ(window.getSelectedEntry(), nullptr);

    window.cancel();
    EXPECT_TRUE(window.handleInput(0.016f));
    EXPECT_TRUE(window.isClosed());
    // Null because close() cleared the earlier choice and row 5 was rejected; cancelling does not
    // touch the selection.
    EXPECT_EQ(window.getSelectedEntry(), nullptr);
}

TEST(ClipWindowInLibrary, AChoiceClosesTheWindow) {
    ClipWindowInLibrary window;
    window.setEntries({makeEffectBookmark(2)});
    window.choose(0);
    // True from the same call that takes the choice, since onDecided sets m_closed before
    // handleInput returns it. The selection stays readable after closing.
    EXPECT_TRUE(window.handleInput(0.016f));
    ASSERT_NE(window.getSelectedEntry(), nullptr);
    EXPECT_EQ(window.getSelectedEntry()->index, 2);
}

}  // namespace clip_window_test
