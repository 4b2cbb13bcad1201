// The switchable field objects (a cauldron, a temple door, shop lights, a seal effect) whose
// on/off state follows the story events, the time of day or the saved game, and one record of
// default motion-play values.
//
// load() fills the 14 switch records and the motion defaults from constant data; they never
// change afterwards. The switch states that change in play are the saved ones (the field-map
// effects of the user data). Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/memory/singleton.h"
#include "field/data/fm_idata.h"

struct FieldMotionDefaults {
    std::int32_t map;         // -1: every map
    const char* namePattern;  // stage parts it applies to; null: none
    float startFrame;         // -1: the motion's first frame
    float endFrame;           // -1: the motion's length
    float speed;
    std::uint8_t loop;
    std::uint8_t hold;     // handed on beside the loop flag
    std::uint8_t restart;  // restart the motion at once with these values
    std::uint8_t spare;
};

struct FieldObjectSwitch {
    std::int32_t map;          // -1: every map
    std::uint8_t defaultOn;    // the state in a new game
    std::uint8_t eventDriven;  // 1: from the events and the time of day; 0: the saved state
    std::uint8_t spare[2];
    std::int32_t startEvent;  // on from this event; -1 none
    std::int32_t endEvent;    // off again from this event; -1 none
    std::int32_t timeRule;    // -1 any time; 0 off at night (period 3); 1 on only at night
    const char* namePattern;  // stage parts (or effect markers) whose names contain it
};

class FMDataAnimation : public FMIData, public vantor::VNSingleton<FMDataAnimation> {
public:
    static constexpr std::int32_t kSwitchCount = 14;

    FMDataAnimation() : VNSingleton(this) {}
    ~FMDataAnimation() override = default;
    void load() override;

    // The motion defaults for index 0; null for any other index.
    const FieldMotionDefaults* getMotionDefaults(std::int32_t index) const;
    // Switch record 0..13; null otherwise.
    const FieldObjectSwitch* getSwitch(std::int32_t index) const;

    // When the motion defaults apply to the map (or every map) and name a pattern, appends the
    // pattern under key 0.
    void collectMotionPatterns(std::int32_t map,
                               std::map<std::int32_t, std::vector<std::string>>& out) const;
    // For the map's event-driven switches in index order: out[pattern] = open event window,
    // turned off by the time rule for the current period.
    void evaluateSwitches(std::int32_t map, std::map<std::string, bool>& out) const;
    // For the map's switches in index order: out[pattern] = the saved state.
    void collectSavedSwitches(std::int32_t map, std::map<std::string, bool>& out) const;
    // The same for one switch 0..13 (other indices are ignored).
    void applySavedSwitch(std::int32_t index, std::int32_t map,
                          std::map<std::string, bool>& out) const;

private:
    FieldMotionDefaults m_motionDefaults{};
    FieldObjectSwitch m_switches[kSwitchCount]{};
};
