// Tests of what the item selection window shows: the cells and their marks, the side windows,
// the scroll bar, the drawing order, and the sample layouts.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/party/friendship.h"
#include "data/party/party_member.h"
#include "platform/d3d9/d3d9.h"
#include "save/state/user_data_friend.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_party.h"
#include "ui/kinds/ui_scroll_bar.h"
#include "ui/kinds/ui_selector.h"
#include "ui/text/jtext.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/items/item_select_test_support.h"
#include "widgets/widget_event_services.h"

namespace item_select_draw_test {

using item_select_test::kArmor;
using item_select_test::kAttackItem;
using item_select_test::kBook;
using item_select_test::kImportantItem;
using item_select_test::kMaterialA;
using item_select_test::kMaterialB;
using item_select_test::kMaterialC;
using item_select_test::kWeapon;

// The expected colours are spelled out here instead of being shared with the drawing code, so a
// change of a constant there makes these tests fail.
constexpr std::uint32_t kWhiteWord = 0xFFFFFFFFu;
constexpr std::uint32_t kOrangeWord = 0xFFFFA500u;

// A detail window whose state the test sets.
class HeldDetailInfo : public ItemInfo {
public:
    // Starts enabled, with state 0. A test changes the state field directly, and the window reads
    // it through getState to decide whether the detail window has the input.
    HeldDetailInfo() : ItemInfo(nullptr, 0, false, ItemInfo::kLayoutPath) { enabled = true; }
    std::int32_t getState() override { return state; }
    std::int32_t state = 0;
};

// Counts its renders and the device calls already logged at the last one.
class CountingClipWindow : public WidgetClipWindow {
public:
    // The device is only borrowed for reading its log and must outlive this window.
    explicit CountingClipWindow(d3d9::IDirect3DDevice9* d3d) : m_d3d(d3d) {}
    bool handleInput(float) override { return false; }
    void update(float) override {}
    void render() override {
        ++renders;
        // Comparing this size with the length of the whole log afterwards tells whether anything
        // was drawn after this window. It makes no device calls itself, so rendering it adds
        // nothing to the log.
        callsBefore = m_d3d->callLog().size();
    }
    bool getSelectedEntry(std::int32_t[4]) override { return false; }
    void close() override {}
    int renders = 0;
    std::size_t callsBefore = 0;

private:
    d3d9::IDirect3DDevice9* m_d3d;
};

// A window that takes a bookmark window as if step 10 had opened it.
class ClipHoldingSelect : public ItemSelect {
public:
    ClipHoldingSelect() : ItemSelect(false) {}
    // Takes ownership, so a test that wants to read the counters later must keep a raw pointer
    // before handing the window over.
    void holdClip(std::unique_ptr<WidgetClipWindow> clip) { m_clipWindow = std::move(clip); }
};

// Adds to the shared window fixture the means to look at the result: cells and their parts are
// found by name in the loaded layout, and drawing is judged by the device's call log. Most tests
// fill the boxes, make a window, let it run idle or call redraw, and then read the nodes back.
class ItemSelectDrawTest : public item_select_test::ItemSelectTest {
protected:
    // Presented flags, friendship data and party slots live outside the fixture and would carry
    // over into the next test. They are reset here before the base class takes down its own part.
    void TearDown() override {
        for (std::int32_t item : {kMaterialA, kMaterialB, kMaterialC})
            setItemPresented(0, item, false);
        vantor::FriendshipData::destroy();
        for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) {
            // Party places may be empty, so each one is checked before its slots are reset to
            // blank items.
            if (vantor::PartyMember* m = getPartyData(i)) {
                for (vantor::ItemInstance& slot : m->items) slot = vantor::ItemInstance();
            }
        }
        ItemSelectTest::TearDown();
    }

    // A shown window over one basket stack per count, all of the item.
    ItemSelect& windowOfStacks(std::int32_t stacks, std::int32_t item = kMaterialA) {
        std::vector<std::pair<std::int32_t, std::int32_t>> list;
        // Every pair has a count of 1, so the number of stacks equals the number of entries, even
        // though the item is the same. The basket is not cleared first; a test that calls this
        // twice has to do that itself.
        for (std::int32_t i = 0; i < stacks; ++i) list.emplace_back(item, 1);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns a reference.
        EXPECT_TRUE(fillBasket(list));
        ItemSelect& w = makeWindow(basketRefs());
        idle();
        return w;
    }

