// Item boxes over a small item store filled in code: adds with their knowledge, serials, events
// and quest re-checks, the Important and Material sub-boxes and their orders, finding, removing,
// compaction, count changes and the party-wipe loss.
#include "data/items/item_box.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_services_test_support.h"
#include "platform/win32/win32.h"

namespace {

using vantor::ItemBox;
using vantor::ItemData;
using vantor::ItemInstance;
using vantor::ItemRef;
using vantor::testing_support::RecordingItemServices;
using vantor::testing_support::ScopedItemServices;

// Items of the store below.
constexpr std::int32_t kBoxHerb = 1;    // kind 4, category 5
// Its second category is the herb's first one, so a search for category 5 has to find both items,
// and one for 5 and 6 together could find the ore twice.
constexpr std::int32_t kBoxOre = 2;     // kind 4, categories 6 and 5
constexpr std::int32_t kBoxKey = 3;     // Important (first category 29)
constexpr std::int32_t kBoxBadge = 4;   // Important (third category 29)
constexpr std::int32_t kBoxPotion = 5;  // kind 3, category 7

// A record of the item with count 1 and quality 50, as the boxes see a fresh item.
ItemInstance boxItem(std::int32_t itemId, std::int16_t count = 1) {
    ItemInstance item;
    // The record's id is 16 bits wide, hence the narrowing cast; the store's ids of 1 to 5 fit
    // easily.
    item.itemId = static_cast<std::int16_t>(itemId);
    item.count = count;
    item.quality = 50.0f;
    item.kept51[0] = item.kept51[1] = 0;
    return item;
}

std::vector<std::int32_t> boxIds(const ItemBox& box) {
    std::vector<std::int32_t> ids;
    for (std::int32_t i = 0; i < box.usedCount(); ++i) ids.push_back(box.slots()[i].itemId);
    return ids;
}

// Reduces each ref to its box kind and slot, so that a test can compare the order across sub-boxes
// in one go: {4, 1} is the second slot of the box bound as kind 4.
std::vector<std::pair<std::int32_t, std::int32_t>> boxRefKinds(const std::vector<ItemRef>& refs) {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (const ItemRef& ref : refs) out.emplace_back(ref.boxKind, ref.slot);
    return out;
}

class ItemBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops a store that may still exist before creating the new one, so each test starts from
        // the same records.
        ItemData::destroy();
        ItemData::create();
        std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
        // The item constants are used directly as indices, so the table needs entries 0 to 5;
        // entry 0 stays at its defaults.
        items.resize(6);
        items[kBoxHerb].base = 4;
        items[kBoxHerb].category_00 = 5;
        items[kBoxOre].base = 4;
        items[kBoxOre].category_00 = 6;
        items[kBoxOre].category_01 = 5;
        items[kBoxKey].base = 7;
        items[kBoxKey].category_00 = 29;
        items[kBoxBadge].base = 7;
        items[kBoxBadge].category_00 = 12;
        items[kBoxBadge].category_02 = 29;
        items[kBoxPotion].base = 3;
        items[kBoxPotion].category_00 = 7;
        // New serials start at 40. Tests give their hand-made records lower ones, which makes a
        // serial of 40 or more the sign that the box assigned it.
        services.serialCounter = 40;
    }
    void TearDown() override { ItemData::destroy(); }

    // Binds a box of the kind over its own array of n records.
    static void bind(ItemBox& box, std::int32_t kind, std::vector<ItemInstance>& array,
                     std::int32_t n) {
        // The box works on the vector's storage through a raw pointer. The vector must outlive the
        // box's use and must not be resized afterwards. Binding again with the same vector
        // replaces the contents, which is how the loops below get a fresh box for each case.
        array.assign(static_cast<std::size_t>(n), ItemInstance{});
        box.init(kind, n, array.data());
    }

    // Puts records into the slots directly (no knowledge, events or serials).
    static void fill(ItemBox& box, const std::vector<ItemInstance>& items) {
        // Nothing checks the length here, so the list must not hold more records than the box was
        // bound with.
        for (std::size_t i = 0; i < items.size(); ++i) box.slots()[i] = items[i];
    }

    // Must be declared before scope, which is constructed from it: members are built in this order
    // and destroyed in reverse, so the services outlive the scope that refers to them.
    RecordingItemServices services;
    ScopedItemServices scope{services};
};

