// The item, explore-equipment, party, growth, knowledge, library, alchemy-level and recipe kinds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "data/items/item_box.h"
#include "data/items/item_instance.h"
#include "data/party/party_member.h"
#include "data/party/party_services.h"
#include "save/image/item_unit_convert.h"
#include "save/image/save_image.h"
#include "save/image/user_data_kinds.h"
#include "save/state/library_state.h"
#include "save/state/mix_state.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_party.h"

namespace {

// The container's capacity after a load, whatever the save holds.
constexpr std::int32_t kItemKindsContainerCapacity = 5000;

// The end of the innermost open block (the kind's own block when called first in read).
std::uint32_t itemKindsBlockEnd(const SaveImageCursor& cursor) {
    // With an end of 0, itemKindsFindWithin finds nothing, because any position is at or past it.
    if (cursor.openBlocks().empty()) return 0;
    // Start of the innermost block plus its size. Once a sub-block is open this would give the
    // sub-block's end, so the callers take it before their first findBlock.
    return cursor.openBlocks().back() + cursor.blockSize();
}

// findBlock limited to blocks that begin before 'end': a block found beyond it is left again
// and the position restored.
bool itemKindsFindWithin(SaveImageCursor& cursor, const char* key, std::uint32_t end) {
    const std::uint32_t start = cursor.position();
    if (start >= end || !cursor.findBlock(key)) return false;
    // A successful findBlock has opened the block, so the last entry of openBlocks() is where the
    // found one begins.
    if (cursor.openBlocks().back() < end) return true;
    cursor.leaveBlock();
    cursor.bindForRead(*cursor.buffer(), start);
    return false;
}

// Reads a raw 32-bit value; 'value' keeps its contents when the block holds none.
void itemKindsReadRaw32(SaveImageCursor& cursor, std::int32_t& value) {
    // Read into a copy, so a failed read cannot leave 'value' partly overwritten.
    std::int32_t stored = value;
    if (cursor.readRaw(&stored, sizeof stored, sizeof stored)) value = stored;
}

// A missing sub-block keeps the current value as well; no default is set here.
void itemKindsReadNamedRaw32(SaveImageCursor& cursor, const char* key, std::int32_t& value) {
    if (!cursor.findBlock(key)) return;
    itemKindsReadRaw32(cursor, value);
    cursor.leaveBlock();
}

// Ties a unit array to its sub-block name and slot count, so that one loop can handle arrays of
// different sizes.
struct ItemKindsBox {
    const char* key;
    vantor::ItemInstance* units;
    std::int32_t count;
};

}  // namespace

// ---- "item" ----

void UserDataItem::write() {
    ItemStateBlock& state = userDataItem();
    // Keys, arrays and counts must match the table in read. A key changed in one place only makes
    // read miss the sub-block and clear that array.
    const ItemKindsBox boxes[] = {
        {"m_unitKago", state.basket, vantor::kBasketSlots},
        {"m_unitContainer", state.container, vantor::kContainerSlots},
        {"m_unitKagoImportant", state.basketImportant, vantor::kBasketImportantSlots},
        {"m_unitContainerImportant", state.containerImportant, vantor::kContainerImportantSlots},
        {"m_unitMaterial", state.material, vantor::kMaterialSlots},
        {"m_unitTempContainer", state.tempContainer, vantor::kTempContainerSlots},
    };
    // Tells read which element width the unit arrays have; without it they would be taken for
    // layout 1.
    writeItemUnitVersion(*this);
    for (const ItemKindsBox& box : boxes) {
        writeNamedItemUnits(*this, box.key, box.units, static_cast<std::uint32_t>(box.count));
    }
    // Basket first, container second. Read depends on this order, since the two values carry no
    // names.
    const std::int32_t limits[2] = {vantor::itemBasket().capacity(),
                                    vantor::itemContainer().capacity()};
    writeNamedRaw("limitSize", limits, sizeof limits, 4);
    const std::int16_t serials[2] = {state.itemSerial, state.itemNewThreshold};
    writeNamedRaw("ID", serials, sizeof serials, 2);
}