    // Cells are addressed by their place among the children of the sheet, just as updateCells does
    // it; null if the layout has no sheet.
    vantor::UINode* cell(std::int32_t c) const {
        vantor::UINode* sheet = cabinetNode("sheet");
        return sheet != nullptr ? sheet->getChildAt(c) : nullptr;
    }
    vantor::UINode* part(std::int32_t c, const char* name) const {
        vantor::UINode* n = cell(c);
        return n != nullptr ? n->findNode(name) : nullptr;
    }
    bool partShown(std::int32_t c, const char* name) const {
        vantor::UINode* n = part(c, name);
        // A missing node is reported as a failure of its own. Without this, a misspelt name would
        // return false and satisfy every test that expects the part to be hidden.
        EXPECT_NE(n, nullptr) << name;
        return n != nullptr && n->isVisible();
    }
    // Gives the visible cells in ascending order, so a test can compare the whole page at once and
    // also catch cells that should have been hidden.
    std::vector<std::int32_t> shownCells() const {
        std::vector<std::int32_t> out;
        for (std::int32_t c = 0; c < ItemSelect::kCells; ++c) {
            if (cell(c) != nullptr && cell(c)->isVisible()) out.push_back(c);
        }
        return out;
    }
    // Follows the node to its text object and yields null at the first missing link, which the
    // callers turn into a value that no test expects.
    static const vantor::JText* jtextOf(vantor::UINode* n) {
        vantor::UIText* t = n != nullptr ? n->asText() : nullptr;
        return t != nullptr ? t->getJText() : nullptr;
    }
    std::string partText(std::int32_t c, const char* name) const {
        const vantor::JText* j = jtextOf(part(c, name));
        return j != nullptr ? j->text() : "<none>";
    }
    std::uint32_t partTextColour(std::int32_t c, const char* name) const {
        const vantor::JText* j = jtextOf(part(c, name));
        return j != nullptr ? j->getColor() : 0u;
    }
    std::int32_t partImage(std::int32_t c, const char* name) const {
        vantor::UINode* n = part(c, name);
        vantor::UIImage* i = n != nullptr ? n->asImage() : nullptr;
        // -100 is no picture number used in these tests, and it also differs from the -1 that
        // means no holder.
        return i != nullptr ? i->getImageNo() : -100;
    }
    std::string windowText(const char* path) const {
        const vantor::JText* j = jtextOf(cabinetNode(path));
        return j != nullptr ? j->text() : "<none>";
    }
    bool windowShown(const char* path) const {
        vantor::UINode* n = cabinetNode(path);
        // As with the cell parts, a path missing from the layout fails by itself instead of
        // reading as hidden.
        EXPECT_NE(n, nullptr) << path;
        return n != nullptr && n->isVisible();
    }
    const vantor::UIScrollBarSettings* scrollBar() const {
        vantor::UINode* n = cabinetNode("scroll_bar");
        vantor::UIScrollBar* bar = n != nullptr ? n->asScrollBar() : nullptr;
        // Points at the bar's own settings instead of copying them, so the values read are those
        // of the moment. Null means the node is missing or is not a scroll bar.
        return bar != nullptr ? &bar->getSettings() : nullptr;
    }
    // The device calls (render states and draws) one draw of the window makes inside a scene.
    std::vector<std::string> drawCalls(void (ItemSelect::*drawing)()) {
        d3d9::IDirect3DDevice9* d3d = device->getD3DDevice();
        d3d->enableCallLog();
        EXPECT_TRUE(device->beginScene(0, 0, 1.0f, 0));
        // Cleared after the scene has begun, so calls made by beginScene are not counted. The size
        // seen by CountingClipWindow counts from here as well.
        d3d->clearCallLog();
        ((*window).*drawing)();
        // Copied before endScene, so the list holds only what the drawing method itself caused.
        std::vector<std::string> calls = d3d->callLog();
        device->endScene();
        return calls;
    }
    // Copies sample-data/Saves/ui/<path> into the test's folder.
    void copySampleUi(const std::string& path) {
        const std::vector<std::uint8_t> bytes =
            z64test::readKnownAnswer("sample-data/Saves/ui/" + path);
        // A fatal failure here leaves only this helper. The calling test goes on unless it asks
        // HasFatalFailure.
        ASSERT_FALSE(bytes.empty()) << path;
        writeHost("Saves/ui/" + path, bytes);
    }
};

// Seven entries fill two rows, (7 + 4) / 5 = 2, which is below the page size, so the scroll total
// is lifted to 5.
TEST_F(ItemSelectDrawTest, SevenEntriesShowTheFirstSevenCellsAndTheMinimumScrollTotal) {
    windowOfStacks(7);
    const std::vector<std::int32_t> expected = {0, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(shownCells(), expected);
    const vantor::UIScrollBarSettings* bar = scrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->displayedLines, 5);
    EXPECT_EQ(bar->totalLines, 5);
    EXPECT_EQ(bar->selectedLine, 0);
    EXPECT_EQ(bar->pageHead, 0);
    // The cursor cell alone is highlighted, with the pointer, while the window has the input.
    for (std::int32_t c = 0; c < 7; ++c) EXPECT_EQ(partShown(c, "highlight"), c == 0) << c;
    EXPECT_EQ(partImage(0, "highlight"), 0);
    EXPECT_TRUE(partShown(0, "screen_pointer_feed"));
}