TEST_F(ItemBoxTest, AddStoresSingleCopiesAndReportsWhatWasStored) {
    ItemBox box;
    std::vector<ItemInstance> array;
    bind(box, 1, array, 6);
    // The array has six slots but only five are usable, so after three filled slots there is room
    // for two more, and slot 5 shows whether an add respects the capacity.
    box.setCapacity(5);
    fill(box, {boxItem(kBoxHerb), boxItem(kBoxOre), boxItem(kBoxPotion)});

    // Three copies into two free slots: both filled, the third dropped, and 2 is what both the
    // event and the caller learn.
    std::int32_t stored = -7;
    // The index returned is that of the first slot filled, 3. The record's own count of 9 plays no
    // part: the second argument says how many copies to store, and each one gets count 1.
    EXPECT_EQ(box.add(boxItem(kBoxHerb, 9), 3, true, &stored), 3);
    EXPECT_EQ(stored, 2);
    ASSERT_EQ(services.addedEvents.size(), 1u);
    EXPECT_EQ(services.addedEvents[0], std::make_pair(kBoxHerb, 2));
    EXPECT_EQ(box.usedCount(), 5);
    EXPECT_EQ(box.slots()[3].count, 1);
    EXPECT_EQ(box.slots()[4].count, 1);
    // Copies made by a single add still get a serial each.
    EXPECT_NE(box.slots()[3].serial, box.slots()[4].serial);
    EXPECT_EQ(box.slots()[5].itemId, -1);  // beyond the usable capacity
    EXPECT_EQ(box.freeSlots(), 0);

    // A full box stores nothing and says so.
    services.addedEvents.clear();
    services.questRefreshes.clear();
    // Back to a value no add produces, so the 0 below proves that a failed add writes to stored
    // instead of leaving it alone.
    stored = -7;
    EXPECT_EQ(box.add(boxItem(kBoxOre), 1, true, &stored), -1);
    EXPECT_EQ(stored, 0);
    EXPECT_TRUE(services.addedEvents.empty());
    EXPECT_TRUE(services.questRefreshes.empty());
    EXPECT_EQ(box.usedCount(), 5);

    // Without report there is no event; the stored count still comes back.
    ItemBox other;
    std::vector<ItemInstance> otherArray;
    bind(other, 0, otherArray, 4);
    EXPECT_EQ(other.add(boxItem(kBoxPotion), 2, false, &stored), 0);
    EXPECT_EQ(stored, 2);
    EXPECT_TRUE(services.addedEvents.empty());
    // The stored pointer may be left out. Slots 0 and 1 are taken by the two potions, so this one
    // lands in slot 2.
    EXPECT_EQ(other.add(boxItem(kBoxPotion), 1, false), 2);
}

TEST_F(ItemBoxTest, AddRefusesItemIdsOutsideTheTableInEveryBox) {
    ItemBox plain;
    vantor::ItemBasket basket;
    vantor::ItemContainer container;
    std::vector<ItemInstance> a, b, c, d, e, f;
    bind(plain, 10, a, 4);
    bind(basket, 0, b, 4);
    bind(basket.important, 2, c, 4);
    bind(container, 1, d, 4);
    bind(container.important, 3, e, 4);
    bind(container.material, 4, f, 4);
    // One loop covers three ways to add: the plain box, the basket and the container. The last two
    // look up the item's category before they store anything, so that lookup has to cope with
    // these ids as well.
    for (ItemBox* box : {static_cast<ItemBox*>(&plain), static_cast<ItemBox*>(&basket),
                         static_cast<ItemBox*>(&container)}) {
        // Both sides of the valid range are tried. The -1 matters in particular because an empty
        // slot holds that id: a stored record with it would look like a free slot.
        for (const std::int32_t id : {-1, -2, ItemData::kItems, 5000}) {
            std::int32_t stored = -7;
            // Starts from a valid herb so that the id is the only possible reason for the refusal.
            ItemInstance probe = boxItem(kBoxHerb);
            probe.itemId = static_cast<std::int16_t>(id);
            EXPECT_EQ(box->add(probe, 2, true, &stored), -1) << box->kind() << " " << id;
            EXPECT_EQ(stored, 0);
        }
    }
    EXPECT_EQ(plain.usedCount() + basket.usedCount() + basket.important.usedCount() +
                  container.usedCount() + container.important.usedCount(),
              0);
    EXPECT_TRUE(services.addedEvents.empty());
    EXPECT_TRUE(services.itemKnowledge.empty());
    EXPECT_TRUE(services.questRefreshes.empty());
}

TEST_F(ItemBoxTest, AddRaisesKnowledgeAndGivesSerialsByBoxKind) {
    struct Case {
        std::int32_t kind;
        bool areaKind19to21;
        std::int32_t level;  // 0: no knowledge recorded
        bool serial;
        bool book;
    };
    // Three groups: kinds 1 to 4 give level 10, a serial and a book; kinds 7, 9 and 10 give level
    // 3 and a serial; the rest give nothing. The area flag lifts the last group to level 3 without
    // adding a serial, and it does not lower kind 3 from its level 10.
    const Case cases[] = {
        {1, false, 10, true, true},  {2, false, 10, true, true},  {3, true, 10, true, true},
        {4, false, 10, true, true},  {7, false, 3, true, false},  {9, false, 3, true, false},
        {10, true, 3, true, false},  {0, false, 0, false, false}, {5, false, 0, false, false},
        {6, false, 0, false, false}, {8, false, 0, false, false}, {11, false, 0, false, false},
        {0, true, 3, false, false},  {8, true, 3, false, false},
    };
    for (const Case& c : cases) {
        // The recorded calls belong to the fixture and would otherwise pile up from case to case.
        services.itemKnowledge.clear();
        services.booksLearned.clear();
        services.townMap = c.areaKind19to21;
        ItemBox box;
        std::vector<ItemInstance> array;
        bind(box, c.kind, array, 3);
        // Report is false on purpose: knowledge, serials and books depend on the kind of box and
        // the area, not on whether the add is announced.
        ASSERT_EQ(box.add(boxItem(kBoxPotion), 1, false), 0);
        const ItemInstance& stored = box.slots()[0];
        SCOPED_TRACE(c.kind);
        if (c.level == 0) {
            EXPECT_TRUE(services.itemKnowledge.empty());
        } else {
            ASSERT_EQ(services.itemKnowledge.size(), 1u);
            EXPECT_EQ(services.itemKnowledge[0], std::make_pair(kBoxPotion, c.level));
        }
        // Compares two truth values, so one line checks both the kinds that assign a serial and
        // those that must not.
        EXPECT_EQ(stored.serial >= 40, c.serial);
        EXPECT_EQ(services.booksLearned == std::vector<std::int32_t>{kBoxPotion}, c.book);

        // A record that already has a serial keeps it.
        ItemInstance withSerial = boxItem(kBoxPotion);
        withSerial.serial = 7;
        ASSERT_EQ(box.add(withSerial, 1, false), 1);
        EXPECT_EQ(box.slots()[1].serial, 7);
    }
}

