// The field table of the effect marker name patterns (placeholder until its rows land).
#pragma once

#include "app/memory/singleton.h"
#include "field/data/fm_idata.h"

class FMDataEffect : public FMIData, public vantor::VNSingleton<FMDataEffect> {
public:
    FMDataEffect() : VNSingleton(this) {}
    ~FMDataEffect() override = default;
    void load() override;
};