TEST_F(ItemSelectDrawTest, TheLastPageShowsOnlyTheEntriesOfTheLastRow) {
    // 31 entries: row 6 holds entry 30 alone; 32 entries: entries 30 and 31.
    struct Case {
        std::int32_t entries;
        std::int32_t lastRowCells;
    };
    for (const Case& k : {Case{31, 1}, Case{32, 2}}) {
        SCOPED_TRACE(k.entries);
        // Empties what the previous round left in the basket; otherwise the second round would
        // hold 31 + 32 stacks.
        vantor::itemBasket().clear();
        ItemSelect& w = windowOfStacks(k.entries);
        // Both sizes need seven rows: (31 + 4) / 5 and (32 + 4) / 5 both give 7.
        ASSERT_EQ(scrollBar()->totalLines, 7);
        // Six steps down take the cursor from row 0 to row 6, the last one.
        for (int i = 0; i < 6; ++i) moveDown();
        ASSERT_EQ(w.grid().m_cursorRow, 6);
        const std::int32_t top = w.grid().m_scrollTop;
        // The exact scroll position is left open. Row 6 is on a page of five rows only if the top
        // row is between 2 and 6, and the expected cells are worked out from whatever top the grid
        // chose.
        ASSERT_GE(top, 2) << "the last row is on the page";
        ASSERT_LE(top, 6);
        std::vector<std::int32_t> expected;
        for (std::int32_t c = 0; c < ItemSelect::kCells; ++c) {
            // With top 2 and 31 entries, cells 0 to 20 pass, because 2 * 5 + 20 = 30 is the last
            // entry. With 32 entries cell 21 passes too.
            if (top * 5 + c < k.entries) expected.push_back(c);
        }
        // The first cell of row 6 on the page: (6 - 2) * 5 = 20 when the top row is 2. The cursor
        // stands there, since it stayed in column 0.
        const std::int32_t rowSix = (6 - top) * 5;
        EXPECT_EQ(expected.back(), rowSix + k.lastRowCells - 1);
        EXPECT_EQ(shownCells(), expected);
        EXPECT_EQ(scrollBar()->selectedLine, 6);
        EXPECT_EQ(scrollBar()->pageHead, top);
        EXPECT_TRUE(partShown(rowSix, "highlight")) << "the cursor cell in row 6";
    }
}

TEST_F(ItemSelectDrawTest, TheYellowCountShowsTheMarkedPartOfTheStack) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 150}, {kMaterialB, 7}, {kMaterialC, 1}}));
    ItemSelect& w = makeWindow(basketRefs());
    struct Case {
        std::int32_t selected;
        const char* text;
        std::uint32_t colour;
    };
    // The cases sit on both sides of the text limit, 99 against 100, and the case of 150 shows
    // that white depends on the full stack and not on the clipped text.
    for (const Case& k :
         {Case{120, "99+", kOrangeWord}, Case{150, "99+", kWhiteWord}, Case{99, "99", kOrangeWord},
          Case{100, "99+", kOrangeWord}, Case{1, "1", kOrangeWord}}) {
        SCOPED_TRACE(k.selected);
        w.entries()[0].selected = 1;
        // The count is written straight into the entry, bypassing the input, so an explicit redraw
        // is needed to bring it to the cell.
        w.entries()[0].selectedCount = k.selected;
        w.redraw();
        EXPECT_EQ(partText(0, "number_yellow"), k.text);
        EXPECT_EQ(partTextColour(0, "number_yellow"), k.colour);
        EXPECT_TRUE(partShown(0, "number_yellow"));
        EXPECT_TRUE(partShown(0, "check"));
    }
    // A whole stack of 7 in white; a single item shows no count.
    EXPECT_EQ(partText(1, "number_yellow"), "7");
    EXPECT_EQ(partTextColour(1, "number_yellow"), kWhiteWord);
    EXPECT_TRUE(partShown(1, "number_yellow"));
    EXPECT_FALSE(partShown(1, "check"));
    // Its count is 1 and it does not come from the material box, so neither condition for showing
    // the number holds.
    EXPECT_FALSE(partShown(2, "number_yellow"));
}

TEST_F(ItemSelectDrawTest, MaterialBoxStacksOfOneShowTheirCountUnlessImportantOrBook) {
    vantor::ItemInstance stacks[4] = {stack(kMaterialA, 1), stack(kImportantItem, 1),
                                      stack(kBook, 1), stack(kMaterialB, 1)};
    std::vector<vantor::ItemRef> refs;
    // The first argument becomes the box kind, here 4. All stacks hold a single item, so only the
    // box kind and the item's base can decide whether the number shows.
    for (std::int32_t i = 0; i < 3; ++i) refs.emplace_back(4, i, &stacks[i], false);
    // The same count of 1 under box kind 1, to show that the exception belongs to kind 4 alone.
    refs.emplace_back(1, 0, &stacks[3], false);
    makeWindow(refs);
    idle();
    EXPECT_TRUE(partShown(0, "number_yellow"));
    EXPECT_EQ(partText(0, "number_yellow"), "1");
    EXPECT_FALSE(partShown(1, "number_yellow"));
    EXPECT_FALSE(partShown(2, "number_yellow"));
    EXPECT_FALSE(partShown(3, "number_yellow")) << "the container's own slots";
}

TEST_F(ItemSelectDrawTest, LockedEntriesShowTheCheckAndTheLock) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 1}, {kMaterialB, 1}, {kMaterialC, 1}}));
    std::vector<vantor::ItemRef> refs = basketRefs();
    // Entry 1 is locked but not selected, and entry 2 selected but not locked. The check must
    // appear on both and the lock only on the first of them.
    refs[1].valid = 0;
    refs[2].selected = 1;
    makeWindow(refs);
    idle();
    EXPECT_FALSE(partShown(0, "check"));
    EXPECT_FALSE(partShown(0, "lock_image"));
    EXPECT_TRUE(partShown(1, "check"));
    EXPECT_TRUE(partShown(1, "lock_image"));
    EXPECT_TRUE(partShown(2, "check"));
    EXPECT_FALSE(partShown(2, "lock_image"));
}

