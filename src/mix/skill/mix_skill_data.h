// The synthesis-skill data as the achievements read it: a skill's type. Provisional: only skill 0
// has data, of type 0; the synthesis tables come later. Game thread only.
#pragma once

#include <cstdint>

struct MixSkillData {
    std::int32_t type = 0;
};

// The data of a synthesis skill; null for any id other than 0.
const MixSkillData* getMixSkillData(std::int32_t skill);
