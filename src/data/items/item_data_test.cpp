// The item data store: creation on first use, the table loader, getters by number and name,
// effect names and the item enumerations.
#include "data/items/item_data.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "data/items/item_data_test_support.h"
#include "data/tables/tag_converters.h"
#include "data/tables/tag_tables.h"
#include "testing/coded_file_writer.h"
#include "testing/failing_allocator.h"

namespace {

using item_data_test::kEffectFile;
using item_data_test::kItemFile;
using vantor::ItemData;
using z64test::XmlRow;

// Adds nothing to the shared fixture but a suite name of its own. The tests write coded XML
// through it, load table 0 (items) or table 2 (effects) by number, and then check the rows through
// the store and its getters.
class ItemDataStoreTest : public item_data_test::ItemStoreTest {};

// Puts a recording allocator in place of the default heap for the scope.
class ItemStoreDefaultHeap {
public:
    // Remembers the current default heap before the body replaces it. Members are initialised in
    // declaration order, so allocator must stay declared ahead of m_previous to match this list.
    // With failAt left at -1 the tests see no request refused.
    explicit ItemStoreDefaultHeap(long failAt = -1)
        : allocator(failAt), m_previous(vantor::heapForType(vantor::HEAP_DEFAULT)) {
        vantor::setHeapForType(vantor::HEAP_DEFAULT, &allocator);
    }
    // The store's block came from the recording allocator, so it has to be given back before the
    // old heap returns and before the allocator member dies, which happens after this body.
    ~ItemStoreDefaultHeap() {
        vantor::ItemData::destroy();
        vantor::setHeapForType(vantor::HEAP_DEFAULT, m_previous);
    }
    // A copy would run the destructor a second time, destroying the store and switching the heap
    // back while the first object still counts on its own allocator being in place.
    ItemStoreDefaultHeap(const ItemStoreDefaultHeap&) = delete;
    ItemStoreDefaultHeap& operator=(const ItemStoreDefaultHeap&) = delete;