TEST_F(ItemBoxTest, EveryChangeMakesOneQuestReCheck) {
    ItemBox box;
    std::vector<ItemInstance> array;
    bind(box, 0, array, 6);
    // Two stacks are stored but only one re-check is expected: it is counted per call, not per
    // copy.
    box.add(boxItem(kBoxHerb), 2, true);
    EXPECT_EQ(services.questRefreshes, std::vector<std::int32_t>{kBoxHerb});

    services.questRefreshes.clear();
    // The stack goes from 1 to 4. False means that the record is still there, and the event
    // carries the change of 3, not the new total.
    EXPECT_FALSE(box.changeCount(0, 3, true));
    EXPECT_EQ(box.slots()[0].count, 4);
    EXPECT_EQ(services.questRefreshes, std::vector<std::int32_t>{kBoxHerb});
    EXPECT_EQ(services.addedEvents.back(), std::make_pair(kBoxHerb, 3));

    services.questRefreshes.clear();
    services.addedEvents.clear();
    // 4 - 10 would be -6; the count stops at 0 and the empty stack keeps its slot, so the used
    // count stays at 2.
    EXPECT_FALSE(box.changeCount(0, -10, false));  // clamped at 0, kept, no event
    EXPECT_EQ(box.slots()[0].count, 0);
    EXPECT_EQ(box.usedCount(), 2);
    EXPECT_TRUE(services.addedEvents.empty());
    EXPECT_EQ(services.questRefreshes.size(), 1u);

    services.questRefreshes.clear();
    // True tells the caller that the record is gone, after which slot indices taken earlier may
    // point at other stacks.
    EXPECT_TRUE(box.changeCount(0, -1, true));  // removed
    EXPECT_EQ(box.usedCount(), 1);
    EXPECT_EQ(services.questRefreshes, std::vector<std::int32_t>{kBoxHerb});

    services.questRefreshes.clear();
    // In this call and the successful one below, the result equals the number of used slots
    // afterwards: 1 here, then 0.
    EXPECT_EQ(box.removeAt(5), 1);  // past the used count: nothing
    EXPECT_FALSE(box.changeCount(4, 1, false));
    EXPECT_TRUE(services.questRefreshes.empty());
    EXPECT_EQ(box.removeAt(0), 0);
    EXPECT_EQ(services.questRefreshes, std::vector<std::int32_t>{kBoxHerb});
    EXPECT_EQ(box.usedCount(), 0);
}

TEST_F(ItemBoxTest, ImportantItemsGoToTheSubBoxWithTheirReportFlags) {
    vantor::ItemBasket basket;
    std::vector<ItemInstance> own, sub;
    bind(basket, 0, own, 3);
    bind(basket.important, 2, sub, 3);
    // Asks for no report, yet the herb is expected as the first event further down, because the
    // basket overrides the flag for its own slots.
    basket.add(boxItem(kBoxHerb), 1, false);

    std::int32_t stored = -1;
    // Slot 0 of the sub-box plus the offset. This add must leave no event, so the key is absent
    // from the expected list.
    EXPECT_EQ(basket.add(boxItem(kBoxKey), 1, false, &stored), 0x10000);
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(basket.add(boxItem(kBoxBadge), 1, true), 0x10001);  // category 29 in slot 2
    EXPECT_EQ(basket.usedCount(), 1);
    EXPECT_EQ(basket.important.usedCount(), 2);
    // The basket always reports its own adds, the sub-box's only when asked; the sub-box is
    // kind 2 and raises knowledge to 10.
    const std::vector<std::pair<std::int32_t, std::int32_t>> events = {{kBoxHerb, 1},
                                                                       {kBoxBadge, 1}};
    // The whole list is compared, so an unwanted event for the key would fail here too, not only a
    // missing one.
    EXPECT_EQ(services.addedEvents, events);
    EXPECT_EQ(services.itemKnowledge.back(), std::make_pair(kBoxBadge, 10));

    basket.add(boxItem(kBoxKey), 1, true);
    // The sub-box holds key, badge and key, which are its three slots. The own slots still have
    // two free, but an Important item is not diverted to them.
    EXPECT_EQ(basket.add(boxItem(kBoxKey), 1, true, &stored), -1);  // sub-box full
    EXPECT_EQ(stored, 0);

    // The container reports whatever the caller asks.
    vantor::ItemContainer container;
    std::vector<ItemInstance> c0, c1, c2;
    bind(container, 1, c0, 3);
    bind(container.important, 3, c1, 3);
    bind(container.material, 4, c2, 3);
    services.addedEvents.clear();
    EXPECT_EQ(container.add(boxItem(kBoxKey), 1, false), 0x10000);
    EXPECT_EQ(container.add(boxItem(kBoxOre), 1, false), 0);
    // Both adds passed false, one to each target box, and both still raised an event.
    EXPECT_EQ(services.addedEvents.size(), 2u);
    // The ore went to own slot 0; a container add does not sort anything into Material.
    EXPECT_EQ(container.material.usedCount(), 0);
}

