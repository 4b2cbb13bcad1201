// One item as the player holds it: the 56-byte record that boxes, party slots, shops and saves
// copy by value, its slot operations and the values that follow from the static item tables; and
// ItemRef, the element of every item list. Static rows are looked up by id: an id outside its
// range or past the rows read is no row (empty names, zero sums, colour -1); the record itself is
// not validated. Game thread, like the boxes that hold the records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vantor {

struct UseEffectRecord;
using ActionValueMap = std::map<std::int32_t, std::int32_t>;

struct ItemInstance {
    std::int16_t serial;             // +0 acquisition serial; negative: none given yet
    std::int16_t itemId;             // +2 item 0..946; -1: empty record
    float quality;                   // +4 0..999
    std::int16_t traits[3];          // +8 trait ids; -1 empty, -2 placeholder (skipped like -1)
    std::int16_t effects[4];         // +14 effect ids; negative: empty
    std::int16_t size;               // +22 base size 0..8 before trait bonuses
    std::uint16_t shapeMask;         // +24 bit 15 - (3r + c) for cell (row r, column c)
    std::int16_t uses;               // +26
    std::int16_t baseUses;           // +28
    std::int16_t bonusUses;          // +30
    std::int16_t strengthenCount;    // +32
    std::int16_t count;              // +34 stack count
    std::int16_t word36;             // +36 kept, copied, compared and saved
    std::int16_t namePrefix;         // +38 name-convention row of the prefix; -1 none
    std::int16_t nameSuffix;         // +40 name-convention row of the suffix; -1 none
    std::int8_t strengthenBonus[7];  // +42 HP, MP, LP, ATK, DEF, SPD, damage
    std::uint8_t mark;               // +49
    std::uint8_t newSign;            // +50 the item lists' "new" sign
    std::uint8_t kept51[2];          // +51 compared; never reset
    std::uint8_t unused53[3];        // +53 never read

    static constexpr std::size_t kSavedSize = 56;

    // Serial, item id, traits, effects, word +36 and the name parts -1, the rest 0; bytes
    // +51..+55 are left as they are.
    ItemInstance();
    // The defaults, then setItem(itemId).
    explicit ItemInstance(std::int32_t itemId);
    // Resets the defaulted fields in place (not +51..+55); 0.
    std::int32_t clear();

    // Lifecycle.
    // Makes the record item itemId: count 1, its default traits, no effects, quality 50, its base
    // size and shape, uses; serial, bonusUses, mark and the name parts are kept.
    void setItem(std::int32_t itemId);
    // serial := the next acquisition serial.
    void assignSerial();
    // baseUses := baseUsesValue(), then updateShape(), then uses := bonusUses + baseUses.
    void recalcUses();

    // Slot operations.
    // The slot holding the id, else the first empty (-1) slot, written; 4 / 3 when full.
    std::int32_t addEffect(std::int32_t id);
    std::int32_t addTrait(std::int32_t id);
    // addTrait; a written non-negative id raises the trait's knowledge to at least 10.
    void addTraitKnown(std::int32_t id);
    // Writes trait slot 0..2; a non-negative id raises its knowledge to at least 10.
    void setTraitSlot(std::int32_t slot, std::int32_t id);
    // Writes effect slot 0..3 (force asks for any slot; there are no others).
    void setEffectSlot(std::int32_t slot, std::int32_t id, bool force);
    std::int32_t getTrait(std::int32_t slot) const;
    // The strengthening bonus of party parameter 0..7 (6 and 7 share the damage byte).
    std::int32_t strengthenBonusOf(std::int32_t parameter) const;
    // The n-th non-negative effect slot's id; -1 when there are fewer.
    std::int32_t nthEffect(std::int32_t n) const;
    bool hasEffect(std::int32_t id) const;
    bool hasTrait(std::int32_t id) const;
    // Whether a trait has a sub-entry of the kind (ITEM_SUB_ index).
    bool hasTraitAction(std::int32_t kind) const;
    // Whether an effect of the item, or one granted by its traits, has an entry of the action.
    bool hasEffectAction(std::int32_t action) const;
    // One of the four static categories, or an ACT_MIX_ADD_CATEGORY entry's first maximum;
    // false for an empty record.
    bool isInCategory(std::int32_t category) const;
    // Every set trait slot holds a trait of knowledge 1 or more.
    bool allTraitsKnown() const;
    // uses := 0 with a forced-last-use trait, else uses - 1.
    void consumeUse();
    // The first effect's hit sound; -1 when none has one.
    std::int32_t hitSound() const;
    // count, or 0 for Important (kind 7) and Book (kind 8) items.
    std::int32_t countForCapacity() const;
    // Static categories, then the categories the effects add.
    void collectCategories(std::vector<std::int32_t>& list) const;
    // The traits' look changes (not -1).
    void collectChangeGraphics(std::vector<std::int32_t>& list) const;
    // With a recipe making the item: effect slot n := the step-0 effect of line n.
    void setRecipeEffects();
    // Every field but serial and count equal (a NaN quality is unequal).
    bool equals(const ItemInstance& other) const;

