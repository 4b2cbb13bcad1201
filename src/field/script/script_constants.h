// The constants scripts use without a prefix: motion tags, character ids, brain modes, event
// command codes, curves, camera kinds, sound ids, emotion icons, facial expressions and
// time-effect channels, in their order of registration.
#pragma once

#include <cstdint>
#include <span>

namespace nspSQ {

struct ScriptConstant {
    const char* name;
    std::int32_t value;
};

// Every registration (two names are registered twice with one value).
std::span<const ScriptConstant> scriptConstants();

}  // namespace nspSQ
