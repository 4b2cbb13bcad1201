// The synthesis-skill data.
#include "mix/skill/mix_skill_data.h"

// Skill 0 gets the address of one static record, so the pointer stays valid between calls and must
// not be freed.
const MixSkillData* getMixSkillData(std::int32_t skill) {
    static const MixSkillData kSkillZero{};
    return skill == 0 ? &kSkillZero : nullptr;
}