TEST_F(ItemSelectDrawTest, UsesOrCategoryPointsByTheCategoryShown) {
    for (std::int32_t id : {kMaterialA, kMaterialB, kMaterialC, kAttackItem})
        vantor::itemData().items[static_cast<std::size_t>(id)].reasonable_00 = id;
    // Material A colour 0 .. Bomb colour 3; Material C has a colour beyond the table.
    vantor::itemData().items[kMaterialA].color = 0;
    vantor::itemData().items[kMaterialB].color = 1;
    vantor::itemData().items[kMaterialC].color = 7;
    vantor::itemData().items[kAttackItem].color = 3;
    ASSERT_TRUE(fillBasket({{kMaterialA, 1},
                            {kMaterialB, 1},
                            {kMaterialC, 1},
                            {kAttackItem, 1},
                            {kWeapon, 1},
                            {kImportantItem, 1}}));
    // The refs are temporary, but each one points at the basket's own record, so the value written
    // here stays in the basket and reaches the refs made later.
    for (vantor::ItemRef& ref : basketRefs()) ref.item->uses = 4;
    // The important item lies in a box of its own inside the basket and needs its uses set
    // separately.
    vantor::itemBasket().important.slots()[0].uses = 4;
    ItemSelect& w = makeWindow(basketRefs());
    idle();
    // Without a category: the uses, except for equipment and use type 6.
    ASSERT_EQ(shownCells().size(), 5u) << "the Important item sits in the sub-box";
    for (std::int32_t c = 0; c < 5; ++c) {
        SCOPED_TRACE(c);
        // The id is read from the entry instead of being assumed from the order in which the
        // basket was filled.
        const std::int32_t id = w.entries()[static_cast<std::size_t>(c)].item->itemId;
        EXPECT_EQ(partShown(c, "number_green"), id != kWeapon);
        if (id != kWeapon) {
            EXPECT_EQ(partText(c, "number_green"), "4");
        }
        EXPECT_FALSE(partShown(c, "category_point"));
    }

    // Taken before the switch to category points. Material C has colour 7, outside the table of
    // five, so its text must keep this very colour after the redraw.
    const std::uint32_t before = partTextColour(2, "category_point");
    // Any value from 0 up switches the cells from uses to points; 3 is then also the category
    // whose value is read.
    w.categoryPoints = 3;
    w.redraw();
    const std::uint32_t colours[4] = {0xFF413CC8u, 0xFFC85F3Cu, before, 0xFF00AAB4u};
    for (std::int32_t c = 0; c < 5; ++c) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(partShown(c, "number_green"));
        EXPECT_TRUE(partShown(c, "category_point"));
        const vantor::ItemInstance& item = *w.entries()[static_cast<std::size_t>(c)].item;
        EXPECT_EQ(partText(c, "category_point"), std::to_string(item.categoryValue(3)));
        // The colour table covers the first four cells; the fifth holds the weapon, whose colour
        // is not set by this test and so is not checked.
        if (c < 4) {
            EXPECT_EQ(partTextColour(c, "category_point"), colours[c]);
        }
    }
    // Materials A and C are in category 3; B (category 4) has no value there.
    EXPECT_NE(partText(0, "category_point"), "0");
    EXPECT_EQ(partText(1, "category_point"), "0");
    EXPECT_NE(partText(2, "category_point"), "0");
}

TEST_F(ItemSelectDrawTest, UnknownMarkedItemsAreTinted) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 1}, {kMaterialB, 1}, {kMaterialC, 1}}));
    std::vector<vantor::ItemRef> refs = basketRefs();
    refs[0].item->mark = 1;  // no traits known
    refs[1].item->mark = 1;
    // Trait 5 sits in the second slot, so the search has to look past the first one to find it.
    refs[1].item->traits[1] = 5;
    userDataKnowledge().potential[5] = 1;
    ItemSelect& w = makeWindow(refs);
    idle();
    // Puts the node's four channels back together in the order setColourWord takes them apart, red
    // lowest: 0x8B, 0x71, 0x58 and 0xFF give 0xFF58718B. The node is looked up at each call, so
    // the result is always current.
    auto word = [&](std::int32_t c) {
        const vantor::UIColor& k = part(c, "item_image")->color;
        return static_cast<std::uint32_t>(k.r) | static_cast<std::uint32_t>(k.g) << 8 |
               static_cast<std::uint32_t>(k.b) << 16 | static_cast<std::uint32_t>(k.a) << 24;
    };
    EXPECT_EQ(word(0), 0xFF58718Bu);
    EXPECT_EQ(word(1), kWhiteWord);
    EXPECT_EQ(word(2), kWhiteWord);
    EXPECT_EQ(partImage(2, "item_image"),
              vantor::itemData().items[static_cast<std::size_t>(kMaterialC)].ImageNo);

    // Knowledge is read at each redraw and not stored with the item, so taking it away brings the
    // tint back.
    userDataKnowledge().potential[5] = 0;
    w.redraw();
    EXPECT_EQ(word(1), 0xFF58718Bu);
}

