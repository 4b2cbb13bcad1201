// The field-map information table.
#include "field/data/fm_data_infomation.h"

#include <optional>
#include <vector>

namespace {
std::vector<std::optional<FMDataInfomationRecord>>& fmInfoRecords() {
    static std::vector<std::optional<FMDataInfomationRecord>> records(kFieldMapCount);
    return records;
}
}  // namespace

const FMDataInfomationRecord* FMDataInfomation::getRecord(std::int32_t mapIndex) {
    if (mapIndex < 0 || mapIndex >= kFieldMapCount) return nullptr;
    const auto& record = fmInfoRecords()[static_cast<std::size_t>(mapIndex)];
    return record ? &*record : nullptr;
}

void FMDataInfomation::setRecord(std::int32_t mapIndex, const FMDataInfomationRecord& record) {
    if (mapIndex < 0 || mapIndex >= kFieldMapCount) return;
    fmInfoRecords()[static_cast<std::size_t>(mapIndex)] = record;
}

void FMDataInfomation::clearRecords() {
    for (auto& record : fmInfoRecords()) record.reset();
}
