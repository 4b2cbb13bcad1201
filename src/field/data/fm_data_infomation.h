// The field-map information table: one record per field map with its name, which the save
// summary shows as the place. Provisional: the records hold only the name and start empty (no
// map is known); the field tables that fill them come later, and tests set records. Game thread
// only.
#pragma once

#include <cstdint>
#include <string>

constexpr std::int32_t kFieldMapCount = 336;

struct FMDataInfomationRecord {
    std::string name;
};

class FMDataInfomation {
public:
    // The record of map 0..335, null outside or while the map has no record.
    static const FMDataInfomationRecord* getRecord(std::int32_t mapIndex);
    // Stores a record for map 0..335 (tests); other indices are ignored.
    static void setRecord(std::int32_t mapIndex, const FMDataInfomationRecord& record);
    // Forgets every record.
    static void clearRecords();
};