TEST_F(ItemSelectDrawTest, NewAndLikeMarks) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 1}, {kMaterialB, 1}, {kMaterialC, 1}, {kAttackItem, 1}}));
    std::vector<vantor::ItemRef> refs = basketRefs();
    refs[1].item->newSign = 1;
    auto& exceptions = vantor::FriendshipData::instance().presentExceptionLists[0];
    // One positive, one negative and one zero value give the three reactions. The attack item has
    // a positive value too, but it is never marked as presented, so its value must not show.
    for (auto [item, value] : {std::pair{kMaterialA, 5.0f},
                               {kMaterialB, -3.0f},
                               {kMaterialC, 0.0f},
                               {kAttackItem, 2.0f}})
        exceptions.push_back(vantor::FriendPresentException{item, value, {0, 0}});
    // Marks the three materials as presented to friend 0; TearDown takes the marks back.
    for (std::int32_t item : {kMaterialA, kMaterialB, kMaterialC}) setItemPresented(0, item, true);

    ItemSelect& w = makeWindow(refs);
    idle();
    // The presented flags are already set here, so only likeMarks being off keeps the marks
    // hidden.
    for (std::int32_t c = 0; c < 4; ++c) EXPECT_FALSE(partShown(c, "like")) << "marks off";

    w.newMarks = true;
    w.likeMarks = true;
    w.likedBy = 0;
    w.redraw();
    EXPECT_FALSE(partShown(0, "new"));
    EXPECT_TRUE(partShown(1, "new"));
    const std::int32_t images[3] = {0, 2, 1};  // liked, disliked, neither
    for (std::int32_t c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(partShown(c, "like"));
        EXPECT_EQ(partImage(c, "like"), images[c]);
    }
    EXPECT_FALSE(partShown(3, "like")) << "never presented";

    // With nobody chosen the mark disappears, although likeMarks is still on and the item was
    // presented.
    w.likedBy = -1;
    w.redraw();
    EXPECT_FALSE(partShown(0, "like"));
}

TEST_F(ItemSelectDrawTest, HolderIconsNameThePartyMemberHoldingTheStack) {
    item_info_test::CostumeServices costume;
    // Puts the costume answers in place for the length of this test, so the picture of member 0
    // can be switched below.
    ScopedWidgetEventServices scoped(&costume);
    vantor::PartyMember* first = getPartyData(0);
    vantor::PartyMember* third = getPartyData(2);
    vantor::PartyMember* fourth = getPartyData(3);
    ASSERT_TRUE(first != nullptr && third != nullptr && fourth != nullptr);
    // Slots 0 and 1 fall into the range 0..3 of the equipment icon, slot 5 into the range 4..8 of
    // the battle item icon.
    first->items[0] = stack(kWeapon, 1);
    third->items[1] = stack(kArmor, 1);
    fourth->items[5] = stack(kAttackItem, 1);
    // The same item in the basket is another stack.
    ASSERT_TRUE(fillBasket({{kWeapon, 1}}));
    // The first three refs point into the party members' own slots. This is essential, because the
    // holder is found by address; a ref to a copy would find nobody.
    std::vector<vantor::ItemRef> refs = {
        vantor::ItemRef(5, 0, &first->items[0], false),
        vantor::ItemRef(5, 1, &third->items[1], false),
        vantor::ItemRef(5, 5, &fourth->items[5], false),
        basketRefs()[0],
    };
    ItemSelect& w = makeWindow(refs);
    w.equipmentIcons = true;
    w.battleItemIcons = true;
    idle();
    // The icon flags were set after the window was made, so the cells are refreshed here
    // explicitly.
    w.redraw();
    struct Expect {
        bool icon;
        std::int32_t iconImage;
        bool useIcon;
        std::int32_t useImage;
    };
    // Taking the array by reference fixes its length at four, so a list longer than the cells
    // checked does not compile.
    auto check = [&](const Expect(&expected)[4]) {
        for (std::int32_t c = 0; c < 4; ++c) {
            SCOPED_TRACE(c);
            EXPECT_EQ(partShown(c, "icon"), expected[c].icon);
            // A hidden icon keeps its former image number, so the number is compared only where
            // the icon shows.
            if (expected[c].icon) {
                EXPECT_EQ(partImage(c, "icon"), expected[c].iconImage);
            }
            EXPECT_EQ(partShown(c, "icon_use_item"), expected[c].useIcon);
            if (expected[c].useIcon) {
                EXPECT_EQ(partImage(c, "icon_use_item"), expected[c].useImage);
            }
        }
    };
    // In cell order: the first member's weapon gives picture 0, the third's armor 2, the fourth's
    // battle item 3 on the other icon, and the weapon in the basket nothing, although it is the
    // same item as in cell 0.
    check({{true, 0, false, 0}, {true, 2, false, 0}, {false, 0, true, 3}, {false, 0, false, 0}});

    // Only the picture of member 0 may change, from 0 to 16; the other members do not depend on
    // the costume.
    costume.wearingDefault = false;
    w.redraw();
    check({{true, 16, false, 0}, {true, 2, false, 0}, {false, 0, true, 3}, {false, 0, false, 0}});
}

