// The system data and options kinds: the "system_data" and "option" blocks of the system file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "save/image/system_data.h"
#include "save/image/user_data_kinds.h"
#include "save/options/system_options.h"
#include "sound/calls/sound_calls.h"

namespace {

// A named array of n bytes of 32-bit or 16-bit values or single bytes.
template <class T, std::size_t N>
constexpr std::uint32_t sysKindBytes(const T (&)[N]) {
    // The size comes from the array type itself, so it follows the record's declaration: 1315
    // events of 4 bytes give 5260. A pointer would not compile here.
    return static_cast<std::uint32_t>(sizeof(T) * N);
}

template <class T, std::size_t N>
void sysKindWrite(SaveImageCursor& cursor, const char* key, const T (&values)[N]) {
    // The element size goes along with the byte count because multi-byte values are stored
    // big-endian, so the cursor has to know how wide each one is.
    cursor.writeNamedArray(key, values, sysKindBytes(values), sizeof(T));
}

template <class T, std::size_t N>
void sysKindRead(SaveImageCursor& cursor, const char* key, T (&values)[N]) {
    // A missing block leaves the array unchanged, while a stored array shorter than the record's
    // is filled up with zeros.
    cursor.readNamedArray(key, values, sysKindBytes(values), sizeof(T));
}

// The mask of the used bits of byte i of a set of 'bits' bits.
std::uint8_t sysKindBitMask(std::size_t i, std::int32_t bits) {
    // For 11 bits, byte 0 has 11 used bits and gets 0xFF, byte 1 has 3 and gets 0x07. A byte
    // wholly past the set gives 0 or less and is masked out, which also keeps the shift count from
    // going negative.
    const std::int32_t used = bits - static_cast<std::int32_t>(i) * 8;
    return static_cast<std::uint8_t>(used >= 8 ? 0xFFu : used <= 0 ? 0u : (1u << used) - 1u);
}

// A bit set is written with the bits past its size as 0.
template <std::size_t N>
void sysKindWriteBits(SaveImageCursor& cursor, const char* key, const std::uint8_t (&set)[N],
                      std::int32_t bits) {
    // The masking works on a copy, so saving does not alter the live record.
    std::uint8_t stored[N];
    for (std::size_t i = 0; i < N; ++i)
        stored[i] = static_cast<std::uint8_t>(set[i] & sysKindBitMask(i, bits));
    cursor.writeNamedArray(key, stored, static_cast<std::uint32_t>(N), 1);
}

// A bit set: when its block exists the set is replaced by the stored bits below 'bits'.
template <std::size_t N>
void sysKindReadBits(SaveImageCursor& cursor, const char* key, std::uint8_t (&set)[N],
                     std::int32_t bits) {
    // Zeroed first, so a stored set shorter than N bytes clears the rest of the set.
    std::uint8_t stored[N] = {};
    // A missing block returns before anything is touched and the set keeps its bits. No block was
    // entered, so there is none to leave.
    if (!cursor.findBlock(key)) return;
    cursor.readArray(stored, static_cast<std::uint32_t>(N), 1);
    cursor.leaveBlock();
    // An assignment, not an OR: reading can clear bits that were set before, unlike the merge of a
    // playthrough.
    for (std::size_t i = 0; i < N; ++i)
        set[i] = static_cast<std::uint8_t>(stored[i] & sysKindBitMask(i, bits));
}

// The end of the innermost open block: skipping stops there whatever a count says.
std::uint32_t sysKindBlockEnd(const SaveImageCursor& cursor) {
    // The start of the innermost block plus its size. At least one block must be open, since
    // back() on an empty list is undefined.
    return cursor.openBlocks().back() + cursor.blockSize();
}

// Expects the "m_recipeData" block to be open and leaves closing it to the caller. Rows the image
// does not supply end up as zeros.
void sysKindReadRecipeEffects(SaveImageCursor& cursor, SystemDataRecord& d) {
    std::int32_t count = 0;
    cursor.readRaw(&count, 4, 4);
    // The stored count is read as signed and then limited: 5 stays 5, 740 becomes 738, and
    // 0xFFFFFFFF reads as -1 and becomes 0.
    const auto records = static_cast<std::uint32_t>(std::clamp(count, 0, kSystemRecipeCount));
    // Runs over all 738 rows, not just the stored ones, so that rows past the stored count are
    // cleared too.
    for (std::uint32_t r = 0; r < kSystemRecipeCount; ++r) {
        // Cleared before the read, so a row whose array is no longer in the block stays zero
        // instead of keeping old values.
        std::memset(d.recipeEffectFound[r], 0, kSystemRecipeEffectSlots);
        if (r < records) cursor.readArray(d.recipeEffectFound[r], kSystemRecipeEffectSlots, 1);
    }
    const std::uint32_t end = sysKindBlockEnd(cursor);
    // With a count of 740 this skips two arrays. With a count of 0x7FFFFFFF the position check
    // ends the loop at the block's end rather than after about two billion rounds.
    for (std::int32_t extra = kSystemRecipeCount; extra < count && cursor.position() < end; ++extra)
        cursor.skipArray();
}

}  // namespace

