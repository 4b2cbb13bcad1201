// The field table of the field log entries (placeholder until its rows land).
#pragma once

#include "app/memory/singleton.h"
#include "field/data/fm_idata.h"

class FMDataLog : public FMIData, public vantor::VNSingleton<FMDataLog> {
public:
    FMDataLog() : VNSingleton(this) {}
    ~FMDataLog() override = default;
    void load() override;
};
