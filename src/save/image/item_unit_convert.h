// Item units (56-byte ItemInstance records) in a save image: the per-unit byte-order conversion,
// the "version" sub-block that decides the element width of a kind's unit arrays, and the
// writing and reading of unit arrays.
//
// Saves of layout 2 store every field of a unit big-endian by its own width and write the array
// with width 1. Layout 1 saves (no "version") wrote the whole array with width 2, so the quality
// float's two 16-bit halves came out exchanged. Converting a unit is its own inverse. Game
// thread only.
#pragma once

#include <cstdint>

#include "data/items/item_instance.h"

class SaveImageCursor;

// The layout written by this program.
constexpr std::int16_t kItemUnitLayoutVersion = 2;

// Width 1: every field of the unit byte-reversed by its width (to or from big-endian); width 2:
// the quality's two halves exchanged; any other width: nothing.
void convertItemUnit(vantor::ItemInstance& unit, std::uint32_t width);
// The same for 'count' units.
void convertItemUnits(vantor::ItemInstance* units, std::uint32_t count, std::uint32_t width);
// The width a unit array was stored with: 2 for a layout version below 2, else 1.
std::uint32_t itemUnitWidthForVersion(std::int32_t version);

// Appends a "version" sub-block with the raw 16-bit value 2.
void writeItemUnitVersion(SaveImageCursor& cursor);
// Reads the "version" sub-block (1 when absent) and answers the width of the kind's unit arrays.
std::uint32_t readItemUnitWidth(SaveImageCursor& cursor);

// Appends 'count' units as one array of width 1 (each unit converted for the copy; the records
// themselves are left as they are).
void writeItemUnits(SaveImageCursor& cursor, const vantor::ItemInstance* units,
                    std::uint32_t count);
// The same inside a sub-block named 'key'.
void writeNamedItemUnits(SaveImageCursor& cursor, const char* key,
                         const vantor::ItemInstance* units, std::uint32_t count);

// Reads one array (length and data, at the cursor) into 'count' units with the width: the units
// read whole are converted, every further unit is cleared. Answers the number of units read.
std::uint32_t readItemUnits(SaveImageCursor& cursor, vantor::ItemInstance* units,
                            std::uint32_t count, std::uint32_t width);
// The same from the sub-block 'key'; when it is missing every unit is cleared and 0 answered.
std::uint32_t readNamedItemUnits(SaveImageCursor& cursor, const char* key,
                                 vantor::ItemInstance* units, std::uint32_t count,
                                 std::uint32_t width);

// Reads one array at the cursor by the common rule (the excess skipped, the bytes from the
// stored length to the capacity zeroed) and answers the number of bytes copied into dest: 0 for
// a missing length word or a length of 0x100000 or more (dest untouched), less than the stored
// length when the enclosing block ended first.
std::uint32_t readArrayCounted(SaveImageCursor& cursor, void* dest, std::uint32_t capacity,
                               std::uint32_t elementSize, std::uint32_t* lengthOut = nullptr);