TEST_F(ItemBoxTest, FindIgnoresSerialAndCountOnly) {
    ItemBox box;
    std::vector<ItemInstance> array;
    bind(box, 0, array, 4);
    ItemInstance a = boxItem(kBoxHerb);
    ItemInstance b = boxItem(kBoxHerb);
    // Quality is the only difference between the two herbs, so finding index 1 shows that it takes
    // part in the comparison.
    b.quality = 70.0f;
    fill(box, {a, b});

    ItemInstance probe = b;
    probe.serial = 99;
    probe.count = 5;
    EXPECT_EQ(box.find(probe), 1);
    // Traits take part too: changing a single one leaves the probe without a match, and remove
    // then refuses as well.
    probe.traits[1] = 4;
    EXPECT_EQ(box.find(probe), -1);
    EXPECT_FALSE(box.remove(probe));
    EXPECT_TRUE(box.remove(b));
    EXPECT_EQ(boxIds(box), std::vector<std::int32_t>{kBoxHerb});
    // The remaining herb is the one with quality 50, so remove took the exact match rather than
    // the first stack with the same id.
    EXPECT_EQ(box.slots()[0].quality, 50.0f);
}

TEST_F(ItemBoxTest, CompactDropsEmptyStacksInOrder) {
    struct Case {
        std::vector<std::int16_t> counts;
        std::vector<std::int16_t> expected;
    };
    // Covers a gap in the middle, several gaps in a row at the start, gaps that alternate with
    // stacks, nothing but empty stacks, and a box with nothing to drop.
    const Case cases[] = {
        {{2, 0, 1}, {2, 1}}, {{0, 0, 3, 0, 1}, {3, 1}}, {{0, 1, 0, 2, 0, 3, 0, 4}, {1, 2, 3, 4}},
        {{0, 0}, {}},        {{1, 2}, {1, 2}},
    };
    for (const Case& c : cases) {
        ItemBox box;
        std::vector<ItemInstance> array;
        bind(box, 0, array, 10);
        for (std::size_t i = 0; i < c.counts.size(); ++i) {
            box.slots()[i] = boxItem(kBoxHerb, c.counts[i]);
        }
        box.compact();
        std::vector<std::int16_t> counts;
        for (std::int32_t i = 0; i < box.usedCount(); ++i) counts.push_back(box.slots()[i].count);
        EXPECT_EQ(counts, c.expected);
        // Slots freed by the move must be blanked up to the end of the array; otherwise copies of
        // the moved stacks would remain behind the used part.
        for (std::int32_t i = box.usedCount(); i < box.slotCount(); ++i) {
            EXPECT_EQ(box.slots()[i].itemId, -1);
            EXPECT_EQ(box.slots()[i].count, 0);
        }
    }

    // A capacity lowered below the used part still lets later stacks close the gap.
    ItemBox box;
    std::vector<ItemInstance> array;
    bind(box, 0, array, 5);
    fill(box, {boxItem(kBoxHerb, 0), boxItem(kBoxOre, 0), boxItem(kBoxPotion, 2)});
    // The potion in slot 2 now lies beyond the capacity of 2. Compaction still has to reach it and
    // move it to slot 0, or the stack would be lost.
    box.setCapacity(2);
    box.compact();
    EXPECT_EQ(boxIds(box), std::vector<std::int32_t>{kBoxPotion});

    // Count changes then compaction: events for positive deltas only.
    bind(box, 0, array, 5);
    fill(box, {boxItem(kBoxHerb, 2), boxItem(kBoxOre, 1), boxItem(kBoxPotion, 1)});
    // The indices mean the slots before any packing. The herb drops to 0 first; if it were removed
    // at once, index 1 would hit the potion instead of the ore. All changes are therefore applied
    // before the gaps close, leaving the ore with 1 + 3 = 4.
    box.applyCountChanges({{0, -2}, {1, 3}, {2, -1}});
    EXPECT_EQ(boxIds(box), std::vector<std::int32_t>{kBoxOre});
    EXPECT_EQ(box.slots()[0].count, 4);
    EXPECT_EQ(services.addedEvents,
              (std::vector<std::pair<std::int32_t, std::int32_t>>{{kBoxOre, 3}}));
}