TEST_F(ItemSelectDrawTest, ConfirmModeMovesTheHighlightToTheOkWindow) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 1}, {kMaterialB, 1}, {kMaterialC, 1}}));
    ItemSelect& w = makeWindow(basketRefs());
    w.setSelectMode(2, 3);
    idle();
    EXPECT_FALSE(windowShown("under_confirm_window")) << "nothing marked";
    // Marks the entry under the cursor. In select mode 2 this one mark is enough to bring up the
    // confirm window, although up to 3 are allowed.
    pressDecide();
    ASSERT_EQ(w.selectedEntryCount(), 1);
    EXPECT_TRUE(partShown(0, "highlight"));
    EXPECT_TRUE(windowShown("under_confirm_window"));
    EXPECT_TRUE(windowShown("under_confirm_window/ok_button"));
    EXPECT_FALSE(windowShown("under_confirm_window/confirm_highlight"));

    ASSERT_TRUE(w.setConfirmMode(true));
    idle();
    EXPECT_FALSE(partShown(0, "highlight"));
    EXPECT_TRUE(windowShown("under_confirm_window"));
    EXPECT_TRUE(windowShown("under_confirm_window/confirm_highlight"));
    EXPECT_FALSE(windowShown("under_confirm_window/ok_button"));

    // Select mode 1 shows it only once the selection is full; an inactive window never.
    w.setConfirmMode(false);
    // The mark made above is still there. One of two is not a full selection in mode 1, so the
    // window stays hidden; lowering the maximum to 1 below makes the same mark complete it.
    w.setSelectMode(1, 2);
    w.redraw();
    EXPECT_FALSE(windowShown("under_confirm_window"));
    w.setSelectMode(1, 1);
    w.redraw();
    EXPECT_TRUE(windowShown("under_confirm_window"));
    // Takes the input from the window while the selection stays full, so the hidden confirm window
    // can only come from the window being inactive.
    w.setShown(false);
    w.redraw();
    EXPECT_FALSE(windowShown("under_confirm_window"));
}

TEST_F(ItemSelectDrawTest, WhileTheDetailWindowHasTheInputTheHighlightDims) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 1}, {kMaterialB, 1}}));
    ItemSelect& w = makeWindow(basketRefs());
    HeldDetailInfo info;
    w.attachItemInfo(&info);
    idle();
    vantor::UINode* ctrlNode = part(0, "anim_ctrl");
    ASSERT_NE(ctrlNode, nullptr);
    vantor::UIAnimCtrl* ctrl = ctrlNode->asAnimCtrl();
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(partImage(0, "highlight"), 0);
    EXPECT_TRUE(partShown(0, "screen_pointer_feed"));
    EXPECT_TRUE(ctrl->isPlaying());

    // From now on the detail window claims the input. The step of the selection window changes
    // only as it runs, so some idle frames must pass before the step is checked.
    info.state = 1;
    idle(2);
    ASSERT_EQ(w.currentStep(), ItemSelect::STEP_DETAIL);
    w.redraw();
    // The highlight stays visible and only changes to image 1, while the pointer disappears and
    // the animation stops.
    EXPECT_TRUE(partShown(0, "highlight"));
    EXPECT_EQ(partImage(0, "highlight"), 1);
    EXPECT_FALSE(partShown(0, "screen_pointer_feed"));
    EXPECT_FALSE(ctrl->isPlaying());

    info.state = 0;
    idle(2);
    w.redraw();
    EXPECT_EQ(partImage(0, "highlight"), 0);
    EXPECT_TRUE(ctrl->isPlaying());
    // The detail window is a local and is destroyed at the end of this test, while the selection
    // window belongs to the fixture and lives longer. Detaching it prevents a dangling pointer.
    w.attachItemInfo(nullptr);
}

