// The store's ten tables: loading all of them in order with the quit query and failures, and
// the columns and conversions of the default-trait, trait, material property, book and naming
// readers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "data/items/item_data.h"
#include "data/items/item_data_test_support.h"
#include "data/tables/tag_tables.h"
#include "testing/coded_file_writer.h"
#include "testing/failing_allocator.h"

namespace {

using vantor::ItemData;
using z64test::XmlRow;

// The ten files in load order.
constexpr const char* kTableFilesInOrder[ItemData::kTables] = {
    "Saves/item/itemData.xml",
    "Saves/item/item_status.xml",
    "Saves/item/item_effect.xml",
    "Saves/item/item_potential.xml",
    "Saves/item/item_mat_pot.xml",
    "Saves/item/item_book.xml",
    "Saves/item/item_mixname.xml",
    "Saves/item/nameConvention.xml",
    "Saves/item/item_quality_name_type.xml",
    "Saves/item/item_size_name_type.xml",
};

// Rows read into table n.
std::size_t tableRowsRead(std::int32_t n) {
    const ItemData& s = vantor::itemData();
    // The order here must match kTableFilesInOrder, since n picks both the file and the count. The
    // sizes are taken anew on each call, and n must lie in 0..kTables - 1 because it is not
    // checked.
    const std::size_t sizes[ItemData::kTables] = {
        s.items.size(),
        s.defaultTraitRows.size(),
        s.effects.size(),
        s.traits.size(),
        s.espRows.size(),
        s.books.size(),
        s.mixNameRows.size(),
        s.nameConventionRows.size(),
        s.qualityNameTypeRows.size(),
        s.sizeNameTypeRows.size(),
    };
    return sizes[n];
}

// The item tag of id n from the content list ("" when the list is missing).
std::string tablesTestItemTag(std::int32_t id) {
    const vantor::TagEnumeration* ids = vantor::contentTags(vantor::TagList::Item);
    if (ids == nullptr) return "";
    for (std::int32_t t = 0; t < ids->tableCount; ++t) {
        const vantor::TagTable& table = ids->tables[t];
        // A table covers the ids base to base + count - 1. With base 100 and count 50, id 142
        // gives row 42 and id 150 goes on to the next table. Testing id >= base first keeps the
        // row index from being negative.
        if (id >= table.base && id - table.base < table.count) return table.rows[id - table.base];
    }
    // An id that no table covers gives the same "" as a missing list, so callers test for empty
    // once.
    return "";
}

// Counts its calls and asks to quit from call number quitAt on (-1: never).
int g_tablesQuitCalls = 0;
int g_tablesQuitAt = -1;
// It takes no arguments and keeps its state in the two globals, so a test resets the counter
// before each load it measures.
bool tablesTestQuitQuery() {
    // Calls are numbered from 0, and the call that answers "quit" is counted too: with quitAt 3
    // the counter ends at 4 if the loader stops there.
    const int call = g_tablesQuitCalls++;
    return g_tablesQuitAt >= 0 && call >= g_tablesQuitAt;
}

class ItemTablesTest : public item_data_test::ItemStoreTest {
protected:
    // The quit query is set outside the fixture and would outlast the test. Clearing it here, also
    // after a failed assertion, keeps it from cutting short the loads of the next test. The base
    // TearDown is hidden by this override and has to be called by name.
    void TearDown() override {
        vantor::setItemDataQuitQuery(nullptr);
        item_data_test::ItemStoreTest::TearDown();
    }
    // Table n gets n + 2 rows (one named cell each, which every reader accepts).
    void writeAllTables() {
        // The counts differ for each table, from 2 rows in table 0 to 11 in table 9, so rows that
        // land in the wrong table show up as a wrong count. None is 0, which stands for "not
        // read".
        for (std::int32_t n = 0; n < ItemData::kTables; ++n) {
            writeTable(kTableFilesInOrder[n], namedRows("x", "r", n + 2));
        }
    }
    // Expects n + 2 rows in each table below end and none from end on: with end 3 the counts are
    // 2, 3, 4 and then seven zeros. It relies on the files of writeAllTables and on a store that
    // was empty before the load, since leftover rows would count as read.
    void expectLoadedBefore(std::int32_t end) {
        for (std::int32_t n = 0; n < ItemData::kTables; ++n) {
            EXPECT_EQ(tableRowsRead(n), n < end ? static_cast<std::size_t>(n + 2) : 0u)
                << "table " << n;
        }
    }
};

TEST_F(ItemTablesTest, LoadAllReadsTheTenTablesInOrder) {
    writeAllTables();
    EXPECT_TRUE(ItemData::loadAll());
    expectLoadedBefore(ItemData::kTables);
    // Each table can also be read again on its own while the store is already full.
    for (std::int32_t n = 0; n < ItemData::kTables; ++n) {
        EXPECT_TRUE(ItemData::loadTable(n)) << n;
    }
    // Number 10 is one past the last table and is refused.
    EXPECT_FALSE(ItemData::loadTable(10));
}

// Three kinds of fault on each of the ten tables make 30 loads, each from a fresh store and a
// fresh set of files.
TEST_F(ItemTablesTest, AFailingTableStopsLoadingWithEarlierTablesKept) {
    struct Fault {
        const char* what;
        std::function<void(const std::filesystem::path& file)> apply;
    } faults[] = {
        {"missing", [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
        {"not coded",
         [](const std::filesystem::path& file) {
             // The text is well-formed XML but is written without the coding, so the markup is not
             // what makes this table fail.
             const std::string plain = "<T><R x=\"1\"/></T>";
             z64test::writeHostFile(file.parent_path(), file.filename().string(),
                                    std::vector<std::uint8_t>(plain.begin(), plain.end()));
         }},
        {"malformed",
         [this](const std::filesystem::path& file) {
             // apply receives the full host path, while writeCodedFile takes the folder and a name
             // relative to it. Cutting the last two characters drops ".e", so the broken text
             // replaces the good file.
             std::string name = file.lexically_relative(folder).string();
             name.resize(name.size() - 2);  // without ".e"
             // Here the coding is right and the second R element is left open, so the fault lies
             // in the XML itself.
             z64test::writeCodedFile(folder, name, "<T><R x=\"1\"/><R");
         }},
    };
    for (const Fault& fault : faults) {
        for (std::int32_t bad = 0; bad < ItemData::kTables; ++bad) {
            SCOPED_TRACE(std::string(fault.what) + " table " + std::to_string(bad));
            // Without this, rows from the previous round would remain in the tables after the
            // failing one and expectLoadedBefore would count them.
            ItemData::destroy();
            // Writing all ten files again also repairs the one that the previous round removed or
            // broke.
            writeAllTables();
            fault.apply(folder / (std::string(kTableFilesInOrder[bad]) + ".e"));
            EXPECT_FALSE(ItemData::loadAll());
            // The failing table is itself empty: with bad 3, tables 0 to 2 hold 2, 3 and 4 rows
            // and tables 3 to 9 hold none.
            expectLoadedBefore(bad);
        }
    }
}

TEST_F(ItemTablesTest, TheQuitQueryBeforeEachTableEndsLoadingWithTrue) {
    writeAllTables();
    vantor::setItemDataQuitQuery(&tablesTestQuitQuery);
    // The last value equals kTables. The query is asked only as calls 0 to 9, so call 10 never
    // comes and that round loads everything.
    for (int quitAt = 0; quitAt <= ItemData::kTables; ++quitAt) {
        SCOPED_TRACE(quitAt);
        ItemData::destroy();
        g_tablesQuitCalls = 0;
        g_tablesQuitAt = quitAt;
        // Quitting is not a failure, so a true result alone does not mean that the ten tables are
        // filled.
        EXPECT_TRUE(ItemData::loadAll());
        // With quitAt 3, calls 0, 1 and 2 let tables 0 to 2 load and call 3 stops the loader: four
        // calls, three tables. With quitAt 10 there is one call per table, ten in all.
        EXPECT_EQ(g_tablesQuitCalls, quitAt < ItemData::kTables ? quitAt + 1 : ItemData::kTables);
        expectLoadedBefore(quitAt);
    }
    // Never quitting, and no query at all, read everything.
    g_tablesQuitAt = -1;
    ItemData::destroy();
    EXPECT_TRUE(ItemData::loadAll());
    expectLoadedBefore(ItemData::kTables);
    vantor::setItemDataQuitQuery(nullptr);
    ItemData::destroy();
    EXPECT_TRUE(ItemData::loadAll());
    expectLoadedBefore(ItemData::kTables);
}

TEST_F(ItemTablesTest, WithoutMemoryForTheStoreLoadAllFails) {
    // The files are complete, so the failure below comes from the heap and not from a missing
    // table.
    writeAllTables();
    z64test::FailingAllocator allocator(0);
    // The previous heap is kept so that it can be put back at the end. The failing allocator is a
    // local object, and the heap slot must not point at it once the test returns.
    mgfx::IMemoryAllocator* previous = vantor::heapForType(vantor::HEAP_DEFAULT);
    vantor::setHeapForType(vantor::HEAP_DEFAULT, &allocator);
    EXPECT_FALSE(ItemData::loadAll());
    // The failed load must leave no block outstanding in the allocator.
    EXPECT_EQ(allocator.live(), 0);
    // The getters have to answer null even when there is no store to look in.
    EXPECT_EQ(ItemData::getTrait(0), nullptr);
    EXPECT_EQ(ItemData::findMixName(0), nullptr);
    // destroy must cope with a store that was never made. It runs before the heap is restored, so
    // the allocator that was in place during the load is still the current one.
    ItemData::destroy();
    vantor::setHeapForType(vantor::HEAP_DEFAULT, previous);
}

TEST_F(ItemTablesTest, GettersAnswerRowsInRangeThatWereRead) {
    // One row more than each range.
    using Getter = std::function<const void*(std::int32_t)>;
    // The getters return pointers to different record types. Wrapping them to return const void*
    // lets one loop check them all, as only null or not null matters here.
    struct Table {
        std::int32_t number;
        std::int32_t range;
        Getter get;
    } tables[] = {
        {1, ItemData::kItems,
         [](std::int32_t n) -> const void* { return ItemData::getDefaultTraits(n); }},
        {3, ItemData::kTraits, [](std::int32_t n) -> const void* { return ItemData::getTrait(n); }},
        {4, ItemData::kEsps, [](std::int32_t n) -> const void* { return ItemData::getEsp(n); }},
        {5, ItemData::kBooks, [](std::int32_t n) -> const void* { return ItemData::getBook(n); }},
        {7, ItemData::kNameConventions,
         [](std::int32_t n) -> const void* { return ItemData::getNameConvention(n); }},
        {8, ItemData::kQualityNameTypes,
         [](std::int32_t n) -> const void* { return ItemData::getQualityNameType(n); }},
        {9, ItemData::kSizeNameTypes,
         [](std::int32_t n) -> const void* { return ItemData::getSizeNameType(n); }},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(t.number);
        // The file has a row at index t.range, so the null expected there comes from the range
        // limit and not from a lack of rows.
        writeTable(kTableFilesInOrder[t.number], namedRows("x", "r", t.range + 1));
        ASSERT_TRUE(ItemData::loadTable(t.number));
        EXPECT_EQ(t.get(-1), nullptr);
        // The extreme values would expose index arithmetic that wraps before the range is checked.
        EXPECT_EQ(t.get(INT32_MIN), nullptr);
        EXPECT_NE(t.get(0), nullptr);
        EXPECT_NE(t.get(t.range - 1), nullptr);
        EXPECT_EQ(t.get(t.range), nullptr);
        EXPECT_EQ(t.get(INT32_MAX), nullptr);
        // A short file: rows past it are null although inside the range.
        writeTable(kTableFilesInOrder[t.number], namedRows("x", "r", 1));
        // Reading a table again replaces its rows. If the longer set were kept, row 1 would still
        // be found.
        ASSERT_TRUE(ItemData::loadTable(t.number));
        EXPECT_NE(t.get(0), nullptr);
        EXPECT_EQ(t.get(1), nullptr);
        EXPECT_EQ(t.get(t.range - 1), nullptr);
    }
    // The book table held 98 rows: row 98 is null although 98 is inside the range.
    writeTable(kTableFilesInOrder[5], namedRows("BookName", "b", 98));
    ASSERT_TRUE(ItemData::loadTable(5));
    ASSERT_NE(ItemData::getBook(97), nullptr);
    // namedRows puts the row number after the prefix, so "b97" shows that row 97 is the one
    // returned.
    EXPECT_EQ(ItemData::getBook(97)->BookName, "b97");
    EXPECT_EQ(ItemData::getBook(98), nullptr);
}

TEST_F(ItemTablesTest, TraitColumnsAndConversions) {
    // The first row fills columns of each type. The second leaves out most cells, to show what a
    // missing, unknown or empty cell turns into.
    writeTable(kTableFilesInOrder[3],
               {{{"PotName", "Cheap"},
                 {"potLv", "-3"},
                 {"mix", "true"},
                 {"supEne", "TRUE"},
                 {"etc", "false"},
                 {"PotGrpTag", "ITEM_EFF_GROUP_INCREASE_QUALITY"},
                 {"PotBase", "ITEM_SUB_ITM_ADD_PRICE"},
                 {"min", "-3"},
                 {"max", "15"},
                 {"PotBase2", "ITEM_SUB_ITM_ADD_QUALITY"},
                 {"min2", "ELEMENT_VOID"},
                 {"max2", "7"},
                 {"changeGraphicsTag", "ITEM_CHANGE_GRAPHICS_PARTS_POISON"},
                 {"exerciseParam", "PARAM_ATK"},
                 {"exercisePower", "2.5"}},
                {{"PotName", "Plain"}, {"PotBase", "ITEM_SUB_NO_SUCH"}, {"exerciseParam", ""}}});
    // The second row has one unknown tag and two missing cells, and all three must come out as -1.
    writeTable(kTableFilesInOrder[1], {{{"POT_00", "ITEM_POTENTIAL_PRICE_DOWN1"},
                                        {"POT_01", "ITEM_POTENTIAL_NONE_POTENTIAL"},
                                        {"POT_02", "ITEM_POTENTIAL_PRICE_UP1"}},
                                       {{"POT_01", "ITEM_POTENTIAL_BOGUS"}}});
    ASSERT_TRUE(ItemData::loadTable(3));
    ASSERT_TRUE(ItemData::loadTable(1));

    const vantor::ItemTraitRecord* t = ItemData::getTrait(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->PotName, "Cheap");
    EXPECT_EQ(t->potLv, -3);
    // "true" sets position 0 (mix) and "TRUE" position 3 (supEne), so case does not matter. An
    // explicit "false" and a missing cell both give false.
    const bool flags[10] = {true, false, false, true, false, false, false, false, false, false};
    for (std::int32_t p = 0; p < 10; ++p) EXPECT_EQ(t->flag(p), flags[p]) << p;
    EXPECT_FALSE(t->flag(-1));
    EXPECT_FALSE(t->flag(10));
    EXPECT_EQ(t->PotGrpTag, 1);
    EXPECT_EQ(t->PotBase, 8);
    EXPECT_EQ(t->min, -3);
    EXPECT_EQ(t->max, 15);
    EXPECT_EQ(t->PotBase2, 1);
    // A limit cell may hold a number or a tag: "7" gives 7, while ELEMENT_VOID gives 4.
    EXPECT_EQ(t->min2, 4);
    EXPECT_EQ(t->max2, 7);
    EXPECT_EQ(t->changeGraphicsTag, 2);
    EXPECT_EQ(t->exerciseParam, 3);
    // 2.5 is exact in binary floating point, so comparing for equality is sound here.
    EXPECT_EQ(t->exercisePower, 2.5f);

    const vantor::ItemTraitRecord* plain = ItemData::getTrait(1);
    ASSERT_NE(plain, nullptr);
    // Missing cells do not share one default: the level and the power become 0, while the tags and
    // the limits become -1.
    EXPECT_EQ(plain->potLv, 0);
    for (std::int32_t p = 0; p < 10; ++p) EXPECT_FALSE(plain->flag(p));
    EXPECT_EQ(plain->PotGrpTag, -1);
    // PotBase holds an unknown tag and PotBase2 is missing, and the record does not tell the two
    // apart.
    EXPECT_EQ(plain->PotBase, -1);
    EXPECT_EQ(plain->PotBase2, -1);
    EXPECT_EQ(plain->min, -1);
    EXPECT_EQ(plain->max2, -1);
    EXPECT_EQ(plain->changeGraphicsTag, -1);
    EXPECT_EQ(plain->exerciseParam, -1);
    EXPECT_EQ(plain->exercisePower, 0.0f);

    const vantor::ItemDefaultTraits* d = ItemData::getDefaultTraits(0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->trait(0), 0);
    // ITEM_POTENTIAL_NONE_POTENTIAL converts to the index 732, not to -1, so a test for -1 does
    // not find it. Index 0 in the slot before is a real trait as well.
    EXPECT_EQ(d->trait(1), 732);
    EXPECT_EQ(d->trait(2), 5);
    EXPECT_EQ(d->trait(3), -1);
    const vantor::ItemDefaultTraits* unknown = ItemData::getDefaultTraits(1);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->POT_00, -1);
    EXPECT_EQ(unknown->POT_01, -1);
    EXPECT_EQ(unknown->POT_02, -1);
    // A row without a single known tag is still stored, which keeps later rows at their own
    // numbers.
    EXPECT_EQ(vantor::itemData().defaultTraitTable().size(), 2u);
}

TEST_F(ItemTablesTest, MaterialPropertyColumnsAndConversions) {
    // Result groups 2, 4 and 6 are left out on purpose between filled ones, so a reader that
    // closed up the gaps would fail below.
    writeTable(kTableFilesInOrder[4], {{{"EspName", "Glow"},
                                        {"TypeTag", "ITEM_ESP_TYPE_HEAL"},
                                        {"condTag", "ITEM_PROP_COND_CATEGORY_MATCH"},
                                        {"heal", "1"},
                                        {"etc", "yes"},
                                        {"prm", "4"},
                                        {"prm2", "-1"},
                                        {"resultTag", "ITEM_PROP_RESULT_PP_CHANGE"},
                                        {"prm_re1", "10"},
                                        {"prm_re12", "11"},
                                        {"resultTag3", "ITEM_PROP_RESULT_POT_GET"},
                                        {"prm_re3", "30"},
                                        {"prm_re32", "31"},
                                        {"resultTag5", "ITEM_PROP_RESULT_ATT_CHANGE"},
                                        {"prm_re52", "52"}},
                                       {{"EspName", "Dull"}, {"condTag", "ITEM_PROP_COND_NOPE"}}});
    ASSERT_TRUE(ItemData::loadTable(4));
    const vantor::ItemEspRecord* e = ItemData::getEsp(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->EspName, "Glow");
    EXPECT_EQ(e->condTag, 1);
    EXPECT_EQ(e->prm, 4);
    EXPECT_EQ(e->prm2, -1);
    // "1" sets position 2 (heal) and "yes" position 9 (etc), so flag cells accept more spellings
    // than "true".
    const bool flags[10] = {false, false, true, false, false, false, false, false, false, true};
    for (std::int32_t p = 0; p < 10; ++p) EXPECT_EQ(e->flag(p), flags[p]) << p;
    struct Result {
        // A group without a tag has kind -1 and values 0. Group 5 has kind 0, which is a real
        // kind, and only its second value: the missing first one reads 0. Callers therefore test
        // the kind against -1, not 0.
        std::int32_t kind, value1, value2;
    } results[] = {{2, 10, 11}, {-1, 0, 0}, {4, 30, 31}, {-1, 0, 0}, {0, 0, 52}, {-1, 0, 0}};
    // Positions count from 0 and columns from 1, so result(2) comes from resultTag3, prm_re3 and
    // prm_re32.
    for (std::int32_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const vantor::ItemEspResult r = e->result(k == 5 ? 5 : k);
        EXPECT_EQ(r.kind, results[k].kind);
        EXPECT_EQ(r.value1, results[k].value1);
        EXPECT_EQ(r.value2, results[k].value2);
    }
    EXPECT_EQ(e->result(-1).kind, -1);
    EXPECT_EQ(ItemData::getEsp(1)->condTag, -1);
    EXPECT_STREQ(vantor::espName(0), "Glow");
    EXPECT_STREQ(vantor::espName(1), "Dull");
    // Only two rows were read, so row 2 has no name. The answer is an empty string and not null,
    // which lets callers print it directly.
    EXPECT_STREQ(vantor::espName(2), "");
    EXPECT_STREQ(vantor::espName(90), "");
    EXPECT_STREQ(vantor::espName(-1), "");
}

TEST_F(ItemTablesTest, BookAndNamingColumnsAndConversions) {
    // The tags are looked up by id, so the expected numbers 887, 0 and 142 below are the ids that
    // the converters must find again.
    const std::string book = tablesTestItemTag(887);
    const std::string a = tablesTestItemTag(0);
    const std::string b = tablesTestItemTag(142);
    if (book.empty()) GTEST_SKIP() << "no item content list";
    // The second book fills only its last item cell, to show that it stays in the sixth slot.
    writeTable(kTableFilesInOrder[5],
               {{{"BookName", "Basics"}, {"BookTag", book}, {"ItemTag", a}, {"ItemTag2", b}},
                {{"BookName", "Odd"}, {"BookTag", "ITEM_NOPE"}, {"ItemTag6", b}}});
    writeTable(kTableFilesInOrder[6], {{{"itemTag", a}, {"name1", "Fire"}, {"name2", "storm"}},
                                       {{"itemTag", "ITEM_NOPE"}, {"name1", "X"}}});
    writeTable(kTableFilesInOrder[7], {{{"prefix", "Big "}, {"suffix", "red "}}, {}});
    writeTable(kTableFilesInOrder[8], {{{"ptn00", "poor"},
                                        {"Th0", "0"},
                                        {"ptn01", "fair"},
                                        {"Th1", "40"},
                                        {"ptn02", "good"},
                                        {"Th2", "80"},
                                        {"ptn03", "great"},
                                        {"Th3", "120"},
                                        {"ptn04", "best"},
                                        {"Th4", "200"}}});
    writeTable(kTableFilesInOrder[9],
               {{{"size0", "s0"}, {"size4", "s4"}, {"size8", "s8"}}, {{"size1", "t1"}}});
    for (std::int32_t n = 5; n <= 9; ++n) ASSERT_TRUE(ItemData::loadTable(n)) << n;

    const vantor::ItemBookRecord* first = ItemData::getBook(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->BookName, "Basics");
    EXPECT_EQ(first->BookTag, 887);
    // Item id 0 is a real item, so an empty slot is marked by -1.
    const std::int32_t slots[6] = {0, 142, -1, -1, -1, -1};
    for (std::int32_t s = 0; s < 6; ++s) EXPECT_EQ(first->item(s), slots[s]) << s;
    EXPECT_EQ(first->item(6), -1);
    EXPECT_EQ(ItemData::getBook(1)->BookTag, -1);
    EXPECT_EQ(ItemData::getBook(1)->ItemTag6, 142);

    const auto& mix = vantor::itemData().mixNames();
    ASSERT_EQ(mix.size(), 2u);
    EXPECT_EQ(mix[0].itemTag, 0);
    EXPECT_EQ(mix[0].name1, "Fire");
    EXPECT_EQ(mix[0].name2, "storm");
    // A row with an unknown item tag is kept with itemTag -1 and its names are still read.
    EXPECT_EQ(mix[1].itemTag, -1);
    EXPECT_EQ(mix[1].name2, "");

    // The row without a single cell counts too, and its texts are empty.
    ASSERT_EQ(vantor::itemData().nameConventions().size(), 2u);
    // The trailing blank belongs to the prefix and must survive the reading.
    EXPECT_EQ(ItemData::getNameConvention(0)->prefix, "Big ");
    EXPECT_EQ(ItemData::getNameConvention(0)->suffix, "red ");
    EXPECT_EQ(ItemData::getNameConvention(1)->prefix, "");

    // This assertion also guards the pointer below, which is used without a null check.
    ASSERT_EQ(vantor::itemData().qualityNameTypes().size(), 1u);
    const vantor::ItemQualityNameType* q = ItemData::getQualityNameType(0);
    const char* texts[5] = {"poor", "fair", "good", "great", "best"};
    const std::int32_t thresholds[5] = {0, 40, 80, 120, 200};
    for (std::int32_t p = 0; p < 5; ++p) {
        EXPECT_STREQ(q->text(p), texts[p]);
        EXPECT_EQ(q->threshold(p), thresholds[p]);
    }
    EXPECT_STREQ(q->text(5), "");
    // An out-of-range threshold is 0, the same as the real first threshold, so the value does not
    // reveal a bad position.
    EXPECT_EQ(q->threshold(-1), 0);

    ASSERT_EQ(vantor::itemData().sizeNameTypes().size(), 2u);
    const vantor::ItemSizeNameType* size = ItemData::getSizeNameType(0);
    // Sizes without a cell are empty strings at their own positions; the filled ones do not move
    // together.
    const char* sizes[9] = {"s0", "", "", "", "s4", "", "", "", "s8"};
    for (std::int32_t s = 0; s < 9; ++s) EXPECT_STREQ(size->text(s), sizes[s]) << s;
    EXPECT_STREQ(size->text(9), "");
    EXPECT_STREQ(size->text(-1), "");
    EXPECT_STREQ(ItemData::getSizeNameType(1)->text(1), "t1");
}

}  // namespace