TEST_F(ItemBoxTest, ContainerListsCountsAndTestsInTheirOrders) {
    vantor::ItemContainer container;
    std::vector<ItemInstance> c0, c1, c2;
    bind(container, 1, c0, 4);
    bind(container.important, 3, c1, 4);
    bind(container.material, 4, c2, 4);
    // Count and serial differ from the herb in Material, but both are ignored when records are
    // compared. The removal further down relies on this.
    ItemInstance ownHerb = boxItem(kBoxHerb, 2);
    ownHerb.serial = 5;
    ItemInstance materialHerb = boxItem(kBoxHerb, 3);
    materialHerb.serial = 6;
    ItemInstance materialOre = boxItem(kBoxOre, 1);
    materialOre.serial = 7;
    ItemInstance key = boxItem(kBoxKey, 1);
    key.serial = 8;
    fill(container, {ownHerb});
    fill(container.material, {materialHerb, materialOre});
    fill(container.important, {key});

    std::vector<ItemRef> refs;
    EXPECT_EQ(container.collectAll(refs), 4);
    // Own slots (kind 1), Material (kind 4), Important (kind 3): the order does not follow the
    // kind numbers.
    const std::vector<std::pair<std::int32_t, std::int32_t>> allOrder = {
        {1, 0}, {4, 0}, {4, 1}, {3, 0}};
    EXPECT_EQ(boxRefKinds(refs), allOrder);
    // A ref points into the box's own array rather than at a copy, so it is valid only as long as
    // the stacks stay where they are.
    EXPECT_EQ(refs[2].item, &c2[1]);
    // The selectable count starts as the full stack, 3 here, while nothing is selected yet.
    EXPECT_EQ(refs[1].selectedCount, 3);
    EXPECT_EQ(refs[1].selected, 0);

    refs.clear();
    // All serials are above 0, so only the choice of boxes can shorten the list: this search
    // leaves Material out.
    container.collectSerialAtLeast(0, refs);
    const std::vector<std::pair<std::int32_t, std::int32_t>> serialOrder = {{1, 0}, {3, 0}};
    EXPECT_EQ(boxRefKinds(refs), serialOrder);

    refs.clear();
    container.collectOwnAndMaterial(refs);
    EXPECT_EQ(refs.size(), 3u);
    refs.clear();
    // Only the single own stack is counted; neither sub-box takes part.
    EXPECT_EQ(container.collectAllCount(refs), 1);

    EXPECT_EQ(container.countItemId(kBoxHerb), 5);
    EXPECT_TRUE(container.hasItemId(kBoxOre));
    EXPECT_TRUE(container.hasCategory(29));
    EXPECT_FALSE(container.hasCategory(7));

    // Pairs of one item id merge across the sub-boxes.
    std::vector<std::pair<std::int32_t, std::int32_t>> sums;
    // The herb's 2 and 3 merge into 5, and the ore is found through its second category. The
    // result is the number of pairs, not of pieces.
    EXPECT_EQ(container.sumByCategory(5, sums), 2);
    const std::vector<std::pair<std::int32_t, std::int32_t>> expectedSums = {{kBoxHerb, 5},
                                                                             {kBoxOre, 1}};
    EXPECT_EQ(sums, expectedSums);

    // Remove tries own, Important, Material; the first success wins.
    EXPECT_TRUE(container.remove(materialHerb));
    EXPECT_EQ(container.usedCount(), 0);  // the own herb equals it too and goes first
    EXPECT_EQ(container.material.usedCount(), 2);
    // The ore exists only in Material, so the search has to fail in the own slots and in Important
    // before it succeeds.
    EXPECT_TRUE(container.remove(materialOre));
    EXPECT_EQ(container.material.usedCount(), 1);

    // The basket's own-only slots: collectExcluding and hasItemId ignore the Important sub-box.
    vantor::ItemBasket basket;
    std::vector<ItemInstance> b0, b1;
    bind(basket, 0, b0, 3);
    bind(basket.important, 2, b1, 3);
    fill(basket, {boxItem(kBoxPotion)});
    fill(basket.important, {boxItem(kBoxKey)});
    refs.clear();
    // With -1 for each argument nothing is filtered, so a result of 1 can only mean that the
    // sub-box was not visited.
    EXPECT_EQ(basket.collectExcluding(refs, -1, -1, -1), 1);
    EXPECT_FALSE(basket.hasItemId(kBoxKey));
    refs.clear();
    EXPECT_EQ(basket.collectAll(refs), 2);
    EXPECT_EQ(basket.countItemId(kBoxKey), 1);
}

