// The field table of the field event records (placeholder until its rows land).
#pragma once

#include "app/memory/singleton.h"
#include "field/data/fm_idata.h"

class FMDataEvent : public FMIData, public vantor::VNSingleton<FMDataEvent> {
public:
    FMDataEvent() : VNSingleton(this) {}
    ~FMDataEvent() override = default;
    void load() override;
};