TEST_F(ItemSelectDrawTest, TheCountAndFreeSpaceWindowsByListAndSource) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 4}, {kMaterialB, 2}, {kMaterialC, 1}}));
    ASSERT_TRUE(fillContainer({{kMaterialA, 1}}));
    const std::string basketFree = std::to_string(vantor::itemBasket().freeSlots());
    const std::string containerFree = std::to_string(vantor::itemContainer().freeSlots());
    // If both boxes had the same free space, the checks below could not tell which box the number
    // came from.
    ASSERT_NE(basketFree, containerFree);

    // A given list (kind 4): the count window in select mode 1 only.
    ItemSelect& w = makeWindow(basketRefs());
    w.setSelectMode(1, 3);
    idle();
    pressDecide();
    ASSERT_EQ(w.selectedEntryCount(), 1);
    EXPECT_TRUE(windowShown("under_count_window"));
    EXPECT_TRUE(windowShown("under_count_window/slash"));
    EXPECT_EQ(windowText("under_count_window/now_total_number"), "1");
    EXPECT_EQ(windowText("under_count_window/max_total_number"), "3");
    // A capacity above 0 changes what is counted: the marked stack of 4 now counts as 4 against
    // 10, where before it was 1 entry against 3.
    w.setCapacityTotal(10, false);
    w.redraw();
    EXPECT_EQ(windowText("under_count_window/now_total_number"), "4") << "the selected total";
    EXPECT_EQ(windowText("under_count_window/max_total_number"), "10");
    w.setSelectMode(2, 3);
    w.redraw();
    EXPECT_FALSE(windowShown("under_count_window"));

    // Item tabs over a box (kind 0): the free slots of the source's box.
    struct Case {
        std::int32_t source;
        // Refers to the strings made at the start of the test, which outlive the table.
        const std::string& free;
    };
    for (const Case& k : {Case{0, basketFree}, Case{1, containerFree}}) {
        SCOPED_TRACE(k.source);
        // Replaces the fixture's window, so the reference w from above must not be used from here
        // on.
        window = std::make_unique<ItemSelect>(false);
        window->setSource(k.source);
        window->setListKind(0);
        window->setShown(true);
        idle();
        EXPECT_TRUE(windowShown("under_count_window"));
        EXPECT_EQ(windowText("under_count_window/now_total_number"), "Empty");
        EXPECT_FALSE(windowShown("under_count_window/slash"));
        EXPECT_EQ(windowText("under_count_window/max_total_number"), k.free);
    }

    // Basket and battle items (source 8): the free-space window on the battle-item tab (kind
    // 8), the count window on another; battle items alone (list kind 2) have no tab of kind 8.
    window = std::make_unique<ItemSelect>(false);
    // List kind 1 gives source 8 and starts on the tab of kind 8, so the free space of the basket
    // is shown and not a count.
    window->setListKind(1);
    window->setShown(true);
    idle();
    ASSERT_EQ(window->sourceKind(), 8);
    ASSERT_EQ(window->tabBar().currentKind, 8);
    EXPECT_TRUE(windowShown("under_count_window"));
    EXPECT_EQ(windowText("under_count_window/now_total_number"), "Empty");
    EXPECT_EQ(windowText("under_count_window/max_total_number"), basketFree);
    // The source is again 8, but the current tab is not of kind 8, so the window follows the
    // select mode: hidden in mode 0, and 0 of 4 in mode 1.
    for (std::int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        window = std::make_unique<ItemSelect>(false);
        window->setListKind(2);
        window->setSelectMode(mode, 4);
        window->setShown(true);
        idle();
        ASSERT_EQ(window->sourceKind(), 8);
        EXPECT_EQ(windowShown("under_count_window"), mode == 1);
        if (mode == 1) {
            EXPECT_EQ(windowText("under_count_window/now_total_number"), "0");
            EXPECT_EQ(windowText("under_count_window/max_total_number"), "4");
        }
    }

    // Item tabs without reloading (list kind 3) over a given list: neither window.
    window = std::make_unique<ItemSelect>(false);
    window->setItems(basketRefs());
    // Neither list kind 4 nor 0, and source 0 rather than 8, so updateWindows reaches its last
    // branch and hides the window.
    window->setListKind(3);
    window->setShown(true);
    idle();
    ASSERT_EQ(window->listKind(), 3);
    ASSERT_EQ(window->sourceKind(), 0);
    EXPECT_FALSE(windowShown("under_count_window"));

    // The category-value variant leaves both windows as it set them.
    window = std::make_unique<ItemSelect>(false);
    window->setItems(basketRefs());
    // Mode 1 with a maximum of 1, filled by one key press, would show both windows in the normal
    // variant. That they stay hidden shows that updateWindows leaves them alone.
    window->setSelectMode(1, 1);
    window->useCategoryValueSort();
    window->setShown(true);
    idle();
    pressDecide();
    ASSERT_EQ(window->selectedEntryCount(), 1);
    EXPECT_FALSE(windowShown("under_count_window"));
    EXPECT_FALSE(windowShown("under_confirm_window"));
}

TEST_F(ItemSelectDrawTest, NothingDrawsWithoutTheDrawnFlagAndTheBookmarkWindowDrawsLast) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 1}, {kMaterialB, 1}}));
    auto probe = std::make_unique<ClipHoldingSelect>();
    auto clip = std::make_unique<CountingClipWindow>(device->getD3DDevice());
    // Ownership goes to the window in the next lines; this pointer remains good as long as that
    // window lives.
    CountingClipWindow* clipSeen = clip.get();
    probe->holdClip(std::move(clip));
    // The probe must receive its clip window first, because the fixture's pointer only knows the
    // base class, which has no holdClip.
    window = std::move(probe);
    window->setItems(basketRefs());
    window->setShown(true);
    window->drawn = true;
    // Gives the overlays something that makes device calls, since the clip window makes none.
    window->sortList()->setShown(true);
    idle();

    EXPECT_FALSE(drawCalls(&ItemSelect::drawList).empty());
    EXPECT_EQ(clipSeen->renders, 0) << "the list draws no overlay";

    // The sort list draws before the bookmark window, which comes last.
    const std::vector<std::string> overlays = drawCalls(&ItemSelect::drawOverlays);
    EXPECT_FALSE(overlays.empty());
    EXPECT_EQ(clipSeen->renders, 1);
    // The log was as long when the clip window rendered as at the end, so nothing was drawn after
    // it.
    EXPECT_EQ(clipSeen->callsBefore, overlays.size());
    // A full draw makes the overlay calls and those of the list as well, so it must log more than
    // the overlays alone.
    EXPECT_GT(drawCalls(&ItemSelect::draw).size(), overlays.size());
    EXPECT_EQ(clipSeen->renders, 2);

    window->sortList()->setShown(false);
    // With the sort list hidden the log stays empty, yet the clip window is still rendered. That
    // is the third render counted at the end of the test.
    EXPECT_TRUE(drawCalls(&ItemSelect::drawOverlays).empty());

    // Not drawn: nothing at all, active or not.
    window->drawn = false;
    // The window is still active here, so the missing output below is due to the drawn flag alone.
    ASSERT_TRUE(window->isActive());
    window->sortList()->setShown(true);
    EXPECT_TRUE(drawCalls(&ItemSelect::draw).empty());
    EXPECT_TRUE(drawCalls(&ItemSelect::drawList).empty());
    EXPECT_TRUE(drawCalls(&ItemSelect::drawOverlays).empty());
    // Still the three renders from before the flag was cleared: none of the last calls reached the
    // clip window.
    EXPECT_EQ(clipSeen->renders, 3);
}