    // Derived values.
    // size plus the traits' rolled size bonuses (kind 42), clamped to 0..8; rolled anew.
    std::int32_t getSize() const;
    // shapeMask from getSize() and the item's shape thresholds, moved to the top-left corner.
    void updateShape();
    // The recipe's uses plus the traits' rolled use bonuses (kind 6); at least 1; 1 when empty.
    std::int32_t baseUsesValue() const;
    // Texts of the quality name, size name, name prefix and suffix; empty without rows.
    const char* getQualityName() const;
    const char* getSizeName() const;
    const char* getNamePrefix() const;
    const char* getNameSuffix() const;
    // The first ACT_MIX_CHANGE_COLOR entry's first maximum, else the item's colour; -1 without
    // a static row.
    std::int32_t getColor() const;
    // The item's equip cost; 0 for an empty record.
    std::int32_t equipCost() const;
    // Sum of the traits' levels (potLv, signed).
    std::int32_t sumTraitLevels() const;
    // Over the traits' sub-entries of the kind: the midpoints, or rolled values.
    std::int32_t sumTraitRange(std::int32_t kind, bool midpoint) const;
    // mark := value; a non-zero value without force only when the best trait level is above the
    // player's alchemy level.
    void setMark(std::uint8_t value, bool force);
    // Marks the recipe positions of the item's effects found.
    void registerEffectsKnown() const;

    // Save byte order. Width 1 (version 2 files): serial, itemId, quality, traits, effects and
    // the ten words +22..+40 byte-reversed, +42.. as they lie. Width 2 (version 1 files, 16-bit
    // big-endian units): the quality's two halves exchanged. Other widths change nothing. Its own
    // inverse.
    void fixSavedByteOrder(std::int32_t width);

    // Use effects and equipment parameters (item_use_effects.cpp).
    // Appends the use-effect records of the item's effects (with the replacement row of the
    // variant) and of the effects its traits grant, quality-scaled; a default record when fewer
    // than two.
    void buildUseEffects(std::vector<UseEffectRecord>& list, std::int32_t variant) const;
    // From the variant-0 records of the action (later ones win): the two values the action
    // carries; outputs not written keep the caller's values.
    void readUseParam(std::int32_t action, std::int32_t& out1, std::int32_t& out2) const;
    // The item's contribution to party parameter 0..34 (0 outside); percentBase is the member's
    // base value of the parameter.
    std::int32_t equipParam(std::int32_t parameter, std::int32_t percentBase) const;
    // out[0] the recipe's target side, out[1] the target range for the variant; count := 2.
    void getTargetSpec(std::int32_t out[2], std::int32_t& count, std::int32_t variant) const;
    // map[mode-0 value] += mode-1 value for the entries of the action (effects and granted ones).
    void applyEffectsTo(ActionValueMap& map, std::int32_t action) const;
    // Attack attributes: [3] with a blessing trait; else those of the entries (at most two) and
    // of the added-attribute entries and trait sub-entries.
    void collectAttributes(std::vector<std::int32_t>& list) const;
    // Defence attributes, merged by attribute group.
    void collectDefenceAttributes(std::vector<std::int32_t>& list) const;
    // Defence attributes merged into one list, the other actions into the resist list.
    void collectAttributesAndResists(std::vector<std::int32_t>& attributes,
                                     std::vector<std::int32_t>& resists) const;
    // The entries of the effects the traits grant, as records of strength 0.
    void collectGrantedEffects(std::vector<UseEffectRecord>& list) const;

    // Item values (item_values.cpp).
    std::int32_t computePrice() const;
    std::int32_t price() const;
    std::int32_t rank() const;
    std::int32_t categoryValue(std::int32_t category) const;
    std::int32_t sumEffectParam(std::int32_t action, std::int32_t mode) const;
    std::int32_t sumTraitLevelsAbs() const;
};

static_assert(sizeof(ItemInstance) == ItemInstance::kSavedSize);
static_assert(offsetof(ItemInstance, quality) == 4);
static_assert(offsetof(ItemInstance, size) == 22);
static_assert(offsetof(ItemInstance, namePrefix) == 38);
static_assert(offsetof(ItemInstance, strengthenBonus) == 42);
static_assert(offsetof(ItemInstance, mark) == 49);
static_assert(offsetof(ItemInstance, kept51) == 51);

// One element of an item list: a record in a box's slot, valid until the box changes.
struct ItemRef {
    std::int32_t boxKind = 0;
    std::int32_t slot = 0;
    ItemInstance* item = nullptr;
    std::uint8_t selected = 0;
    std::uint8_t valid = 0;
    std::int32_t selectedCount = 0;

    ItemRef() = default;
    // valid := 1, selected count := the item's count.
    ItemRef(std::int32_t kind, std::int32_t slotIndex, ItemInstance* record, bool isSelected);

    // Nothing when unchanged or not valid; clearing resets the selected count to the item's
    // count, setting it with a selected count of 0 makes it 1.
    void setSelected(bool flag);
    // slot - 1 and the record before (after the record before it was removed).
    void stepBack();
};

}  // namespace vantor
