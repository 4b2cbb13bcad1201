// Our content for the built-in skill tables: the 725 skill rows, 36 field effects, the
// follow-up rows (ended by the end row) and the 388 common script names, built on first use
// and immutable until released. Private to the skill data module.
#pragma once

#include "data/tables/skill_data.h"

namespace vantor {

constexpr std::int32_t kSkillFollowUpRows = 54;

struct SkillContentView {
    const SkillRecord* skills;              // kSkills rows
    const FieldEffectRecord* fieldEffects;  // kFieldEffects rows
    const SkillFollowUp* followUps;         // kSkillFollowUpRows rows, then the end row
    const char* const* scriptNames;         // kSkillScriptNames names
};

// Built on first use and kept until releaseSkillContent (skill_data.h); any thread may read.
const SkillContentView& skillContent();

}  // namespace vantor
