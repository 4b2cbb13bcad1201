// The field-map information table: its fixed rows and lookups.
#include "field/data/fm_data_infomation.h"

#include <algorithm>
#include <cstring>

#include "data/tables/tag_tables.h"

namespace fm_data_infomation {

// A row's position is its area kind, so Plains is 1 and Tarnholm 19. Inserting or removing a row
// in the middle would rename every later area.
constexpr FMAreaRow kAreaRows[kFieldAreaCount] = {
    {"DUMMY"},
    {"Plains"},
    {"Cave"},
    {"Waterside"},
    {"Mountain"},
    {"Shallow Forest"},
    {"Deep Forest"},
    {"Ruins"},
    {"Eternal Forest"},
    {"Forgotten Land"},
    {"Endless Spring"},
    {"Steep Land"},
    {"Windy Fields"},
    {"Scattered Ruins"},
    {"Soul Space"},
    {"Temple"},
    {"Underground Lake"},
    {"Rumored Land"},
    {"Near Town"},
    {"Tarnholm"},
    {"DUMMY"},
    {"DUMMY"},
    {"DUMMY"},
    {"DUMMY"},
    {"DUMMY"},
};

// A map's footstepSet indexes these rows. The sound numbers have gaps, set 2 being 275, so they
// can't be computed from the set.
constexpr FMFootstepRow kFootstepRows[kFieldFootstepCount] = {
    {{272, 272, 272, 272}}, {{273, 273, 273, 273}}, {{275, 275, 275, 275}}, {{276, 276, 276, 276}},
    {{277, 277, 277, 277}}, {{278, 278, 278, 278}}, {{279, 279, 279, 279}}, {{281, 281, 281, 281}},
    {{282, 282, 282, 282}}, {{283, 283, 283, 283}},
};

// The player's workshop offers world-map place 73 once event 0 has run.
constexpr FMShortcutRow kShortcutRows[kFieldShortcutCount] = {{0, 73, 0}};

// Checks the fixed range only and says nothing about whether the tables are filled.
bool isMap(std::int32_t mapIndex) { return mapIndex >= 0 && mapIndex < kFieldMapCount; }

// Clearing first keeps a second load from doubling the rows. The copies are shallow: names and
// lists still point at the compiled-in data.
template <class Row, std::size_t N>
void refill(std::vector<Row>& table, const Row (&rows)[N]) {
    table.clear();
    for (const Row& row : rows) table.push_back(row);
}

}  // namespace fm_data_infomation

// Reserves room only; the tables stay empty, so lookups find nothing until load() runs.
FMDataInfomation::FMDataInfomation() : VNSingleton(this) {
    m_areas.reserve(kFieldAreaCount);
    m_entries.reserve(kFieldMapCount);
    m_infos.reserve(kFieldMapCount);
    m_footsteps.reserve(kFieldFootstepCount);
    m_shortcuts.reserve(kFieldShortcutCount);
}

void FMDataInfomation::load() {
    using namespace fm_data_infomation;
    refill(m_areas, kAreaRows);
    refill(m_entries, fm_data_infomation_rows::kFMMapEntryRows);
    refill(m_infos, fm_data_infomation_rows::kFMMapInfoRows);
    refill(m_footsteps, kFootstepRows);
    refill(m_shortcuts, kShortcutRows);
}

std::int32_t FMDataInfomation::getAreaKind(std::int32_t mapIndex) const {
    const FMMapInfoRow* info = getMapInfo(mapIndex);
    return info != nullptr ? info->areaKind : -1;
}

// The size check matters before load(), when index 0 is a valid map but the table is empty.
const FMMapEntryRow* FMDataInfomation::getMapEntry(std::int32_t mapIndex) const {
    if (!fm_data_infomation::isMap(mapIndex) ||
        static_cast<std::size_t>(mapIndex) >= m_entries.size())
        return nullptr;
    return &m_entries[static_cast<std::size_t>(mapIndex)];
}

const FMMapInfoRow* FMDataInfomation::getMapInfo(std::int32_t mapIndex) const {
    if (!fm_data_infomation::isMap(mapIndex) ||
        static_cast<std::size_t>(mapIndex) >= m_infos.size())
        return nullptr;
    return &m_infos[static_cast<std::size_t>(mapIndex)];
}

// Goes from map to set to row; maps with the same set share one row.
const FMFootstepRow* FMDataInfomation::getFootstepSet(std::int32_t mapIndex) const {
    const FMMapInfoRow* info = getMapInfo(mapIndex);
    if (info == nullptr || info->footstepSet < 0 ||
        static_cast<std::size_t>(info->footstepSet) >= m_footsteps.size())
        return nullptr;
    return &m_footsteps[static_cast<std::size_t>(info->footstepSet)];
}

// The caller's list is not cleared. With maps 5 and 9 in the area and a list of {5}, skipPresent
// gives {5, 9}; without it the result is {5, 5, 9}.
void FMDataInfomation::collectMapsOfArea(std::int32_t areaKind, std::vector<std::int32_t>& list,
                                         bool skipPresent) const {
    for (std::size_t i = 0; i < m_infos.size(); ++i) {
        if (m_infos[i].areaKind != areaKind) continue;
        const auto map = static_cast<std::int32_t>(i);
        if (skipPresent && std::find(list.begin(), list.end(), map) != list.end()) continue;
        list.push_back(map);
    }
}

// Accepts the -1 that getAreaKind() gives for no map and answers null, so the two can be chained.
const FMAreaRow* FMDataInfomation::getArea(std::int32_t areaKind) const {
    if (areaKind < 0 || static_cast<std::size_t>(areaKind) >= m_areas.size()) return nullptr;
    return &m_areas[static_cast<std::size_t>(areaKind)];
}

const char* FMDataInfomation::getMapTagName(std::int32_t mapIndex) {
    if (!fm_data_infomation::isMap(mapIndex)) return nullptr;
    const vantor::TagEnumeration& maps = vantor::tagEnumeration(vantor::TagList::FieldMap);
    for (std::int32_t t = 0; t < maps.tableCount; ++t) {
        const vantor::TagTable& table = maps.tables[t];
        // Each table covers base to base + count - 1. With base 100 and count 20, map 105 is row
        // 5, while 120 moves on to the next table.
        if (mapIndex >= table.base && mapIndex - table.base < table.count)
            return table.rows[mapIndex - table.base];
    }
    return nullptr;
}

bool FMDataInfomation::isFieldMapKind19to21(std::int32_t mapIndex) {
    const FMDataInfomation* table = instance();
    if (table == nullptr) return false;
    const FMMapInfoRow* info = table->getMapInfo(mapIndex);
    // One unsigned comparison tests both ends: kind 20 gives 1, while 18 wraps to 4294967295 and
    // fails.
    return info != nullptr &&
           static_cast<std::uint32_t>(info->areaKind) - static_cast<std::uint32_t>(19) < 3u;
}

bool FMDataInfomation::getDefaultEntryPlacement(std::int32_t mapIndex, std::int32_t placement[3]) {
    const FMDataInfomation* table = instance();
    const FMMapEntryRow* entry = table != nullptr ? table->getMapEntry(mapIndex) : nullptr;
    if (entry == nullptr || placement == nullptr) return false;
    // Copies the bits without converting: 1.0f arrives as the integer 1065353216, so readers must
    // reinterpret the words as floats.
    std::memcpy(placement, entry->entryPosition, sizeof entry->entryPosition);
    return true;
}
