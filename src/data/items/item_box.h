// The player's item boxes: fixed-capacity arrays of item records kept in insertion order (used
// slots contiguous from slot 0), with the basket, the container and their Important and Material
// sub-boxes, the temporary container and the item selection window's ghost box. Every add stores
// single items in separate slots; every change makes the quest board re-check its marks. The
// slot arrays belong to the save data (ItemBox::init binds them); ItemBoxGhost owns its own.
// Game thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "data/items/item_instance.h"

namespace vantor {

class ItemBox {
public:
    ItemBox() = default;
    ItemBox(const ItemBox&) = delete;
    ItemBox& operator=(const ItemBox&) = delete;
    virtual ~ItemBox() = default;

    // Lists append ItemRef records; "the list size" is the vector's size after the call.
    // Clears every slot; usable capacity := slot count; returns the slot count.
    virtual std::int32_t clear();
    // Leading slots with an item.
    virtual std::int32_t usedCount() const;
    // Leading used slots that are marked (stops at the first unmarked one).
    virtual std::int32_t countMarked() const;
    // Stores `count` single copies of the item from the first free slot (see item_box.cpp);
    // the first slot's index, or -1 when nothing was stored (full box, or an item id outside
    // 0..946). `stored`, when given, receives the number of copies stored.
    virtual std::int32_t add(const ItemInstance& item, std::int32_t count, bool report,
                             std::int32_t* stored = nullptr);
    // Removes the first stack equal to the item; false when absent.
    virtual bool remove(const ItemInstance& item);
    // Stacks of the item id (negative: any) carrying the effect and the trait (negative: any)
    // with a quality within minQuality..maxQuality.
    virtual std::int32_t collectFiltered(std::vector<ItemRef>& list, std::int32_t itemId,
                                         std::int32_t effect, std::int32_t trait, float minQuality,
                                         float maxQuality);
    virtual std::int32_t collectSerialAtLeast(std::int32_t serial, std::vector<ItemRef>& list);
    // Nothing for a negative effect.
    virtual std::int32_t collectWithEffect(std::int32_t effect, std::vector<ItemRef>& list);
    // One (item id, summed count) pair per item id in the category, in order of first
    // appearance; returns the number of pairs.
    virtual std::int32_t sumByCategory(std::int32_t category,
                                       std::vector<std::pair<std::int32_t, std::int32_t>>& list);
    // Stacks in at least one category of a list ended by -1.
    virtual std::int32_t collectAnyCategory(const std::int32_t* categories,
                                            std::vector<ItemRef>& list);
    virtual std::int32_t collectCategory(std::int32_t category, std::vector<ItemRef>& list);
    virtual std::int32_t collectItemId(std::int32_t itemId, std::vector<ItemRef>& list);
    // Stacks whose item's static kind (base) equals the value.
    virtual std::int32_t collectKind(std::int32_t baseKind, std::vector<ItemRef>& list);
    // Stacks of the item id (negative: any) without the effect and without the trait (negative:
    // no test).
    virtual std::int32_t collectExcluding(std::vector<ItemRef>& list, std::int32_t itemId,
                                          std::int32_t effect, std::int32_t trait);
    // The first stack equal to the item (serial and count ignored); -1.
    virtual std::int32_t find(const ItemInstance& item) const;
    virtual std::int32_t countItemId(std::int32_t itemId) const;
    virtual bool hasCategory(std::int32_t category) const;
    virtual bool hasItemId(std::int32_t itemId) const;
    virtual std::int32_t collectAll(std::vector<ItemRef>& list);
    virtual std::int32_t collectMarked(std::vector<ItemRef>& list);
    // Stacks whose serial is at least the new-item threshold.
    virtual std::int32_t collectNew(std::vector<ItemRef>& list);
    // Removes stacks whose count is below 1 and closes the gaps.
    virtual void compact();
    // uses := baseUses + bonusUses for every used stack; the total of the increases.
    virtual std::int32_t refillUses();