TEST_F(ItemBoxTest, FiltersSelectTheRightStacks) {
    ItemBox box;
    std::vector<ItemInstance> array;
    bind(box, 10, array, 8);
    // The four stacks differ so that each filter picks its own subset. Effect 100 and trait 20 sit
    // at different positions in different stacks, which shows that every position is searched and
    // not just the first.
    ItemInstance low = boxItem(kBoxHerb);
    low.quality = 10.0f;
    low.effects[2] = 100;
    low.mark = 1;
    low.serial = 3;
    ItemInstance high = boxItem(kBoxHerb);
    high.quality = 90.0f;
    high.traits[0] = 20;
    high.serial = 12;
    ItemInstance potion = boxItem(kBoxPotion);
    potion.effects[0] = 100;
    potion.traits[2] = 20;
    potion.serial = 20;
    ItemInstance ore = boxItem(kBoxOre);
    ore.mark = 1;
    ore.serial = -1;
    fill(box, {low, high, potion, ore});

    auto slotsOf = [](const std::vector<ItemRef>& refs) {
        std::vector<std::int32_t> out;
        for (const ItemRef& ref : refs) out.push_back(ref.slot);
        return out;
    };
    struct Case {
        std::int32_t itemId, effect, trait;
        float minQuality, maxQuality;
        std::vector<std::int32_t> slots;
    };
    // A -1 switches off that filter, and active filters must all match. Both quality limits are
    // inclusive: 10 to 50 keeps the stacks with exactly 10 and exactly 50, and 90 to 90 keeps the
    // one with 90.
    const Case filtered[] = {
        {-1, -1, -1, 0.0f, 999.0f, {0, 1, 2, 3}}, {kBoxHerb, -1, -1, 0.0f, 999.0f, {0, 1}},
        {-1, 100, -1, 0.0f, 999.0f, {0, 2}},      {-1, -1, 20, 0.0f, 999.0f, {1, 2}},
        {-1, -1, -1, 10.0f, 50.0f, {0, 2, 3}},    {kBoxHerb, -1, 20, 90.0f, 90.0f, {1}},
    };
    for (const Case& c : filtered) {
        std::vector<ItemRef> refs;
        box.collectFiltered(refs, c.itemId, c.effect, c.trait, c.minQuality, c.maxQuality);
        EXPECT_EQ(slotsOf(refs), c.slots) << c.itemId << " " << c.effect << " " << c.trait;
    }
    // Only effect and trait exclude; the item id still selects. In the third case the id leaves
    // slots 0 and 1, effect 100 drops the first and trait 20 the second. The ore in slot 3 is
    // missing because it is not a herb. The quality fields are unused here.
    const Case excluding[] = {
        {-1, 100, -1, 0, 0, {1, 3}},
        {-1, -1, 20, 0, 0, {0, 3}},
        {kBoxHerb, 100, 20, 0, 0, {}},
        {-1, -1, -1, 0, 0, {0, 1, 2, 3}},
    };
    for (const Case& c : excluding) {
        std::vector<ItemRef> refs;
        box.collectExcluding(refs, c.itemId, c.effect, c.trait);
        EXPECT_EQ(slotsOf(refs), c.slots);
    }

    std::vector<ItemRef> refs;
    // For this search -1 is not a wildcard, and it must not match effect positions that are unset
    // either.
    EXPECT_EQ(box.collectWithEffect(-1, refs), 0);
    EXPECT_EQ(box.collectWithEffect(100, refs), 2);
    refs.clear();
    // The list ends at the -1, so no length is passed.
    const std::int32_t categories[] = {5, 6, 7, -1};
    box.collectAnyCategory(categories, refs);  // each stack once
    EXPECT_EQ(slotsOf(refs), (std::vector<std::int32_t>{0, 1, 2, 3}));
    refs.clear();
    box.collectKind(4, refs);
    EXPECT_EQ(slotsOf(refs), (std::vector<std::int32_t>{0, 1, 3}));
    refs.clear();
    box.collectMarked(refs);
    EXPECT_EQ(slotsOf(refs), (std::vector<std::int32_t>{0, 3}));
    EXPECT_EQ(box.countMarked(), 1);  // marked, unmarked, ...: stops at the first unmarked
    // Serials of 12 and above now count as new. The stacks have 3, 12, 20 and -1, so the limit
    // itself is included and the negative one is not.
    services.threshold = 12;
    refs.clear();
    box.collectNew(refs);
    EXPECT_EQ(slotsOf(refs), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(box.countNew(), 2);
    refs.clear();
    EXPECT_EQ(box.collectSerialAtLeast(4, refs), 2);
}

TEST_F(ItemBoxTest, RemoveRefsPacksInOrder) {
    ItemBox box;
    std::vector<ItemInstance> array;
    bind(box, 1, array, 8);
    fill(box, {boxItem(1), boxItem(2), boxItem(3), boxItem(4), boxItem(5)});
    std::vector<ItemRef> refs;
    // Both slots refer to the box before the removal. Taking out slot 1 first and then using 3 on
    // the shifted records would hit item 5 instead of item 4.
    refs.emplace_back(1, 1, &array[1], false);
    refs.emplace_back(1, 3, &array[3], false);
    refs.emplace_back(0, 0, &array[0], false);  // another box's kind
    refs.emplace_back(1, 6, &array[6], false);  // past the used count
    box.removeRefs(refs);
    EXPECT_EQ(boxIds(box), (std::vector<std::int32_t>{1, 3, 5}));
    // Five stacks became three, so slots 3 and 4 must be blank and not keep leftovers of the
    // packed records.
    EXPECT_EQ(array[3].itemId, -1);
    EXPECT_EQ(array[4].itemId, -1);
    // One re-check for the whole batch, with -1 in place of an item id, rather than one for each
    // stack removed.
    EXPECT_EQ(services.questRefreshes, std::vector<std::int32_t>{-1});
}

TEST_F(ItemBoxTest, LoseFractionRemovesAtMostItsShareOfCandidates) {
    ItemBox box;
    std::vector<ItemInstance> array;
    struct Case {
        float fraction;
        std::int32_t preserved;
        std::int32_t maxLost;
        std::int32_t minLost;
    };
    // Ten stacks can be lost, so 0.6 allows 6, and each preserved stack lowers that: 2 leave 4,
    // while 6 or more leave none. A fraction above 1 loses nothing instead of being cut to 1. The
    // minimum of 1 catches a run that removes nothing although it may.
    const Case cases[] = {
        {0.6f, 0, 6, 1}, {0.6f, 2, 4, 1}, {0.6f, 6, 0, 0},  {0.6f, 7, 0, 0},
        {1.5f, 0, 0, 0}, {0.0f, 0, 0, 0}, {1.0f, 0, 10, 1},
    };
    for (const Case& c : cases) {
        // Fixed seeds make the random picks repeatable, and several of them check the bounds over
        // more than one draw.
        for (unsigned seed = 1; seed <= 8; ++seed) {
            win32::srand(seed);
            bind(box, 0, array, 20);
            // Two Important stacks (first category 29), then ten candidates; picks name slot
            // indices taken before any removal, so stacks after them could shift into a pick.
            std::vector<ItemInstance> items;
            for (std::int32_t i = 0; i < 12; ++i)
                items.push_back(boxItem(i < 2 ? kBoxKey : kBoxHerb));
            fill(box, items);
            box.loseFraction(c.fraction, c.preserved);
            const std::int32_t lost = 12 - box.usedCount();
            EXPECT_LE(lost, c.maxLost) << c.fraction << " " << c.preserved;
            EXPECT_GE(lost, c.minLost) << c.fraction << " " << c.preserved;
            // Holds for every seed and fraction, even 1.0: Important stacks are not candidates.
            EXPECT_EQ(box.countItemId(kBoxKey), 2);
        }
    }

    // Only Important stacks: nothing to lose.
    bind(box, 0, array, 4);
    fill(box, {boxItem(kBoxKey), boxItem(kBoxKey)});
    box.loseFraction(1.0f, -3);
    EXPECT_EQ(box.usedCount(), 2);
}

TEST_F(ItemBoxTest, LoseRandomItemsRemovesExactlyItsShareOfDistinctOrdinaryStacks) {
    ItemBox box;
    std::vector<ItemInstance> array;
    struct Case {
        float ratio;
        std::int32_t protection;
        std::int32_t lost;
    };
    // Ten ordinary stacks: ceil(10 x 0.6) = 6, less the protection; a protection above the
    // count, or a ratio above 1, keeps everything.
    const Case cases[] = {
        {0.6f, 0, 6}, {0.6f, 1, 5}, {0.6f, 6, 0},  {0.6f, 7, 0},  {0.6f, -2, 6},
        {1.5f, 0, 0}, {0.0f, 0, 0}, {1.0f, 0, 10}, {0.05f, 0, 1},
    };
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            win32::srand(seed);
            bind(box, 0, array, 20);
            // Important stacks among the ordinary ones; each ordinary stack told by its count.
            std::vector<ItemInstance> items;
            for (std::int16_t i = 0; i < 10; ++i) {
                // Puts keys into slots 0 and 6, so ordinary stacks follow each of them and a
                // pick's position among the ordinary stacks differs from its slot index.
                if (i == 0 || i == 5) items.push_back(boxItem(kBoxKey));
                items.push_back(boxItem(kBoxHerb, static_cast<std::int16_t>(i + 1)));
            }
            fill(box, items);
            EXPECT_EQ(box.loseRandomItems(c.ratio, c.protection), c.lost)
                << c.ratio << " " << c.protection;
            EXPECT_EQ(box.usedCount(), 12 - c.lost) << c.ratio << " " << c.protection;
            EXPECT_EQ(box.countItemId(kBoxKey), 2);
            // The herbs carry counts 1 to 10, so each stack is recognizable. A set of the right
            // size proves that no stack was duplicated or overwritten while the gaps closed; the
            // used count alone would not show that.
            std::set<std::int32_t> kept;
            for (std::int32_t i = 0; i < box.usedCount(); ++i) {
                if (box.slots()[i].itemId == kBoxHerb) kept.insert(box.slots()[i].count);
            }
            EXPECT_EQ(kept.size(), static_cast<std::size_t>(10 - c.lost)) << "distinct stacks";
        }
    }
    // Nothing but Important stacks: nothing to lose.
    bind(box, 0, array, 4);
    fill(box, {boxItem(kBoxKey), boxItem(kBoxKey)});
    EXPECT_EQ(box.loseRandomItems(1.0f, 0), 0);
    EXPECT_EQ(box.usedCount(), 2);
}