TEST_F(ItemSelectDrawTest, TabsAreHiddenOutsideTabMode) {
    ItemSelect& w = windowOfStacks(3);
    vantor::UINode* tabs = cabinetNode("tab_top");
    ASSERT_NE(tabs, nullptr);
    // Drawing is what sets the visibility of the tabs, so the list must be drawn before the node
    // is read; the same holds after the change of list kind.
    drawCalls(&ItemSelect::drawList);
    EXPECT_FALSE(tabs->isVisible());
    w.setListKind(0);
    idle();
    ASSERT_TRUE(w.tabMode());
    drawCalls(&ItemSelect::drawList);
    EXPECT_TRUE(tabs->isVisible());
}

TEST_F(ItemSelectDrawTest, TheSampleLayoutsHoldEveryNodeTheWindowLooksUp) {
    // The files are copied before the window is made, so that it loads these layouts.
    for (const char* file :
         {"z64_cabinet/uil_z64_cabinet.xml", "z64_cabinet/uil_z64_item_filter.xml",
          "z64_cabinet/uis_z64_cabinet.xml", "_menu_templates/uil_mt_default_simple_menu.xml",
          "_line_format/uil_lf_default_simple_menu.xml"})
        copySampleUi(file);
    // The asserts inside copySampleUi end only that helper, so a missing file has to stop the test
    // here.
    if (HasFatalFailure()) return;

    ASSERT_TRUE(fillBasket({{kMaterialA, 3}}));
    ItemSelect& w = makeWindow(basketRefs());
    idle();
    ASSERT_NE(w.layout(), nullptr);
    const char* const windowPaths[] = {"top",
                                       "top/feed",
                                       "fade_in",
                                       "tab_top",
                                       "tab_top/tabon",
                                       "tab_top/taboff",
                                       "sheet",
                                       "scroll_bar",
                                       "under_confirm_window/confirm_highlight",
                                       "under_confirm_window/ok_button",
                                       "under_count_window/now_total_number",
                                       "under_count_window/slash",
                                       "under_count_window/max_total_number"};
    // The drawing code passes over missing nodes without a word, so a renamed node would only show
    // as a part that never changes. This list turns that into a failure.
    for (const char* path : windowPaths) EXPECT_NE(cabinetNode(path), nullptr) << path;
    // Finding a node by name is not enough: the window also needs it to be of the right kind,
    // since the conversions give null for any other.
    EXPECT_NE(cabinetNode("fade_in")->asAnimCtrl(), nullptr);
    EXPECT_NE(cabinetNode("scroll_bar")->asScrollBar(), nullptr);
    for (const char* group : {"tab_top/tabon", "tab_top/taboff"}) {
        vantor::UINode* tabs = cabinetNode(group);
        // ASSERT, because the loop below uses the five children without checking them for null.
        ASSERT_EQ(tabs->getChildCount(), 5) << group;
        for (std::int32_t t = 0; t < 5; ++t) {
            vantor::UINode* label = tabs->getChildAt(t)->findNode("text");
            EXPECT_TRUE(label != nullptr && label->asImage() != nullptr) << group << " " << t;
        }
    }
    // Cells are taken by child index, so a sheet with fewer children would leave entries without a
    // cell, and one with more would keep cells that are never updated.
    ASSERT_EQ(cabinetNode("sheet")->getChildCount(), ItemSelect::kCells);
    const char* const cellParts[] = {"highlight",
                                     "screen_pointer_feed",
                                     "anim_ctrl",
                                     "item_image",
                                     "new",
                                     "like",
                                     "check",
                                     "lock_image",
                                     "number_yellow",
                                     "number_green",
                                     "category_point",
                                     "icon",
                                     "icon_use_item"};
    for (std::int32_t c = 0; c < ItemSelect::kCells; ++c) {
        // Each cell has its own set of parts, so all of them are checked and not just the first.
        for (const char* name : cellParts) EXPECT_NE(part(c, name), nullptr) << c << " " << name;
        EXPECT_NE(part(c, "anim_ctrl")->asAnimCtrl(), nullptr);
        for (const char* t : {"number_yellow", "number_green", "category_point"})
            EXPECT_NE(part(c, t)->asText(), nullptr) << c << " " << t;
    }
    // One entry leaves only cell 0 visible in the real layout too, and its stack of 3 shows as a
    // number.
    EXPECT_EQ(shownCells(), std::vector<std::int32_t>{0});
    EXPECT_EQ(partText(0, "number_yellow"), "3");

    // The filter panel, loaded as the panel's step loads it.
    vantor::UIDataBase filter;
    ASSERT_TRUE(filter.load(ItemSelect::kFilterLayoutPath));
    vantor::UINode* root = filter.getRoot();
    ASSERT_NE(root, nullptr);
    const char* const filterPaths[] = {"menu_sub",        "selector_menu",   "category/value",
                                       "kind/value",      "potential/value", "item/value",
                                       "lf_default/text", "fade_in"};
    for (const char* path : filterPaths) EXPECT_NE(root->findNode(path), nullptr) << path;
    EXPECT_NE(root->findNode("menu_sub")->asMenu(), nullptr);
    vantor::UISelector* selector = root->findNode("selector_menu")->asSelector();
    ASSERT_NE(selector, nullptr);
    // The sizes are asserted before the options are indexed: one group with six options.
    ASSERT_EQ(selector->options.size(), 1u);
    ASSERT_EQ(selector->options[0].size(), 6u);
    for (vantor::UINode* option : selector->options[0]) EXPECT_NE(option, nullptr);
}

}  // namespace item_select_draw_test
