// The switch records, the motion defaults and their lookups.
#include "field/data/fm_data_animation.h"

#include "save/state/event_state.h"
#include "save/state/field_effects.h"
#include "save/state/game_clock.h"

namespace fm_data_animation {

// Copies constant records into the table on load and turns the records of a field map into on/off
// states keyed by name pattern. One path works the state out from the event window and the time of
// day, the other reads it from the saved game by record index. Both write into the caller's map,
// replacing an entry of the same pattern and leaving the rest.
constexpr FieldMotionDefaults kMotionDefaults = {-1, nullptr, -1.0f, -1.0f, 1.0f, 1, 0, 0, 0};

// A record's position is also the index of its saved state, so moving a record would tie it to the
// state of another object.
constexpr FieldObjectSwitch kSwitches[FMDataAnimation::kSwitchCount] = {
    {0, 1, 0, {0, 0}, -1, -1, -1, "xDS_KAMA_A_xx"},
    {0, 0, 0, {0, 0}, -1, -1, -1, "xDS_KAMA_B_xx"},
    {0, 0, 0, {0, 0}, -1, -1, -1, "xDS_KAMA_C_xx"},
    {0, 1, 0, {0, 0}, -1, -1, -1, "xxEFF_KAMAxx"},
    {88, 0, 1, {0, 0}, 366, -1, -1, "xxTEMPLE_OFFxx"},
    {88, 1, 1, {0, 0}, -1, 366, -1, "xxTEMPLE_ONxx"},
    {8, 1, 1, {0, 0}, -1, 450, -1, "xDS_SHOP_OFFxx"},
    {8, 0, 1, {0, 0}, 450, -1, -1, "xDS_SHOP_ONxx"},
    {8, 0, 1, {0, 0}, 450, -1, 0, "xSHOP_ONxx"},
    {8, 0, 1, {0, 0}, 450, -1, 1, "xSHOP_OFFxx"},
    {8, 1, 1, {0, 0}, -1, 406, -1, "xDS_SHOP2_OFFxx"},
    {8, 0, 1, {0, 0}, 406, -1, 0, "xSHOP2_ONxx"},
    {8, 0, 1, {0, 0}, 406, -1, 1, "xSHOP2_OFFxx"},
    {89, 0, 1, {0, 0}, 913, 914, -1, "xxL08_SEALE04_EFFxx"},
};

constexpr std::int32_t kNightPeriod = 3;

bool appliesTo(std::int32_t recordMap, std::int32_t map) {
    return recordMap == map || recordMap == -1;
}

}  // namespace fm_data_animation

void FMDataAnimation::load() {
    m_motionDefaults = fm_data_animation::kMotionDefaults;
    for (std::int32_t n = 0; n < kSwitchCount; ++n) m_switches[n] = fm_data_animation::kSwitches[n];
}

const FieldMotionDefaults* FMDataAnimation::getMotionDefaults(std::int32_t index) const {
    return index == 0 ? &m_motionDefaults : nullptr;
}

const FieldObjectSwitch* FMDataAnimation::getSwitch(std::int32_t index) const {
    return index >= 0 && index < kSwitchCount ? &m_switches[index] : nullptr;
}

void FMDataAnimation::collectMotionPatterns(
    std::int32_t map, std::map<std::int32_t, std::vector<std::string>>& out) const {
    if (fm_data_animation::appliesTo(m_motionDefaults.map, map) &&
        m_motionDefaults.namePattern != nullptr)
        out[0].emplace_back(m_motionDefaults.namePattern);
}

void FMDataAnimation::evaluateSwitches(std::int32_t map, std::map<std::string, bool>& out) const {
    for (const FieldObjectSwitch& record : m_switches) {
        if (!fm_data_animation::appliesTo(record.map, map) || record.eventDriven == 0) continue;
        bool state = isEventWindowOpen(record.startEvent, record.endEvent, false);
        const std::int32_t period = getTimeZone();
        // The time rule can turn an open window off but never a closed one on. After event 450 in
        // period 3, xSHOP_ONxx (rule 0) turns false while xSHOP_OFFxx (rule 1) stays true.
        if (period == fm_data_animation::kNightPeriod && record.timeRule == 0) state = false;
        if (period != fm_data_animation::kNightPeriod && record.timeRule == 1) state = false;
        if (record.namePattern != nullptr) out[record.namePattern] = state;
    }
}

void FMDataAnimation::collectSavedSwitches(std::int32_t map,
                                           std::map<std::string, bool>& out) const {
    // Event-driven records are not left out here, so a map such as 8 yields the saved states of
    // its seven switches.
    for (std::int32_t n = 0; n < kSwitchCount; ++n) applySavedSwitch(n, map, out);
}

void FMDataAnimation::applySavedSwitch(std::int32_t index, std::int32_t map,
                                       std::map<std::string, bool>& out) const {
    const FieldObjectSwitch* record = getSwitch(index);
    if (record == nullptr || !fm_data_animation::appliesTo(record->map, map) ||
        record->namePattern == nullptr)
        return;
    out[record->namePattern] = getFieldObjectSwitchState(index);
}