    // kind, usable capacity and slot count := the arguments, then clear().
    void init(std::int32_t kind, std::int32_t capacity, ItemInstance* array);
    // Usable capacity := min(n, slot count) (n when the slot count is 0); returns it.
    std::int32_t setCapacity(std::int32_t n);
    std::int32_t freeSlots() const;
    // Removes used slot `index` and closes the gap; nothing at or past the used count. 0, or the
    // used count when nothing was removed.
    std::int32_t removeAt(std::int32_t index);
    // count += delta (at least 0); with `remove` and a count below 1 the stack goes (true).
    // Otherwise the quest board re-checks and a positive delta reports the item-added event.
    bool changeCount(std::int32_t index, std::int32_t delta, bool remove);
    // changeCount without removal for each (slot, delta) pair, then compact().
    void applyCountChanges(const std::vector<std::pair<std::int32_t, std::int32_t>>& changes);
    // Clears the slots the references name (this box's kind, below the used count), packs the
    // box in order and lets the quest board re-check all marks.
    void removeRefs(const std::vector<ItemRef>& refs);
    // The own slots' collectAll (never a sub-box's); the list size.
    std::int32_t collectAllCount(std::vector<ItemRef>& list);
    // Used stacks whose serial is at least the new-item threshold.
    std::int32_t countNew() const;
    // The own slots' clear, keeping the usable capacity.
    void clearKeepCapacity();
    // The party-wipe loss: removes ceil(candidates x fraction) - preserved random non-Important
    // stacks; nothing when the fraction is above 1 or the preserved count is larger.
    void loseFraction(float fraction, std::int32_t preserved);
    // The collapse's loss: of the stacks not in category 29, ceil(candidates x ratio) minus
    // protection distinct stacks go, each drawn uniformly among the candidates still left.
    // Nothing with a ratio above 1 or a protection above that count. Answers the number removed.
    std::int32_t loseRandomItems(float ratio, std::int32_t protection);

    std::int32_t kind() const { return m_kind; }
    std::int32_t capacity() const { return m_capacity; }
    std::int32_t slotCount() const { return m_slotCount; }
    ItemInstance* slots() { return m_slots; }
    const ItemInstance* slots() const { return m_slots; }

protected:
    // The base behaviour of the own slots, for composite boxes.
    std::int32_t addOwn(const ItemInstance& item, std::int32_t count, bool report,
                        std::int32_t* stored);

    std::int32_t m_kind = 0;
    std::int32_t m_capacity = 0;
    std::int32_t m_slotCount = 0;
    ItemInstance* m_slots = nullptr;
};

// A box of its own 100 records (the item selection window's source, kind 7).
class ItemBoxGhost : public ItemBox {
public:
    static constexpr std::int32_t kSlots = 100;
    ItemInstance records[kSlots];
};

// A box whose Important items (category 29) go to a sub-box.
class ItemBoxWithImportant : public ItemBox {
public:
    class Important : public ItemBox {};

    std::int32_t clear() override;
    // Important items go to the sub-box (index + 0x10000); the rest to the own slots.
    std::int32_t add(const ItemInstance& item, std::int32_t count, bool report,
                     std::int32_t* stored = nullptr) override;
    bool remove(const ItemInstance& item) override;
    std::int32_t collectFiltered(std::vector<ItemRef>& list, std::int32_t itemId,
                                 std::int32_t effect, std::int32_t trait, float minQuality,
                                 float maxQuality) override;
    std::int32_t collectSerialAtLeast(std::int32_t serial, std::vector<ItemRef>& list) override;
    std::int32_t collectWithEffect(std::int32_t effect, std::vector<ItemRef>& list) override;
    std::int32_t sumByCategory(std::int32_t category,
                               std::vector<std::pair<std::int32_t, std::int32_t>>& list) override;
    std::int32_t collectAnyCategory(const std::int32_t* categories,
                                    std::vector<ItemRef>& list) override;
    std::int32_t collectCategory(std::int32_t category, std::vector<ItemRef>& list) override;
    std::int32_t collectItemId(std::int32_t itemId, std::vector<ItemRef>& list) override;
    std::int32_t collectKind(std::int32_t baseKind, std::vector<ItemRef>& list) override;
    std::int32_t countItemId(std::int32_t itemId) const override;
    std::int32_t collectAll(std::vector<ItemRef>& list) override;
    std::int32_t collectNew(std::vector<ItemRef>& list) override;
    void compact() override;