// Makes sure the defaults are in place before anything is read or written. Later constructions
// leave the record alone, so a kind can be built at any time without losing data.
SystemData::SystemData() { ensureSystemDataDefaults(); }

// The keys, element widths and nesting here must match read(); changing any of them changes the
// block's layout and its size.
void SystemData::write() {
    const SystemDataRecord& d = systemDataRecord();
    sysKindWriteBits(*this, "ipu", d.ipu, kSystemIpuBits);
    sysKindWriteBits(*this, "bgm", d.bgm, kSystemBgmBits);
    sysKindWriteBits(*this, "movie", d.movie, kSystemMovieBits);
    sysKindWriteBits(*this, "buc", d.buc, kSystemBucBits);
    sysKindWrite(*this, "eventData", d.eventData);
    sysKindWrite(*this, "eventFlag", d.eventFlag);
    sysKindWrite(*this, "item", d.item);
    sysKindWrite(*this, "recipe", d.recipe);
    sysKindWrite(*this, "book", d.book);
    sysKindWrite(*this, "monster", d.monster);
    sysKindWrite(*this, "fieldMap", d.fieldMap);
    sysKindWrite(*this, "potential", d.potential);
    sysKindWrite(*this, "eff", d.eff);

    // The four idea arrays sit one level deeper, so each beginBlock needs its endBlock before the
    // next top-level item is written.
    beginBlock("recipeIdea");
    sysKindWrite(*this, "GroupState", d.ideaGroupState);
    sysKindWrite(*this, "RecipeState", d.ideaRecipeState);
    sysKindWrite(*this, "BonusState", d.ideaBonusState);
    sysKindWrite(*this, "BonusParam", d.ideaBonusParam);
    endBlock();

    sysKindWrite(*this, "party", d.party);

    // The two flag bytes are gathered into one array because they are stored raw, without a key or
    // a length of their own.
    const std::uint8_t flag[2] = {d.clearDataSaved, d.flagReserved};
    beginBlock("FLAG");
    writeRaw(flag, 2, 1);
    // Opened while "FLAG" is still open, which makes it a child that follows the two raw bytes.
    // The two endBlock calls close the inner block first.
    beginBlock("CLEAR");
    writeRaw(d.clearReserved, 2, 1);
    endBlock();
    endBlock();

    beginBlock("m_recipeData");
    const std::uint32_t count = kSystemRecipeCount;
    writeRaw(&count, 4, 4);
    // Each row carries its own 4-byte length, so a recipe takes 4 + 10 = 14 bytes.
    for (const auto& record : d.recipeEffectFound) writeArray(record, kSystemRecipeEffectSlots, 1);
    endBlock();

    sysKindWrite(*this, "costumeFlag", d.costumeFlag);
    sysKindWrite(*this, "accHeadFlag", d.accHeadFlag);
    sysKindWrite(*this, "accFaceFlag", d.accFaceFlag);
    writeNamedArray("newCostumeFlag", &d.newCostumeFlag, 1, 1);
    sysKindWrite(*this, "currentCostume", d.currentCostume);
    sysKindWrite(*this, "currentAccHead", d.currentAccHead);
    sysKindWrite(*this, "currentAccFace", d.currentAccFace);
    writeNamedArray("openCostume", &d.openCostume, 1, 1);
}

