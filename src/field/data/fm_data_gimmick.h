// The gimmick kind table: the 69 gimmick kinds (what using one runs, its default size, visual,
// trigger, hint icons and whether it blocks) and the five marker effect settings that gimmick
// visuals play. Filled in code by load() on the game thread at start-up; read-only afterwards.
#pragma once

#include <cstdint>

#include "app/memory/singleton.h"
#include "field/data/fm_idata.h"

constexpr std::int32_t kGimmickKindCount = 69;
constexpr std::int32_t kGimmickEffectSettingsCount = 5;

// One gimmick kind. Sizes and distances in metres.
struct FMDataGimmickKind {
    const char* name;          // FIELDMAP_GIMMICK_TYPE_ + suffix
    std::int32_t actionType;   // 0: no action
    float defaultSize[3];      // used where a placement gives a negative size
    std::int32_t visualKind;   // -1 none, 2 map effect, 3 HUD icon, 4 object character
    std::int32_t visualId;     // effect settings index, HUD icon id or object character id
    std::int32_t triggerKind;  // -1 never (inactive); 0 by button; 2, 3 by contact
    std::int32_t icon;         // hint icon, -1 none
    std::int32_t altIcon;      // icon of the hint's second button, -1 none
    std::int32_t solid;        // 1: blocks characters
    float iconDistance;        // negative: the HUD icon always shows
};

// One marker effect of a gimmick visual.
struct FMDataGimmickEffectSettings {
    std::int32_t reserved;
    std::int32_t effectNumber;
    float offset[3];  // metres, added to the gimmick's position
    float scaleWeights[3];
    float rate;  // -1 keeps the effect's own
    std::int32_t startValue;
    float colour[4];  // r, g, b, a
    std::int32_t passOnWord;
    std::int32_t groupFlag;
};

class FMDataGimmick : public FMIData, public vantor::VNSingleton<FMDataGimmick> {
public:
    FMDataGimmick() : VNSingleton(this) {}
    ~FMDataGimmick() override = default;

    // Copies the compiled-in kinds and effect settings; loading twice gives the same content.
    void load() override;

    // The record of kind 0..68; null for any other index.
    const FMDataGimmickKind* getKind(std::int32_t index) const;
    // The effect settings 0..4; null for any other index.
    const FMDataGimmickEffectSettings* getEffectSettings(std::int32_t index) const;
    // A kind row to rewrite (tests); null outside 0..68.
    FMDataGimmickKind* kindForTest(std::int32_t index);

private:
    FMDataGimmickKind m_kinds[kGimmickKindCount] = {};
    FMDataGimmickEffectSettings m_effectSettings[kGimmickEffectSettingsCount] = {};
};