bool UserDataItem::read() {
    ItemStateBlock& state = userDataItem();
    const ItemKindsBox boxes[] = {
        {"m_unitKago", state.basket, vantor::kBasketSlots},
        {"m_unitContainer", state.container, vantor::kContainerSlots},
        {"m_unitKagoImportant", state.basketImportant, vantor::kBasketImportantSlots},
        {"m_unitContainerImportant", state.containerImportant, vantor::kContainerImportantSlots},
        {"m_unitMaterial", state.material, vantor::kMaterialSlots},
        {"m_unitTempContainer", state.tempContainer, vantor::kTempContainerSlots},
    };
    // Needed before the loop, because all six arrays are read with this one width.
    const std::uint32_t width = readItemUnitWidth(*this);
    for (const ItemKindsBox& box : boxes) {
        readNamedItemUnits(*this, box.key, box.units, static_cast<std::uint32_t>(box.count), width);
    }
    if (findBlock("limitSize")) {
        // Starts from the present capacity, which therefore stays when the block holds no value.
        std::int32_t basket = vantor::itemBasket().capacity();
        itemKindsReadRaw32(*this, basket);
        // The stored container capacity is read and dropped in favour of the constant: stored
        // limits of 60 and 300 give a basket of 60 and a container of 5000.
        std::int32_t unused = 0;
        itemKindsReadRaw32(*this, unused);
        leaveBlock();
        vantor::itemBasket().setCapacity(basket);
        vantor::itemContainer().setCapacity(kItemKindsContainerCapacity);
    }
    if (findBlock("ID")) {
        // The two 16-bit values are told apart only by their order, which must stay that of write.
        readRaw(&state.itemSerial, sizeof state.itemSerial, sizeof state.itemSerial);
        readRaw(&state.itemNewThreshold, sizeof state.itemNewThreshold,
                sizeof state.itemNewThreshold);
        leaveBlock();
    }
    // Comes last, when both the units and the capacities of the boxes are in place.
    vantor::itemBasket().compact();
    vantor::itemContainer().compact();
    vantor::itemTempContainer().compact();
    return true;
}

// ---- "explore_equip" ----

void UserDataExploreEquip::write() {
    writeItemUnitVersion(*this);
    // getExploreUnit(0) is used as the start of kExploreUnits contiguous units, here and in read.
    writeNamedItemUnits(*this, "exploreItem", getExploreUnit(0),
                        static_cast<std::uint32_t>(kExploreUnits));
}

bool UserDataExploreEquip::read() {
    const std::uint32_t width = readItemUnitWidth(*this);
    // Reset before the units are looked at, so a save without the speed item does not keep the
    // percentage from before the load.
    setExploreSpeedPercent(100.0f);
    vantor::ItemInstance* units = getExploreUnit(0);
    const std::uint32_t read =
        readNamedItemUnits(*this, "exploreItem", units, kExploreUnits, width);
    // Only units read from the save are examined; the others have just been cleared.
    for (std::uint32_t i = 0; i < read; ++i) {
        const vantor::ItemInstance& unit = units[i];
        // A match sets the value instead of adding to it, so with two units of this item the later
        // one decides. An effect sum of 20 gives 120 percent.
        if (unit.itemId == kExploreSpeedItem) {
            setExploreSpeedPercent(100.0f +
                                   static_cast<float>(unit.sumEffectParam(kExploreSpeedAction, 0)));
        } else if (unit.itemId == kExploreBasketItem) {
            // Counted from the base capacity, not the current one, so repeated loads do not add
            // up. UserDataItem::read sets the same capacity, so whichever kind is read later
            // decides it.
            vantor::itemBasket().setCapacity(kBasketBaseCapacity +
                                             unit.sumEffectParam(kExploreBasketAction, 0));
        }
    }
    return true;
}

// ---- "party" ----

