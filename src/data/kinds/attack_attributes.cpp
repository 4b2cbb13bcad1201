// The defence-attribute table and the lists and damage factors built from it.
#include "data/kinds/attack_attributes.h"

#include <cstdint>
#include <vector>

namespace vantor {

namespace {

constexpr std::int32_t kAttackAttributeCount = 18;
constexpr std::int32_t kFirstDefence = 18;
constexpr std::int32_t kLastDefence = 53;
constexpr std::int32_t kElementGuard = 18;
constexpr std::int32_t kElementSuperGuard = 19;

// One defence attribute: the attacks it applies to (-1 none; the first is its group), the
// damage multiplier and the bonus.
struct ResistanceRow {
    std::int32_t attacks[4];
    float multiplier;
    std::int32_t bonus;
};

constexpr ResistanceRow kResistanceTable[kLastDefence - kFirstDefence + 1] = {
    {{4, 5, 6, -1}, 0.7f, 0},       // 18 element guard
    {{4, 5, 6, -1}, 0.5f, 0},       // 19 element super guard
    {{0, -1, -1, -1}, 0.7f, 0},     // 20 attack half
    {{0, -1, -1, -1}, 0.5f, 0},     // 21 attack tenth
    {{0, -1, -1, -1}, 1.5f, 100},   // 22 attack double
    {{1, -1, -1, -1}, 0.7f, 0},     // 23 magic half
    {{1, -1, -1, -1}, 0.5f, 0},     // 24 magic tenth
    {{1, -1, -1, -1}, 1.5f, 100},   // 25 magic double
    {{4, -1, -1, -1}, 0.7f, 0},     // 26 fire half
    {{4, -1, -1, -1}, 0.5f, 0},     // 27 fire tenth
    {{4, -1, -1, -1}, 1.5f, 100},   // 28 fire double
    {{5, -1, -1, -1}, 0.7f, 0},     // 29 ice half
    {{5, -1, -1, -1}, 0.5f, 0},     // 30 ice tenth
    {{5, -1, -1, -1}, 1.5f, 100},   // 31 ice double
    {{6, -1, -1, -1}, 0.7f, 0},     // 32 thunder half
    {{6, -1, -1, -1}, 0.5f, 0},     // 33 thunder tenth
    {{6, -1, -1, -1}, 1.5f, 100},   // 34 thunder double
    {{0, -1, -1, -1}, 0.0f, -100},  // 35 attack immune
    {{1, -1, -1, -1}, 0.0f, -100},  // 36 magic immune
    {{4, -1, -1, -1}, 0.7f, 0},     // 37 fire guard
    {{4, -1, -1, -1}, -0.5f, 100},  // 38 fire drain
    {{5, -1, -1, -1}, 0.7f, 0},     // 39 ice guard
    {{5, -1, -1, -1}, -0.5f, 100},  // 40 ice drain
    {{6, -1, -1, -1}, 0.7f, 0},     // 41 thunder guard
    {{6, -1, -1, -1}, -0.5f, 100},  // 42 thunder drain
    {{7, -1, -1, -1}, 1.5f, 100},   // 43..53 the races of slayers 7..17
    {{8, -1, -1, -1}, 1.5f, 100},  {{9, -1, -1, -1}, 1.5f, 100},  {{10, -1, -1, -1}, 1.5f, 100},
    {{11, -1, -1, -1}, 1.5f, 100}, {{12, -1, -1, -1}, 1.5f, 100}, {{13, -1, -1, -1}, 1.5f, 100},
    {{14, -1, -1, -1}, 1.5f, 100}, {{15, -1, -1, -1}, 1.5f, 100}, {{16, -1, -1, -1}, 1.5f, 100},
    {{17, -1, -1, -1}, 1.5f, 100},
};

// The defence attribute's row; null outside 18..53.
const ResistanceRow* resistanceRow(std::int32_t defence) {
    if (defence < kFirstDefence || defence > kLastDefence) return nullptr;
    return &kResistanceTable[defence - kFirstDefence];
}

// The row of the defence when it applies to the attack; else null.
const ResistanceRow* applyingRow(std::int32_t attack, std::int32_t defence) {
    if (!isAttackAttribute(attack)) return nullptr;
    const ResistanceRow* row = resistanceRow(defence);
    if (row == nullptr) return nullptr;
    for (const std::int32_t a : row->attacks) {
        if (a == attack) return row;
    }
    return nullptr;
}

bool listHolds(const std::vector<std::int32_t>& list, std::int32_t id) {
    for (const std::int32_t entry : list) {
        if (entry == id) return true;
    }
    return false;
}

}  // namespace

bool isAttackAttribute(std::int32_t id) { return id >= 0 && id < kAttackAttributeCount; }

bool isResistanceKind(std::int32_t id) { return id >= kAttackAttributeCount; }

void addAttackAttribute(std::int32_t id, std::vector<std::int32_t>& list) {
    if (isAttackAttribute(id)) list.push_back(id);
}

void mergeResistance(std::int32_t id, std::vector<std::int32_t>& list) {
    const ResistanceRow* row = resistanceRow(id);
    // Below 18 is an attack; past the table there is no group to merge by.
    if (row == nullptr) return;
    if (id == kElementGuard || id == kElementSuperGuard) {
        if (listHolds(list, kElementSuperGuard)) return;
        for (std::int32_t& entry : list) {
            if (entry == kElementGuard) {
                entry = id;
                return;
            }
        }
        list.push_back(id);
        return;
    }
    for (std::int32_t& entry : list) {
        const ResistanceRow* held = resistanceRow(entry);
        if (held == nullptr || held->attacks[0] != row->attacks[0]) continue;
        if (held->multiplier > row->multiplier) entry = id;
        return;
    }
    list.push_back(id);
}

float resistanceMultiplier(std::int32_t attack, std::int32_t defence) {
    const ResistanceRow* row = applyingRow(attack, defence);
    return row != nullptr ? row->multiplier : 1.0f;
}

std::int32_t resistanceBonus(std::int32_t attack, std::int32_t defence) {
    const ResistanceRow* row = applyingRow(attack, defence);
    return row != nullptr ? row->bonus : 0;
}

float strongestResistanceMultiplier(std::int32_t attack, const std::vector<std::int32_t>& list) {
    float m = 1.0f;
    for (const std::int32_t defence : list) {
        const ResistanceRow* row = applyingRow(attack, defence);
        if (row == nullptr || row->multiplier == 1.0f) continue;
        const float d = row->multiplier;
        if (d > 1.0f) {
            if (d > m) m = d;
        } else if (m <= 1.0f && d < m) {
            m = d;
        }
    }
    return m;
}

std::int32_t strongestResistanceBonus(std::int32_t attack, const std::vector<std::int32_t>& list) {
    std::int32_t b = 0;
    for (const std::int32_t defence : list) {
        const ResistanceRow* row = applyingRow(attack, defence);
        if (row == nullptr || row->bonus == 0) continue;
        const std::int32_t v = row->bonus;
        if (v > 0) {
            if (v > b) b = v;
        } else if (b <= 0 && v < b) {
            b = v;
        }
    }
    return b;
}

}  // namespace vantor