// Reads straight into the live record, item by item. An item missing from the image keeps its
// present value, so the defaults or earlier values show through.
bool SystemData::read() {
    SystemDataRecord& d = systemDataRecord();
    sysKindReadBits(*this, "ipu", d.ipu, kSystemIpuBits);
    sysKindReadBits(*this, "bgm", d.bgm, kSystemBgmBits);
    sysKindReadBits(*this, "movie", d.movie, kSystemMovieBits);
    sysKindReadBits(*this, "buc", d.buc, kSystemBucBits);
    sysKindRead(*this, "eventData", d.eventData);
    sysKindRead(*this, "eventFlag", d.eventFlag);
    sysKindRead(*this, "item", d.item);
    sysKindRead(*this, "recipe", d.recipe);
    sysKindRead(*this, "book", d.book);
    sysKindRead(*this, "monster", d.monster);
    sysKindRead(*this, "fieldMap", d.fieldMap);
    sysKindRead(*this, "potential", d.potential);
    sysKindRead(*this, "eff", d.eff);

    if (findBlock("recipeIdea")) {
        sysKindRead(*this, "GroupState", d.ideaGroupState);
        sysKindRead(*this, "RecipeState", d.ideaRecipeState);
        sysKindRead(*this, "BonusState", d.ideaBonusState);
        sysKindRead(*this, "BonusParam", d.ideaBonusParam);
        leaveBlock();
    }

    sysKindRead(*this, "party", d.party);

    if (findBlock("FLAG")) {
        // Filled with the present values first, so they are simply put back if the raw read copies
        // nothing.
        std::uint8_t flag[2] = {d.clearDataSaved, d.flagReserved};
        readRaw(flag, 2, 1);
        d.clearDataSaved = flag[0];
        d.flagReserved = flag[1];
        // Looked up while "FLAG" is open, and left before it; leaving in another order would close
        // the wrong block.
        if (findBlock("CLEAR")) {
            readRaw(d.clearReserved, 2, 1);
            leaveBlock();
        }
        leaveBlock();
    }

    if (findBlock("m_recipeData")) {
        sysKindReadRecipeEffects(*this, d);
        leaveBlock();
    }

    sysKindRead(*this, "costumeFlag", d.costumeFlag);
    sysKindRead(*this, "accHeadFlag", d.accHeadFlag);
    sysKindRead(*this, "accFaceFlag", d.accFaceFlag);
    readNamedArray("newCostumeFlag", &d.newCostumeFlag, 1, 1);
    sysKindRead(*this, "currentCostume", d.currentCostume);
    sysKindRead(*this, "currentAccHead", d.currentAccHead);
    sysKindRead(*this, "currentAccFace", d.currentAccFace);
    readNamedArray("openCostume", &d.openCostume, 1, 1);
    // Missing items are not an error, so the result is true whatever was found.
    return true;
}

SystemDataOption::SystemDataOption() { ensureSystemOptionDefaults(); }

void SystemDataOption::write() {
    SystemOptionValues& options = systemOptionValues();
    writeNamedArray("saveData", options.values, sizeof(options.values), 2);
    // Writing has a side effect: the voice language in the options is also handed to the sound
    // side.
    setVoiceLanguage(options.values[kOptionVoiceLanguage]);
}

bool SystemDataOption::read() {
    SystemOptionValues& options = systemOptionValues();
    readNamedArray("saveData", options.values, sizeof(options.values), 2);
    // The steps below depend on the values just read, so the read has to come first. They run even
    // when "saveData" is missing and then apply the values already held.
    setSystemOptionsRead(true);
    applyOptionVolumes();
    setVoiceLanguage(options.values[kOptionVoiceLanguage]);
    // Any stored value other than 0 becomes 1.
    setSystemOptionSwitch(options.values[kOptionInputEffect] != 0 ? 1 : 0);
    return true;
}