void UserDataParty::write() {
    PartyStateBlock& state = userDataParty();
    writeItemUnitVersion(*this);
    const std::int32_t count = vantor::kPartyMembers;
    // Written ahead of the members, so that read knows how many "Party" blocks to expect and can
    // pass over surplus ones.
    writeRaw(&count, sizeof count, sizeof count);
    for (const vantor::PartyMember& member : state.members) {
        beginBlock("Party");
        // The fields inside the block have no names: their order and widths are the format, and
        // read must follow them exactly.
        writeRaw(&member.index, 4, 4);
        writeRaw(&member.level, 4, 4);
        writeRaw(&member.exp, 4, 4);
        // The arrays carry a length word, the plain values around them do not, so each needs its
        // matching call in read.
        writeArray(member.params, sizeof member.params, 4);
        writeItemUnits(*this, member.items, vantor::kPartyItemSlots);
        // Holds its place in the sequence: without these 4 bytes the fields after it would be read
        // from the wrong position.
        writeRaw(&member.reserved, 4, 4);
        writeRaw(&member.levelsGained, 4, 4);
        writeRaw(&member.fieldCounter, 4, 4);
        writeRaw(&member.newMark, 1, 1);
        writeRaw(&member.joined, 1, 1);
        endBlock();
    }
    writeNamedArray("m_squad", state.words.roster, sizeof state.words.roster, 4);
    writeNamedArray("m_battleMember", state.words.formation, sizeof state.words.formation, 4);
}

bool UserDataParty::read() {
    PartyStateBlock& state = userDataParty();
    // Must come before any sub-block is opened, while the kind's own block is still the innermost
    // one.
    const std::uint32_t end = itemKindsBlockEnd(*this);
    const std::uint32_t width = readItemUnitWidth(*this);
    // A count the block does not hold reads as 0: every member gets its initial record.
    std::int32_t count = 0;
    itemKindsReadRaw32(*this, count);
    // Bounds the index into state.members: a negative count reads no member, and a count of
    // kPartyMembers + 2 reads all of them and leaves two surplus blocks for the loop below.
    const std::int32_t toRead = std::clamp(count, 0, vantor::kPartyMembers);
    for (std::int32_t i = 0; i < toRead; ++i) {
        // The bound matters when the count promises more members than the block holds, as the
        // search could otherwise run into a "Party" block further on.
        if (!itemKindsFindWithin(*this, "Party", end)) continue;
        vantor::PartyMember& member = state.members[i];
        itemKindsReadRaw32(*this, member.index);
        itemKindsReadRaw32(*this, member.level);
        itemKindsReadRaw32(*this, member.exp);
        readArrayCounted(*this, member.params, sizeof member.params, 4);
        // Uses the width found at the top and clears the slots that the save does not fill.
        readItemUnits(*this, member.items, vantor::kPartyItemSlots, width);
        itemKindsReadRaw32(*this, member.reserved);
        itemKindsReadRaw32(*this, member.levelsGained);
        itemKindsReadRaw32(*this, member.fieldCounter);
        readRaw(&member.newMark, 1, 1);
        readRaw(&member.joined, 1, 1);
        leaveBlock();
    }
    // Surplus members are passed over, never past the end of this block.
    for (std::int64_t extra = std::int64_t{count} - vantor::kPartyMembers; extra > 0; --extra) {
        // Ends at the first block not found, so an absurdly large count costs no more steps than
        // there are blocks.
        if (!itemKindsFindWithin(*this, "Party", end)) break;
        leaveBlock();
    }
    // With a count of 0 this covers the whole party.
    for (std::int32_t i = toRead; i < vantor::kPartyMembers; ++i) state.members[i].initMember(i);

    if (findBlock("m_squad")) {
        std::int32_t* squad = state.words.roster;
        constexpr std::uint32_t capacity = sizeof state.words.roster;
        // Starts at 0, so an array without a usable length word passes the tests below as an empty
        // list and the whole roster becomes -1.
        std::uint32_t length = 0;
        const std::uint32_t copied = readArrayCounted(*this, squad, capacity, 4, &length);
        // Compared with the smaller of the two, because a list longer than the roster is read
        // completely when the capacity is filled.
        const bool cutShort = copied < std::min(length, capacity);
        if (length < capacity && !cutShort) {
            // The array read has zeroed these slots, and 0 would stand for a member index, so they
            // are set to -1. A stored length of 12 bytes fills from slot 3 on.
            for (std::uint32_t v = length / 4; v < vantor::kRosterSlots; ++v) squad[v] = -1;
        }
        leaveBlock();
    }
    if (findBlock("m_battleMember")) {
        std::int32_t* line = state.words.formation;
        constexpr std::uint32_t capacity = sizeof state.words.formation;
        // Starts at the capacity, unlike the roster's length: without a usable length word 0 bytes
        // copied is less than the capacity, and the formation stays as it was.
        std::uint32_t length = capacity;
        const std::uint32_t copied = readArrayCounted(*this, line, capacity, 4, &length);
        if (copied >= std::min(length, capacity)) {
            for (std::int32_t v = 0; v < vantor::kFormationSlots; ++v) {
                // Values outside 0 to kPartyMembers - 1 become -1, so code that indexes the
                // members needs to look out for -1 only.
                if (line[v] < 0 || line[v] >= vantor::kPartyMembers) line[v] = -1;
            }
        }
        leaveBlock();
    }
    return true;
}

