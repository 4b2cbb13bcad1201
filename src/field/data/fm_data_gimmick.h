// The field table of the gimmick kinds and their marker settings (placeholder until its rows land).
#pragma once

#include "app/memory/singleton.h"
#include "field/data/fm_idata.h"

class FMDataGimmick : public FMIData, public vantor::VNSingleton<FMDataGimmick> {
public:
    FMDataGimmick() : VNSingleton(this) {}
    ~FMDataGimmick() override = default;
    void load() override;
};
