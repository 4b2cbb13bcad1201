// The effect marker records and the name match.
#include "field/data/fm_data_effect.h"

#include <cstring>

#include "app/modes/core/object_heap.h"

namespace fm_data_effect {

// Gives each effect marker pattern a record and finds the record for a marker's name. The
// constructor allocates the block, load() pairs every pattern with one shared set of start values,
// and findByName() scans the records in array order. A pattern's position here is therefore both
// its record index and its priority.
constexpr const char* kPatterns[FMDataEffect::kRecordCount] = {
    "_xEffect",    "xxTorchLxx",   "xxTorchRxx",   "xxCANDLExx",  "xxFIREPLACExx",
    "xxELExx",     "xxVolBangAxx", "xxVolBangBxx", "xxVolDustxx", "xxBP7LEAFxx",
    "xxBP9STxx",   "xxBP09WPxx",   "xxBP09WPBxx",  "xxTO07VOLxx", "xxKAMAAxx",
    "xxKAMABxx",   "xxSNOWxx",     "xxLAINGxx",    "xxLAINGGxx",  "xxEFF_POINT_001xx",
    "xxl21_objxx", "xx05yukaxx",
};

}  // namespace fm_data_effect

FMDataEffect::FMDataEffect() : VNSingleton(this), m_block(vantor::newObject<Block>()) {}

FMDataEffect::~FMDataEffect() { vantor::deleteObject(m_block); }

void FMDataEffect::load() {
    if (m_block == nullptr) return;
    for (std::int32_t n = 0; n < kRecordCount; ++n)
        m_block->records[n] = FieldEffectRecord{
            fm_data_effect::kPatterns[n], -1.0f, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f}, -1, 1, -1, -1};
}

const FieldEffectRecord* FMDataEffect::findByName(const char* name) const {
    if (m_block == nullptr || name == nullptr) return nullptr;
    // A later pattern wins only if no earlier one occurs in the name: xxLAINGGxx skips record 17,
    // since its second G breaks xxLAINGxx.
    for (const FieldEffectRecord& record : m_block->records)
        if (record.namePattern != nullptr && std::strstr(name, record.namePattern) != nullptr)
            return &record;
    return nullptr;
}
