// The name patterns of the effect markers placed in field stages, each with the values its
// effect starts with. The record block is made by the constructor (default heap, object tag)
// and filled by load(); the first record whose pattern occurs in a marker's name is the
// marker's. Read-only after load; game thread only.
#pragma once

#include <cstdint>

#include "app/memory/singleton.h"
#include "field/data/fm_idata.h"

struct FieldEffectRecord {
    const char* namePattern;
    float emitLimit;  // seconds of emission; negative: no limit
    float preroll;    // seconds the effect is advanced at its start when not 0
    float channels[4];
    std::int32_t spare;
    std::int32_t groupFlag;  // not 0: the effect starts with mode value 0, else 1
    std::int32_t startEvent;
    std::int32_t endEvent;
};

class FMDataEffect : public FMIData, public vantor::VNSingleton<FMDataEffect> {
public:
    static constexpr std::int32_t kRecordCount = 22;

    FMDataEffect();
    ~FMDataEffect() override;
    void load() override;

    // The first record, in record order, whose pattern occurs in name (case-sensitive); null
    // when none does or name is null.
    const FieldEffectRecord* findByName(const char* name) const;

private:
    struct Block {
        FieldEffectRecord records[kRecordCount];
    };
    Block* m_block = nullptr;
};
