// The field table of the switchable field objects and the motion defaults (placeholder until its rows land).
#pragma once

#include "app/memory/singleton.h"
#include "field/data/fm_idata.h"

class FMDataAnimation : public FMIData, public vantor::VNSingleton<FMDataAnimation> {
public:
    FMDataAnimation() : VNSingleton(this) {}
    ~FMDataAnimation() override = default;
    void load() override;
};