TEST_F(ItemBoxTest, CapacityClearAndRefill) {
    ItemBox box;
    std::vector<ItemInstance> array;
    bind(box, 0, array, 6);
    // A request above the slot count is cut to 6, and the return value is the capacity actually
    // set.
    EXPECT_EQ(box.setCapacity(9), 6);
    EXPECT_EQ(box.setCapacity(3), 3);
    box.add(boxItem(kBoxHerb), 5, false);
    EXPECT_EQ(box.usedCount(), 3);
    EXPECT_EQ(box.freeSlots(), 0);
    // Empties the box but leaves the lowered capacity of 3, whereas clear below also raises it
    // back to all 6 slots.
    box.clearKeepCapacity();
    EXPECT_EQ(box.capacity(), 3);
    EXPECT_EQ(box.usedCount(), 0);
    EXPECT_EQ(box.clear(), 6);
    EXPECT_EQ(box.capacity(), 6);

    ItemInstance worn = boxItem(kBoxHerb);
    worn.baseUses = 3;
    worn.bonusUses = 2;
    worn.uses = 1;
    ItemInstance overfull = boxItem(kBoxOre);
    overfull.baseUses = 1;
    overfull.uses = 4;
    fill(box, {worn, overfull});
    // The worn item goes from 1 to 3 + 2 = 5, a gain of 4. The overfull one is cut from 4 to 1,
    // and that drop is not subtracted from the total, which would otherwise be 1.
    EXPECT_EQ(box.refillUses(), 4);
    EXPECT_EQ(box.slots()[0].uses, 5);
    EXPECT_EQ(box.slots()[1].uses, 1);

    // An unbound box has no slots and stores nothing.
    ItemBox empty;
    // Ten slots are requested without an array, and the null pointer wins: the slot count is 0.
    // The capacity can still be set to 4, so it does not prove that there is room.
    empty.init(0, 10, nullptr);
    EXPECT_EQ(empty.slotCount(), 0);
    EXPECT_EQ(empty.setCapacity(4), 4);
    EXPECT_EQ(empty.add(boxItem(kBoxHerb), 1, true), -1);
}

