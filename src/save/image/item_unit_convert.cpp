// Item units in a save image: conversion, the layout version and the unit arrays.
#include "save/image/item_unit_convert.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "app/memory/byte_buffer.h"
#include "save/image/save_image.h"

namespace {

// Also taken as the stride in memory: writeItemUnits hands over count * kUnitBytes for a
// contiguous array of units.
constexpr std::uint32_t kUnitBytes = static_cast<std::uint32_t>(vantor::ItemInstance::kSavedSize);

// Converts the units that the last append put at [at, at + bytes) of the image.
void unitConvertAppended(SaveImageCursor& cursor, std::uint32_t at, std::uint32_t bytes) {
    ByteBuffer* image = cursor.buffer();
    if (image == nullptr || image->getData() == nullptr) return;
    // Only whole units are converted: 112 bytes give the offsets 0 and 56.
    for (std::uint32_t offset = 0; offset + kUnitBytes <= bytes; offset += kUnitBytes) {
        // Worked on in a local copy, because the place in the image need not be aligned for an
        // ItemInstance.
        vantor::ItemInstance unit;
        std::uint8_t* place = image->getData() + at + offset;
        std::memcpy(static_cast<void*>(&unit), place, kUnitBytes);
        unit.fixSavedByteOrder(1);
        std::memcpy(place, static_cast<const void*>(&unit), kUnitBytes);
    }
}

}  // namespace

void convertItemUnit(vantor::ItemInstance& unit, std::uint32_t width) {
    if (width == 1 || width == 2) unit.fixSavedByteOrder(static_cast<std::int32_t>(width));
}

void convertItemUnits(vantor::ItemInstance* units, std::uint32_t count, std::uint32_t width) {
    if (units == nullptr) return;
    for (std::uint32_t i = 0; i < count; ++i) convertItemUnit(units[i], width);
}

std::uint32_t itemUnitWidthForVersion(std::int32_t version) {
    return version < kItemUnitLayoutVersion ? 2u : 1u;
}

void writeItemUnitVersion(SaveImageCursor& cursor) {
    const std::int16_t version = kItemUnitLayoutVersion;
    cursor.writeNamedRaw("version", &version, sizeof version, sizeof version);
}

std::uint32_t readItemUnitWidth(SaveImageCursor& cursor) {
    // Stays 1, which gives width 2, when the sub-block is missing or its value cannot be read.
    std::int16_t version = 1;
    if (cursor.findBlock("version")) {
        std::int16_t stored = 0;
        if (cursor.readRaw(&stored, sizeof stored, sizeof stored)) version = stored;
        cursor.leaveBlock();
    }
    return itemUnitWidthForVersion(version);
}

void writeItemUnits(SaveImageCursor& cursor, const vantor::ItemInstance* units,
                    std::uint32_t count) {
    const std::uint32_t bytes = count * kUnitBytes;
    // Taken before the append: the array begins with a 4-byte length word, so the units lie at
    // start + 4.
    const std::uint32_t start = cursor.position();
    cursor.writeArray(units, bytes, 1);
    // The conversion is done in the image because the caller's records are const. After an
    // overflow the array may not be there in full, so nothing is touched.
    if (!cursor.overflowed()) unitConvertAppended(cursor, start + 4, bytes);
}

void writeNamedItemUnits(SaveImageCursor& cursor, const char* key,
                         const vantor::ItemInstance* units, std::uint32_t count) {
    cursor.beginBlock(key);
    writeItemUnits(cursor, units, count);
    cursor.endBlock();
}

std::uint32_t readArrayCounted(SaveImageCursor& cursor, void* dest, std::uint32_t capacity,
                               std::uint32_t elementSize, std::uint32_t* lengthOut) {
    // Marks that readArray reported no length; 0 cannot serve, since an empty array is valid.
    constexpr std::uint32_t kNoLength = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t length = kNoLength;
    const std::uint32_t start = cursor.position();
    cursor.readArray(dest, capacity, elementSize, &length);
    if (length == kNoLength) return 0;
    if (lengthOut) *lengthOut = length;
    const std::uint32_t consumed = cursor.position() - start;
    if (consumed <= 4) return 0;
    // The data is copied first and the excess skipped only after a complete copy.
    return std::min({consumed - 4, length, capacity});
}

std::uint32_t readItemUnits(SaveImageCursor& cursor, vantor::ItemInstance* units,
                            std::uint32_t count, std::uint32_t width) {
    const std::uint32_t bytes = readArrayCounted(cursor, units, count * kUnitBytes, width);
    // A unit cut off in the middle does not count: 100 bytes give 1 unit, and the second is
    // cleared although part of it was copied in.
    const std::uint32_t read = bytes / kUnitBytes;
    convertItemUnits(units, read, width);
    for (std::uint32_t i = read; i < count; ++i) units[i].clear();
    return read;
}

std::uint32_t readNamedItemUnits(SaveImageCursor& cursor, const char* key,
                                 vantor::ItemInstance* units, std::uint32_t count,
                                 std::uint32_t width) {
    if (!cursor.findBlock(key)) {
        // Clearing keeps units from before the load from surviving it.
        for (std::uint32_t i = 0; i < count; ++i) units[i].clear();
        return 0;
    }
    const std::uint32_t read = readItemUnits(cursor, units, count, width);
    cursor.leaveBlock();
    return read;
}
