// The field-map information table: its records and the compiled-in rows.
#include "field/data/fm_data_infomation.h"

#include <cstring>
#include <optional>
#include <vector>

namespace {

// Empty until a record is set; clearRecords gives the storage back, so the records never
// outlive the heap they were taken from.
std::vector<std::optional<FMDataInfomationRecord>>& fmInfoRecords() {
    static std::vector<std::optional<FMDataInfomationRecord>> records;
    return records;
}

struct FMInfoRow {
    std::int32_t map;
    std::int32_t areaKind;
    const char* name;
    const char* entryName;
    const char* skySets[kFieldMapSkySets];
    float entryPosition[3];
};

// Our own rows, all of the town kind: the workshop (indoors, one dark sky) and three outdoor
// town maps.
constexpr FMInfoRow kFMInfoRows[] = {
    {0,
     kFieldAreaKindTown,
     "Workshop",
     "T01_TOWN_01",
     {"sky_room_dark.vantor.gz", "", "", ""},
     {0.0f, 0.0f, 2.5f}},
    {1,
     kFieldAreaKindTown,
     "Workshop Lane",
     "T01_TOWN_02",
     {"sky_day_clear.vantor.gz", "sky_day_cloudy.vantor.gz", "sky_night.vantor.gz", ""},
     {12.0f, 0.0f, -4.0f}},
    {2,
     kFieldAreaKindTown,
     "Market Row",
     "T01_TOWN_03",
     {"sky_day_clear.vantor.gz", "sky_day_cloudy.vantor.gz", "sky_night.vantor.gz", ""},
     {-8.5f, 0.25f, 16.0f}},
    {3,
     kFieldAreaKindTown,
     "Town Square",
     "T01_TOWN_04",
     {"sky_day_clear.vantor.gz", "sky_day_cloudy.vantor.gz", "sky_night.vantor.gz",
      "sky_far_hills.vantor.gz"},
     {42.5f, 0.06f, 53.4f}},
};

}  // namespace

const FMDataInfomationRecord* FMDataInfomation::getRecord(std::int32_t mapIndex) {
    const auto& records = fmInfoRecords();
    if (mapIndex < 0 || static_cast<std::size_t>(mapIndex) >= records.size()) return nullptr;
    const auto& record = records[static_cast<std::size_t>(mapIndex)];
    return record ? &*record : nullptr;
}

void FMDataInfomation::setRecord(std::int32_t mapIndex, const FMDataInfomationRecord& record) {
    if (mapIndex < 0 || mapIndex >= kFieldMapCount) return;
    auto& records = fmInfoRecords();
    if (records.empty()) records.resize(kFieldMapCount);
    records[static_cast<std::size_t>(mapIndex)] = record;
}

void FMDataInfomation::clearRecords() {
    std::vector<std::optional<FMDataInfomationRecord>>().swap(fmInfoRecords());
}

std::int32_t FMDataInfomation::recordCount() {
    std::int32_t count = 0;
    for (const auto& record : fmInfoRecords())
        if (record) ++count;
    return count;
}

void FMDataInfomation::loadRecords() {
    clearRecords();
    for (const FMInfoRow& row : kFMInfoRows) {
        FMDataInfomationRecord record;
        record.areaKind = row.areaKind;
        record.name = row.name;
        record.entryName = row.entryName;
        for (std::int32_t n = 0; n < kFieldMapSkySets; ++n) record.skySets[n] = row.skySets[n];
        for (int n = 0; n < 3; ++n) record.entryPosition[n] = row.entryPosition[n];
        setRecord(row.map, record);
    }
}

bool FMDataInfomation::getDefaultEntryPlacement(std::int32_t mapIndex, std::int32_t placement[3]) {
    const FMDataInfomationRecord* record = getRecord(mapIndex);
    if (record == nullptr || placement == nullptr) return false;
    std::memcpy(placement, record->entryPosition, sizeof record->entryPosition);
    return true;
}

std::int32_t FMDataInfomation::getAreaKind(std::int32_t mapIndex) {
    const FMDataInfomationRecord* record = getRecord(mapIndex);
    return record != nullptr ? record->areaKind : -1;
}