TEST_F(ItemBoxTest, GlobalBoxesBindInOrderAndRemoveFromBasketFirst) {
    // Static because the global boxes keep pointing into these arrays after the test has returned;
    // local vectors would leave them with dangling pointers.
    static std::vector<ItemInstance> basket(vantor::kBasketSlots);
    static std::vector<ItemInstance> basketImportant(vantor::kBasketImportantSlots);
    static std::vector<ItemInstance> container(vantor::kContainerSlots);
    static std::vector<ItemInstance> containerImportant(vantor::kContainerImportantSlots);
    static std::vector<ItemInstance> material(vantor::kMaterialSlots);
    static std::vector<ItemInstance> temp(vantor::kTempContainerSlots);
    basket[0] = boxItem(kBoxPotion);  // cleared by the set-up
    vantor::initItemBoxes({basket.data(), basketImportant.data(), container.data(),
                           containerImportant.data(), material.data(), temp.data()});
    EXPECT_EQ(basket[0].itemId, -1);

    struct Bound {
        const ItemBox& box;
        std::int32_t kind;
        std::int32_t slots;
        const ItemInstance* array;
    };
    // The slot counts are written as plain numbers on purpose of comparison: the arrays above take
    // their sizes from the constants, so only literals here notice a changed constant. The last
    // box uses its own records and is not among the arrays passed in.
    const Bound bound[] = {
        {vantor::itemBasket(), 0, 120, basket.data()},
        {vantor::itemBasket().important, 2, 100, basketImportant.data()},
        {vantor::itemContainer(), 1, 5000, container.data()},
        {vantor::itemContainer().important, 3, 100, containerImportant.data()},
        {vantor::itemContainer().material, 4, 200, material.data()},
        {vantor::itemTempContainer(), 10, 100, temp.data()},
        {vantor::itemBoxGhost(), 7, 100, vantor::itemBoxGhost().records},
    };
    for (const Bound& b : bound) {
        EXPECT_EQ(b.box.kind(), b.kind);
        EXPECT_EQ(b.box.slotCount(), b.slots);
        EXPECT_EQ(b.box.capacity(), b.slots);
        EXPECT_EQ(b.box.slots(), b.array);
    }

    vantor::itemBasket().add(boxItem(kBoxHerb), 1, false);
    vantor::itemContainer().add(boxItem(kBoxHerb), 1, false);
    // The same herb lies in both boxes. The first call takes it from the basket, the second from
    // the container, and the third finds none. The serial that the container assigned does not
    // prevent the match, as comparison ignores it.
    EXPECT_TRUE(vantor::removeFromBasketOrContainer(boxItem(kBoxHerb)));
    EXPECT_EQ(vantor::itemBasket().usedCount(), 0);
    EXPECT_EQ(vantor::itemContainer().usedCount(), 1);
    EXPECT_TRUE(vantor::removeFromBasketOrContainer(boxItem(kBoxHerb)));
    EXPECT_FALSE(vantor::removeFromBasketOrContainer(boxItem(kBoxHerb)));
    vantor::itemContainer().clear();
}

}  // namespace
