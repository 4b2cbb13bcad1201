// The field table of the gathering points and what they yield (placeholder until its rows land).
#pragma once

#include "app/memory/singleton.h"
#include "field/data/fm_idata.h"

class FMDataCollect : public FMIData, public vantor::VNSingleton<FMDataCollect> {
public:
    FMDataCollect() : VNSingleton(this) {}
    ~FMDataCollect() override = default;
    void load() override;
};
