// The provisional costume tables: the first costume and both first accessories are owned from
// the start, the other two costumes are earned; character 0 has the one costume slot.
#include "dollmake/costume/costume_tables.h"

#include <cstddef>

namespace {

const CostumeRecord kCostumes[kCostumeRecordCount] = {{0}, {1}, {1}};
const CostumeRecord kHeadAccessories[kHeadAccessoryRecordCount] = {{0}};
const CostumeRecord kFaceAccessories[kFaceAccessoryRecordCount] = {{0}};
const CharaCostumeRecord kCharaCostumes[kCharaCostumeRecordCount] = {{0, 0, 0, 0}};

template <class T, std::size_t N>
const T* costumeTableRow(const T (&rows)[N], std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? &rows[index] : nullptr;
}

}  // namespace

const CostumeRecord* getCostumeRecord(std::int32_t index) {
    return costumeTableRow(kCostumes, index);
}

const CostumeRecord* getHeadAccessoryRecord(std::int32_t index) {
    return costumeTableRow(kHeadAccessories, index);
}

const CostumeRecord* getFaceAccessoryRecord(std::int32_t index) {
    return costumeTableRow(kFaceAccessories, index);
}

const CharaCostumeRecord* getCharaCostumeRecord(std::int32_t index) {
    return costumeTableRow(kCharaCostumes, index);
}

std::int32_t costumeSlotOf(std::int32_t character) {
    for (std::int32_t slot = 0; slot < kCharaCostumeRecordCount; ++slot)
        if (kCharaCostumes[slot].character == character) return slot;
    return -1;
}