    Important important;
};

// The basket (kind 0; Important kind 2): reports its own adds always, the sub-box's as asked.
class ItemBasket : public ItemBoxWithImportant {
public:
    std::int32_t add(const ItemInstance& item, std::int32_t count, bool report,
                     std::int32_t* stored = nullptr) override;
};

// The container (kind 1; Important kind 3; Material kind 4): own slots, Material and Important.
class ItemContainer : public ItemBoxWithImportant {
public:
    class Material : public ItemBox {};

    std::int32_t clear() override;
    std::int32_t add(const ItemInstance& item, std::int32_t count, bool report,
                     std::int32_t* stored = nullptr) override;
    bool remove(const ItemInstance& item) override;
    std::int32_t collectFiltered(std::vector<ItemRef>& list, std::int32_t itemId,
                                 std::int32_t effect, std::int32_t trait, float minQuality,
                                 float maxQuality) override;
    // Slot 7 (collectSerialAtLeast) is ItemBoxWithImportant's: never the Material sub-box.
    std::int32_t collectWithEffect(std::int32_t effect, std::vector<ItemRef>& list) override;
    std::int32_t sumByCategory(std::int32_t category,
                               std::vector<std::pair<std::int32_t, std::int32_t>>& list) override;
    std::int32_t collectAnyCategory(const std::int32_t* categories,
                                    std::vector<ItemRef>& list) override;
    std::int32_t collectCategory(std::int32_t category, std::vector<ItemRef>& list) override;
    std::int32_t collectItemId(std::int32_t itemId, std::vector<ItemRef>& list) override;
    std::int32_t collectKind(std::int32_t baseKind, std::vector<ItemRef>& list) override;
    std::int32_t collectExcluding(std::vector<ItemRef>& list, std::int32_t itemId,
                                  std::int32_t effect, std::int32_t trait) override;
    std::int32_t countItemId(std::int32_t itemId) const override;
    bool hasCategory(std::int32_t category) const override;
    bool hasItemId(std::int32_t itemId) const override;
    std::int32_t collectAll(std::vector<ItemRef>& list) override;
    std::int32_t collectNew(std::vector<ItemRef>& list) override;
    void compact() override;

    // The own slots, then the Material sub-box; the list size.
    std::int32_t collectOwnAndMaterial(std::vector<ItemRef>& list);
    // The own slots' clear, then the Material sub-box's.
    void clearWithMaterial();

    Material material;
    // Cleared at construction; the container transfer mode clears and tests it.
    std::uint8_t overflow = 0;
};

// The temporary container (kind 10).
class ItemTempContainer : public ItemBox {};

// The six slot arrays of the player's boxes, as the save data keeps them.
struct ItemBoxArrays {
    ItemInstance* basket;              // 120
    ItemInstance* basketImportant;     // 100
    ItemInstance* container;           // 5000
    ItemInstance* containerImportant;  // 100
    ItemInstance* material;            // 200
    ItemInstance* tempContainer;       // 100
};
constexpr std::int32_t kBasketSlots = 120;
constexpr std::int32_t kBasketImportantSlots = 100;
constexpr std::int32_t kContainerSlots = 5000;
constexpr std::int32_t kContainerImportantSlots = 100;
constexpr std::int32_t kMaterialSlots = 200;
constexpr std::int32_t kTempContainerSlots = 100;

// The global boxes.
ItemBasket& itemBasket();
ItemContainer& itemContainer();
ItemTempContainer& itemTempContainer();
ItemBoxGhost& itemBoxGhost();
// Binds and clears the global boxes in order: basket 0/120, its Important 2/100, container
// 1/5000, its Important 3/100, Material 4/200, temporary 10/100, then the ghost box 7/100.
void initItemBoxes(const ItemBoxArrays& arrays);

// ItemBox::remove on the basket, else on the container; true when one removed it.
bool removeFromBasketOrContainer(const ItemInstance& item);

}  // namespace vantor
