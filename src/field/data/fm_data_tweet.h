// The field table of the remark situations and remark lines (placeholder until its rows land).
#pragma once

#include "app/memory/singleton.h"
#include "field/data/fm_idata.h"

class FMDataTweet : public FMIData, public vantor::VNSingleton<FMDataTweet> {
public:
    FMDataTweet() : VNSingleton(this) {}
    ~FMDataTweet() override = default;
    void load() override;
};