// ---- "grow" ----

void UserDataGrow::write() {
    const vantor::GrowthWords& grow = userDataPartyValues().grow;
    writeNamedArray("grow_lv_data", grow.entryLevel, sizeof grow.entryLevel, 1);
    writeNamedArray("grow_new_flag", grow.entryMark, sizeof grow.entryMark, 1);
    // Used and earned points alternate, one pair of two 16-bit values for each member, in the
    // layout that read takes apart.
    std::int16_t pairs[vantor::kPartyMembers * 2];
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) {
        pairs[2 * i] = grow.usedPoints[i];
        pairs[2 * i + 1] = grow.earnedPoints[i];
    }
    writeNamedArray("party_grow_data", pairs, sizeof pairs, 2);
    writeNamedArray("party_grow_exp", grow.accumulator, sizeof grow.accumulator, 2);
}

bool UserDataGrow::read() {
    vantor::GrowthWords& grow = userDataPartyValues().grow;
    // What a sub-block does not hold gets the new-game value.
    const auto readBytes = [this](const char* key, void* dest, std::uint32_t capacity,
                                  std::uint32_t elementSize) -> std::uint32_t {
        // Answering 0 makes a missing sub-block look like an empty one, so the callers' default
        // handling covers both.
        if (!findBlock(key)) return 0;
        const std::uint32_t copied = readArrayCounted(*this, dest, capacity, elementSize);
        leaveBlock();
        return copied;
    };
    const std::uint32_t levels =
        readBytes("grow_lv_data", grow.entryLevel, sizeof grow.entryLevel, 1);
    // The byte count serves as an index too, which holds only while the elements are one byte
    // wide. A full read leaves 0 bytes to clear, a missing block clears them all.
    std::memset(grow.entryLevel + levels, 0, sizeof grow.entryLevel - levels);
    const std::uint32_t marks =
        readBytes("grow_new_flag", grow.entryMark, sizeof grow.entryMark, 1);
    std::memset(grow.entryMark + marks, 0, sizeof grow.entryMark - marks);

    std::int16_t pairs[vantor::kPartyMembers * 2] = {};
    // Four bytes make one member's pair, and half a pair does not count: 10 bytes give 2 members,
    // and the third gets the defaults.
    const std::uint32_t members = readBytes("party_grow_data", pairs, sizeof pairs, 2) / 4;
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) {
        const bool read = static_cast<std::uint32_t>(i) < members;
        grow.usedPoints[i] = read ? pairs[2 * i] : std::int16_t{0};
        // A member without a stored pair begins with 10 earned and 0 used points.
        grow.earnedPoints[i] = read ? pairs[2 * i + 1] : std::int16_t{10};
    }
    // Bytes to 16-bit elements, rounded down: 5 bytes count as 2 values, and the loop below zeroes
    // from index 2.
    const std::uint32_t exps =
        readBytes("party_grow_exp", grow.accumulator, sizeof grow.accumulator, 2) / 2;
    for (std::int32_t i = static_cast<std::int32_t>(exps); i < vantor::kPartyMembers; ++i)
        grow.accumulator[i] = 0;
    return true;
}