    // Public so that a test can read its counts and choose which request fails while the scope is
    // active.
    z64test::FailingAllocator allocator;

private:
    // Borrowed, not owned: it is put back at the end of the scope and not freed here.
    mgfx::IMemoryAllocator* m_previous;
};

TEST_F(ItemDataStoreTest, EveryUserMakesTheStoreFromTheDefaultHeapOnce) {
    // Each entry is a way into the store that may be the first one used. The two loadTable calls
    // have no file written for them by this test, so they show that the store is made even when
    // there is nothing to read.
    const std::vector<std::pair<const char*, std::function<void()>>> users = {
        {"getItem", [] { (void)ItemData::getItem(0); }},
        {"getEffect", [] { (void)ItemData::getEffect(5); }},
        {"findItemByName", [] { (void)ItemData::findItemByName("x"); }},
        {"findEffectByName", [] { (void)ItemData::findEffectByName("x"); }},
        {"effectName", [] { (void)vantor::effectName(3); }},
        {"loadTable items", [] { (void)ItemData::loadTable(0); }},
        {"loadTable other", [] { (void)ItemData::loadTable(7); }},
        {"itemData", [] { (void)vantor::itemData(); }},
    };
    ItemStoreDefaultHeap heap;
    for (const auto& [what, use] : users) {
        SCOPED_TRACE(what);
        // Every user has to start without a store, or the one made by the user before it would
        // hide a missing creation.
        ItemData::destroy();
        ASSERT_EQ(heap.allocator.live(), 0);
        // The request count runs on over the whole loop, so each round measures from its own
        // starting value.
        const long requests = heap.allocator.requests();
        use();
        EXPECT_EQ(heap.allocator.live(), 1);
        // At least the object's size, since an allocator may round a block up.
        EXPECT_GE(heap.allocator.getTagUsedSize(mgfx::ALLOC_TAG_OBJECT), sizeof(ItemData));
        ItemData& store = vantor::itemData();
        // The store's block accounts for all the memory in use, so nothing else was left on this
        // heap, and the store's address is the start of its block.
        EXPECT_EQ(heap.allocator.getBlockSize(&store), heap.allocator.getUsedSize());
        EXPECT_TRUE(store.items.empty());
        EXPECT_TRUE(store.effects.empty());
        use();  // a second use makes no second store
        // Counts both uses and the itemData() call between them: together they may cost one
        // request, the one that made the store.
        EXPECT_EQ(heap.allocator.requests(), requests + 1);
        EXPECT_EQ(heap.allocator.live(), 1);
        EXPECT_EQ(&vantor::itemData(), &store);
    }
    ItemData::destroy();
    EXPECT_EQ(heap.allocator.live(), 0);
    // The lookups need no store.
    EXPECT_EQ(ItemData::findUseTag("ITEM_USE_BATTLE"), 0);
    EXPECT_EQ(heap.allocator.live(), 0);
}

// Both files are valid and in place before the heap is swapped, so a false, null or -1 below comes
// from the store that could not be made and not from a table that could not be read.
TEST_F(ItemDataStoreTest, WithoutMemoryForTheStoreNothingLoadsAndGettersAnswerNull) {
    writeTable(kItemFile, {{{"ItemName", "Stone"}}});
    writeTable(kEffectFile, {{{"ItemEffectName", "Heal"}}});
    ItemStoreDefaultHeap heap;
    const std::vector<std::pair<const char*, std::function<void()>>> users = {
        {"loadTable items", [] { EXPECT_FALSE(ItemData::loadTable(0)); }},
        {"loadTable effects", [] { EXPECT_FALSE(ItemData::loadTable(2)); }},
        {"getItem", [] { EXPECT_EQ(ItemData::getItem(0), nullptr); }},
        {"getEffect", [] { EXPECT_EQ(ItemData::getEffect(0), nullptr); }},
        {"findItemByName", [] { EXPECT_EQ(ItemData::findItemByName("Stone"), -1); }},
        {"findEffectByName", [] { EXPECT_EQ(ItemData::findEffectByName("Heal"), -1); }},
        {"effectName", [] { EXPECT_STREQ(vantor::effectName(0), ""); }},
        {"itemData", [] { EXPECT_TRUE(vantor::itemData().items.empty()); }},
    };
    for (const auto& [what, use] : users) {
        SCOPED_TRACE(what);
        // Requests are numbered from 0, so the count so far is the number of the next one: after 0
        // requests, failAt(0) refuses the first. One request is refused each time, so the failure
        // is set anew for every user.
        heap.allocator.failAt(heap.allocator.requests());
        use();
        // Also holds after itemData(), which must return a reference even now: the empty store it
        // hands out takes no block from this heap.
        EXPECT_EQ(heap.allocator.live(), 0);
    }
    // The next user with memory to spare makes the store.
    EXPECT_TRUE(ItemData::loadTable(0));
    // Asserted rather than expected, because the next line dereferences the result.
    ASSERT_NE(ItemData::getItem(0), nullptr);
    EXPECT_EQ(ItemData::getItem(0)->ItemName, "Stone");
    // One live block even with a row read: the row storage is not held on this heap, so the count
    // stays that of the store alone.
    EXPECT_EQ(heap.allocator.live(), 1);
}

TEST_F(ItemDataStoreTest, LoadsTheItemAndEffectTablesAndNoOtherYet) {
    writeTable(kItemFile, {{{"ItemName", "Stone"}, {"cost", "12"}}, {{"ItemName", "Leaf"}}});
    // namedRows numbers its rows from 0 after the prefix, so three rows are effect0, effect1 and
    // effect2, and each number equals the row's id.
    writeTable(kEffectFile, namedRows("ItemEffectName", "effect", 3));
    EXPECT_TRUE(ItemData::loadTable(0));
    EXPECT_TRUE(ItemData::loadTable(2));
    ASSERT_EQ(vantor::itemData().items.size(), 2u);
    EXPECT_EQ(vantor::itemData().items[0].ItemName, "Stone");
    EXPECT_EQ(vantor::itemData().items[0].cost, 12);
    EXPECT_EQ(vantor::itemData().items[1].ItemName, "Leaf");
    ASSERT_EQ(vantor::itemData().effects.size(), 3u);
    EXPECT_EQ(vantor::itemData().effects[2].ItemEffectName, "effect2");

    // A reload replaces the table rather than adding to it.
    writeTable(kItemFile, {{{"ItemName", "Only"}}});
    EXPECT_TRUE(ItemData::loadTable(0));
    ASSERT_EQ(vantor::itemData().items.size(), 1u);
    EXPECT_EQ(vantor::itemData().items[0].ItemName, "Only");

    // This test wrote files for tables 0 and 2 alone, so 1 and 3 to 9 are valid numbers with
    // nothing to read, while -1, 10 and the two extremes lie outside 0..9.
    for (std::int32_t n : {-1, 1, 3, 4, 5, 6, 7, 8, 9, 10, INT_MIN, INT_MAX}) {
        EXPECT_FALSE(ItemData::loadTable(n)) << n;
    }
    // A failing load touches no table but its own, so the rows read earlier are still there.
    EXPECT_EQ(vantor::itemData().items.size(), 1u);
    EXPECT_EQ(vantor::itemData().effects.size(), 3u);
}

TEST_F(ItemDataStoreTest, UnreadableFilesFailAndLeaveTheTableEmpty) {
    // A properly coded file whose bytes the truncated case cuts short. Forty rows make it long
    // enough to lose 20 bytes and still have most of its content.
    const std::vector<std::uint8_t> good =
        z64test::writeCodedFile(folder, "good.xml", z64test::xmlTableText(namedRows("a", "", 40)));
    const std::string plain = "<Table><Row ItemName=\"a\"/></Table>";
    // Each case puts its own kind of bad file in place of a good one. The name passed in is the
    // bare table name, without the suffix used on disk.
    struct Case {
        const char* what;
        std::function<void(const char* file)> write;
    } cases[] = {
        {"missing",
         [&](const char* file) { std::filesystem::remove(folder / (std::string(file) + ".e")); }},
        {"truncated",
         [&](const char* file) {
             // Coded files lie on disk under the table name plus ".e". writeHostFile takes the
             // name as given, so the suffix is added here, while writeCodedFile gets the bare
             // name. Without it the good file would stay in place and the load would succeed.
             z64test::writeHostFile(folder, std::string(file) + ".e",
                                    std::vector<std::uint8_t>(good.begin(), good.end() - 20));
         }},
        {"not coded",
         [&](const char* file) {
             z64test::writeHostFile(folder, std::string(file) + ".e",
                                    std::vector<std::uint8_t>(plain.begin(), plain.end()));
         }},
        {"malformed",
         [&](const char* file) {
             // The coding is intact and the first row is complete; the text breaks off in the
             // second. The table must still end up empty, so rows parsed before the error are not
             // kept.
             z64test::writeCodedFile(folder, file, "<Table><Row ItemName=\"a\"/><Row");
         }},
        {"empty", [&](const char* file) { z64test::writeCodedFile(folder, file, ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Four good rows are loaded before each bad file, so an empty table afterwards proves that
        // the failed load cleared it and not that it was empty all along.
        writeTable(kItemFile, namedRows("ItemName", "i", 4));
        writeTable(kEffectFile, namedRows("ItemEffectName", "e", 4));
        ASSERT_TRUE(ItemData::loadTable(0));
        ASSERT_TRUE(ItemData::loadTable(2));
        c.write(kItemFile);
        c.write(kEffectFile);
        EXPECT_FALSE(ItemData::loadTable(0));
        EXPECT_FALSE(ItemData::loadTable(2));
        EXPECT_TRUE(vantor::itemData().items.empty());
        EXPECT_TRUE(vantor::itemData().effects.empty());
        // Id 0 was a valid row a moment ago; after the failure the getter must answer null and not
        // hand out the old row.
        EXPECT_EQ(ItemData::getItem(0), nullptr);
        EXPECT_EQ(ItemData::getEffect(0), nullptr);
    }
}

TEST_F(ItemDataStoreTest, RowsUnderAnyElementNameReadTheSame) {
    // Rows are the direct children of the root, whatever their element name. Comments and loose
    // text between them make no row, and the nested child neither adds a fourth row nor replaces
    // its parent's cost of 3 with 9.
    const std::string mixed =
        "<?xml version=\"1.0\"?><!-- items --><ItemList>"
        "<Row ItemName=\"a\" cost=\"1\"/>text<item ItemName=\"b\" cost=\"2\"/>"
        "<!-- c --><X ItemName=\"c\" cost=\"3\"><child cost=\"9\"/></X></ItemList>";
    z64test::writeCodedFile(folder, kItemFile, mixed);
    // The last two arguments name the root and row elements, so the effect table is tried with
    // names of its own too.
    writeTable(kEffectFile, namedRows("ItemEffectName", "e", 3), "Effects", "effect_row");
    ASSERT_TRUE(ItemData::loadTable(0));
    ASSERT_TRUE(ItemData::loadTable(2));
    const auto& items = vantor::itemData().items;
    ASSERT_EQ(items.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Builds the expected name from the position: i = 2 gives "c", whose cost on the next line
        // must be 3.
        EXPECT_EQ(items[i].ItemName, std::string(1, static_cast<char>('a' + i)));
        EXPECT_EQ(items[i].cost, static_cast<std::int32_t>(i + 1));
    }
    ASSERT_EQ(vantor::itemData().effects.size(), 3u);
    EXPECT_EQ(vantor::itemData().effects[1].ItemEffectName, "e1");
}

TEST_F(ItemDataStoreTest, GettersAnswerOnlyRowsInRangeThatWereRead) {
    // One row more than the ranges: the extra rows are read but not handed out.
    writeTable(kItemFile, namedRows("ItemName", "item", ItemData::kItems + 1));
    writeTable(kEffectFile, namedRows("ItemEffectName", "effect", ItemData::kEffects + 1));
    ASSERT_TRUE(ItemData::loadTable(0));
    ASSERT_TRUE(ItemData::loadTable(2));
    // The two ranges differ, so one id can be valid for one table and not the other: 947 is past
    // the items but is still an effect. Item 947 and effect 1481 were read from the files, and it
    // is the fixed range that holds them back.
    struct Case {
        std::int32_t id;
        const char* item;    // null: no row
        const char* effect;  // null: no row
    } cases[] = {
        {INT_MIN, nullptr, nullptr},   {-1, nullptr, nullptr},      {0, "item0", "effect0"},
        {946, "item946", "effect946"}, {947, nullptr, "effect947"}, {1480, nullptr, "effect1480"},
        {1481, nullptr, nullptr},      {INT_MAX, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const vantor::ItemRecord* item = ItemData::getItem(c.id);
        const vantor::ItemEffectRecord* effect = ItemData::getEffect(c.id);
        if (c.item == nullptr) {
            EXPECT_EQ(item, nullptr);
        } else {
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->ItemName, c.item);
        }
        if (c.effect == nullptr) {
            EXPECT_EQ(effect, nullptr);
        } else {
            ASSERT_NE(effect, nullptr);
            EXPECT_EQ(effect->ItemEffectName, c.effect);
        }
    }
    // The name searches keep to the same ranges as the getters: "item947" is in the table, yet the
    // search answers -1, so a found id can be passed to getItem.
    EXPECT_EQ(ItemData::findItemByName("item946"), 946);
    EXPECT_EQ(ItemData::findItemByName("item947"), -1);
    EXPECT_EQ(ItemData::findEffectByName("effect1480"), 1480);
    EXPECT_EQ(ItemData::findEffectByName("effect1481"), -1);
    // Comparing with a std::string compares the text; two plain char pointers would be compared by
    // address.
    EXPECT_EQ(vantor::effectName(1480), std::string("effect1480"));
    EXPECT_EQ(vantor::effectName(1481), std::string(""));

    // A short file gives a short table: the ranges' later rows are null.
    writeTable(kItemFile, namedRows("ItemName", "item", 3));
    writeTable(kEffectFile, namedRows("ItemEffectName", "effect", 2));
    ASSERT_TRUE(ItemData::loadTable(0));
    ASSERT_TRUE(ItemData::loadTable(2));
    // The limit is now the row count: with three items, id 2 is the last row and id 3 is null
    // although it is far below 947. Nothing of the longer table loaded before shows through.
    ASSERT_NE(ItemData::getItem(2), nullptr);
    EXPECT_EQ(ItemData::getItem(3), nullptr);
    EXPECT_EQ(ItemData::getItem(946), nullptr);
    ASSERT_NE(ItemData::getEffect(1), nullptr);
    EXPECT_EQ(ItemData::getEffect(2), nullptr);
    EXPECT_EQ(ItemData::getEffect(1480), nullptr);
}

TEST_F(ItemDataStoreTest, NamesMatchExactlyAndTheLowerIdWins) {
    writeTable(kItemFile, {{{"ItemName", "Stone"}},
                           {{"ItemName", "Stone Plus"}},
                           {{"ItemName", "Leaf"}},
                           {{"ItemName", "Leaf"}}});
    // The third row has no name but still takes up id 2, so the second "Burn" is id 3 and the
    // search must give 1.
    writeTable(kEffectFile, {{{"ItemEffectName", "Heal"}},
                             {{"ItemEffectName", "Burn"}},
                             {},
                             {{"ItemEffectName", "Burn"}}});
    ASSERT_TRUE(ItemData::loadTable(0));
    ASSERT_TRUE(ItemData::loadTable(2));
    // A match needs the whole text: a shorter "Ston", a lower-case "stone" and "Heal " with a
    // trailing space all miss. "Leaf" stands at ids 2 and 3 and gives 2. A null name is accepted
    // and finds nothing.
    struct Case {
        const char* name;
        std::int32_t item, effect;
    } cases[] = {
        {"Stone", 0, -1}, {"Stone Plus", 1, -1}, {"Leaf", 2, -1},   {"Burn", -1, 1},
        {"Heal", -1, 0},  {"Ston", -1, -1},      {"stone", -1, -1}, {"Heal ", -1, -1},
        {"", -1, 2},      {nullptr, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
        EXPECT_EQ(ItemData::findItemByName(c.name), c.item);
        EXPECT_EQ(ItemData::findEffectByName(c.name), c.effect);
    }
}

TEST_F(ItemDataStoreTest, EffectNamesAnswerNoneForNegativeAndEmptyPastTheTable) {
    // Before any table is read every id is past the rows read.
    EXPECT_STREQ(vantor::effectName(0), "");
    writeTable(kEffectFile, {{{"ItemEffectName", "Heal"}}, {{"ItemEffectName", "Burn"}}});
    ASSERT_TRUE(ItemData::loadTable(2));
    // With two rows read, 2 and 1480 are inside the range but unread, and 1481 is outside it; all
    // three give empty text. A negative id means no effect and gives "None".
    struct Case {
        std::int32_t id;
        const char* name;
    } cases[] = {
        {INT_MIN, "None"}, {-1, "None"}, {0, "Heal"}, {1, "Burn"},
        {2, ""},           {1480, ""},   {1481, ""},  {INT_MAX, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const char* name = vantor::effectName(c.id);
        // The result is text for every id tried, even the extremes, so a caller can print it
        // without a null check.
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, c.name);
    }
}

// A plain TEST without the store fixture, since these lookups work on fixed lists and need no
// table loaded.
TEST(ItemDataLookups, TheFourStoreListsGiveTheirPositions) {
    using Lookup = std::int32_t (*)(const char*);
    // Tags match exactly as spelled, including case and spaces: ITEM_ESP_TYPE_ATTLIBUTE is 0 while
    // the ATTRIBUTE spelling is -1. ITEM_USE_NONE also gives -1, so its answer cannot be told from
    // that of an unknown tag.
    struct Case {
        Lookup lookup;
        const char* tag;
        std::int32_t value;
    } cases[] = {
        {&ItemData::findUseTag, "ITEM_USE_NONE", -1},
        {&ItemData::findUseTag, "ITEM_USE_CATALYST", 10},
        {&ItemData::findUseTag, "ITEM_USE_BATTLE", 0},
        {&ItemData::findUseTag, "ITEM_USE_NONE_02", 6},
        {&ItemData::findUseTag, "ITEM_USE_KETTLE", 9},
        {&ItemData::findUseTag, "item_use_battle", -1},
        {&ItemData::findUseTag, " ITEM_USE_BATTLE", -1},
        {&ItemData::findUseTag, "ITEM_USE_BATTLE ", -1},
        {&ItemData::findUseTag, "", -1},
        {&ItemData::findUseTag, nullptr, -1},
        {&ItemData::findCategoryTag, "ITEM_CATEGORY_PLANT", 0},
        {&ItemData::findCategoryTag, "ITEM_CATEGORY_ORE", 4},
        {&ItemData::findCategoryTag, "ITEM_CATEGORY_VANTOL", 16},
        {&ItemData::findCategoryTag, "ITEM_CATEGORY_WEAPON_INGOT", 24},
        {&ItemData::findCategoryTag, "ITEM_CATEGORY_WEAPON", 26},
        {&ItemData::findCategoryTag, "ITEM_CATEGORY_KEY", 29},
        {&ItemData::findCategoryTag, "ITEM_CATEGORY_", -1},
        {&ItemData::findCategoryTag, nullptr, -1},
        {&ItemData::findEspTypeTag, "ITEM_ESP_TYPE_ATTLIBUTE", 0},
        {&ItemData::findEspTypeTag, "ITEM_ESP_TYPE_ATTRIBUTE", -1},
        {&ItemData::findEspTypeTag, "ITEM_ESP_TYPE_FOOD", 5},
        {&ItemData::findEspTypeTag, "", -1},
        {&ItemData::findRevClassTag, "ITEM_REV_CLASS_MIX", 0},
        {&ItemData::findRevClassTag, "ITEM_REV_CLASS_ASS_PARTY", 4},
        {&ItemData::findRevClassTag, "ITEM_REV_CLASS_ETC", 9},
        {&ItemData::findRevClassTag, "ITEM_REV_CLASS_ETC_", -1},
        {&ItemData::findRevClassTag, nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag != nullptr ? c.tag : "(null)");
        EXPECT_EQ(c.lookup(c.tag), c.value);
    }
    // The converters and the generic converter reach the same lists.
    EXPECT_EQ(vantor::itemUseTagToIndex("ITEM_USE_CATALYST"), 10);
    EXPECT_EQ(vantor::itemCategoryTagToIndex("ITEM_CATEGORY_KEY"), 29);
    EXPECT_EQ(vantor::espTypeTagToIndex("ITEM_ESP_TYPE_HEAL"), 3);
    EXPECT_EQ(vantor::revClassTagToIndex("ITEM_REV_CLASS_ARMOR"), 6);
    // The generic converter is not told which enumeration to use; it finds the value from the tag
    // alone and must agree with the lookup of that list.
    EXPECT_EQ(vantor::tagValueFromString("ITEM_CATEGORY_ORE"), 4);
    EXPECT_EQ(vantor::tagValueFromString("ITEM_USE_SELF"), 7);
}

TEST(ItemDataLookups, ItemIdsComeFromTheContentList) {
    // May be null when no item list is present, so the test has to hold both with and without the
    // content. The three checks that follow are true either way.
    const vantor::TagEnumeration* ids = vantor::contentTags(vantor::TagList::Item);
    EXPECT_EQ(ItemData::findItemTag(nullptr), -1);
    EXPECT_EQ(ItemData::findItemTag(""), -1);
    EXPECT_EQ(ItemData::findItemTag("ITEM_NO_SUCH_ITEM"), -1);
    if (ids == nullptr) {
        EXPECT_EQ(ItemData::findItemTag("ITEM_MAT_000"), -1);
        return;
    }
    // Counts rows across all the tables of the list, while r starts again at 0 in each.
    std::int32_t rows = 0;
    for (std::int32_t t = 0; t < ids->tableCount; ++t) {
        const vantor::TagTable& table = ids->tables[t];
        for (std::int32_t r = 0; r < table.count; ++r, ++rows) {
            // A tag's value is its table's base plus its row, so row 3 of a table with base 100
            // would be 103. This also requires tags to be unique, as a repeated one could give the
            // value of one of its rows only.
            EXPECT_EQ(ItemData::findItemTag(table.rows[r]), table.base + r) << table.rows[r];
        }
    }
    // Ties the content list to the getter range: adding or removing an item tag means changing
    // kItems as well.
    EXPECT_EQ(rows, ItemData::kItems);
}

}  // namespace