// ---- "knowledge" ----

namespace {

// Holds pointer and byte size, so arrays of different lengths fit into one table.
struct ItemKindsKnowledgeArray {
    const char* key;
    std::int32_t* values;
    std::uint32_t bytes;
};

// Takes the array by reference so that sizeof gives its full size; a pointer parameter would give
// only the size of the pointer.
template <std::size_t N>
ItemKindsKnowledgeArray itemKindsKnowledge(const char* key, std::int32_t (&values)[N]) {
    return {key, values, static_cast<std::uint32_t>(sizeof values)};
}

}  // namespace

void UserDataKnowledge::write() {
    KnowledgeBlock& k = userDataKnowledge();
    // The keys name the sub-blocks in the save and must stay the same as those in read.
    const ItemKindsKnowledgeArray arrays[] = {
        itemKindsKnowledge("item", k.item),       itemKindsKnowledge("recipe", k.recipe),
        itemKindsKnowledge("book", k.book),       itemKindsKnowledge("fieldMap", k.fieldMap),
        itemKindsKnowledge("monster", k.monster), itemKindsKnowledge("potential", k.potential),
        itemKindsKnowledge("eff", k.eff),
    };
    for (const ItemKindsKnowledgeArray& a : arrays) writeNamedArray(a.key, a.values, a.bytes, 4);
}

bool UserDataKnowledge::read() {
    KnowledgeBlock& k = userDataKnowledge();
    const ItemKindsKnowledgeArray arrays[] = {
        itemKindsKnowledge("item", k.item),       itemKindsKnowledge("recipe", k.recipe),
        itemKindsKnowledge("book", k.book),       itemKindsKnowledge("fieldMap", k.fieldMap),
        itemKindsKnowledge("monster", k.monster), itemKindsKnowledge("potential", k.potential),
        itemKindsKnowledge("eff", k.eff),
    };
    // The byte size passed is the capacity of the destination in memory, not the size stored in
    // the save.
    for (const ItemKindsKnowledgeArray& a : arrays) readNamedArray(a.key, a.values, a.bytes, 4);
    return true;
}

// ---- "library" ----

void UserDataLibrary::write() {
    const std::int32_t version = 1;
    // Read tells the two layouts apart by the presence of this sub-block and does not examine the
    // number in it.
    writeNamedArray("saveVersion", &version, sizeof version, 4);
    beginBlock("clipData");
    for (const LibraryClipRecord& clip : userDataLibrary().clipData) {
        // Each field goes out as its own array because the widths in a record differ. The five of
        // them hold 16 data bytes, each behind a 4-byte length word, and have no names, so read
        // must use the same order.
        writeArray(&clip.byte0, 1, 1);
        writeArray(&clip.byte1, 1, 1);
        writeArray(&clip.value16, 2, 2);
        writeArray(&clip.value32, 4, 4);
        writeArray(&clip.value64, 8, 8);
    }
    endBlock();
}

bool UserDataLibrary::read() {
    LibraryStateBlock& library = userDataLibrary();
    // Decides the layout: field by field when the sub-block is there, whole records at once when
    // it is not.
    if (findBlock("saveVersion")) {
        std::int32_t version = 0;
        readArrayCounted(*this, &version, sizeof version, 4);
        leaveBlock();
        // When it is missing, the clip records keep what they held before the load.
        if (findBlock("clipData")) {
            for (LibraryClipRecord& clip : library.clipData) {
                readArrayCounted(*this, &clip.byte0, 1, 1);
                readArrayCounted(*this, &clip.byte1, 1, 1);
                readArrayCounted(*this, &clip.value16, 2, 2);
                readArrayCounted(*this, &clip.value32, 4, 4);
                readArrayCounted(*this, &clip.value64, 8, 8);
            }
            leaveBlock();
        }
    } else if (findBlock("clipData")) {
        // The older layout: the 30 records as one array of 32-bit elements.
        readArrayCounted(*this, library.clipData, sizeof library.clipData, 4);
        leaveBlock();
    }
    return true;
}

// ---- "mix_lv" ----

void UserDataMixLv::write() {
    const MixStateBlock& mix = userDataMix();
    // Only element 0 of the level and experience arrays is saved and loaded.
    writeNamedRaw("m_lv", &mix.mixLevel[0], 4, 4);
    writeNamedRaw("m_exp", &mix.mixExp[0], 4, 4);
}

bool UserDataMixLv::read() {
    MixStateBlock& mix = userDataMix();
    // A save without the sub-block leaves the present level in place, and the same goes for the
    // experience below.
    itemKindsReadNamedRaw32(*this, "m_lv", mix.mixLevel[0]);
    itemKindsReadNamedRaw32(*this, "m_exp", mix.mixExp[0]);
    return true;
}

// ---- "mix_recipe" ----

void UserDataMixRecipe::write() {
    const MixStateBlock& mix = userDataMix();
    writeNamedArray("mix_tutorial", mix.mixTutorial, sizeof mix.mixTutorial, 1);
    const std::int32_t count = kMixRecipes;
    writeRaw(&count, sizeof count, sizeof count);
    // One array for each recipe, without a key: its place after the count is what identifies the
    // recipe, so the recipe order is part of the save format.
    for (const auto& found : mix.recipeEffectFound) writeArray(found, sizeof found, 1);
}

bool UserDataMixRecipe::read() {
    MixStateBlock& mix = userDataMix();
    // Taken before "mix_tutorial" is opened; afterwards the innermost block would be that one.
    const std::uint32_t end = itemKindsBlockEnd(*this);
    if (findBlock("mix_tutorial")) {
        constexpr std::uint32_t kNoLength = 0xffffffffu;
        std::uint8_t bits[kMixTutorialBits / 8] = {};
        // A marker outside the lengths readArrayCounted accepts, so that "no length" differs from
        // a stored length of 0, which is valid and clears all the bits.
        std::uint32_t length = kNoLength;
        readArrayCounted(*this, bits, sizeof bits, 1, &length);
        // Without a usable length the local copy is still all zero, and copying it would wipe the
        // present bits.
        if (length != kNoLength) std::memcpy(mix.mixTutorial, bits, sizeof bits);
        leaveBlock();
    }
    std::int32_t count = 0;
    // Stays 0 when the block holds no count, so the last loop then clears the marks of all
    // recipes.
    itemKindsReadRaw32(*this, count);
    // Keeps the row index within recipeEffectFound, whatever count is stored.
    const std::int32_t toRead = std::clamp(count, 0, kMixRecipes);
    for (std::int32_t r = 0; r < toRead; ++r) {
        readArrayCounted(*this, mix.recipeEffectFound[r], kRecipeEffectSlots, 1);
    }
    // Surplus recipes are passed over, never past the end of this block.
    for (std::int64_t extra = std::int64_t{count} - kMixRecipes; extra > 0 && position() < end;
         --extra) {
        // These arrays have no block of their own to search for, so the position test in the loop
        // is what stops at the end.
        skipArray();
    }
    for (std::int32_t r = toRead; r < kMixRecipes; ++r) {
        // Recipes the save does not know lose marks left from before the load: a count of 3 clears
        // from row 3 on.
        std::memset(mix.recipeEffectFound[r], 0, kRecipeEffectSlots);
    }
    return true;
}
