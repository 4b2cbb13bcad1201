// The script engine in its provisional form: bindings and start-up scripts recorded.
#include "field/script/script_core.h"

namespace nspSQ {
namespace {

// Library scripts: run once when loaded, they define the functions others call.
constexpr const char* kStartupLibraries[] = {
    "utility",       "macro_battle",     "macro_attacking",
    "macro_encount", "macro_production", "macro_treasure_appear",
};
// Behaviour scripts: the brains run them every frame.
constexpr const char* kStartupBehaviours[] = {
    "ai_wait", "ai_wait_npc", "ai_party", "ai_move", "ai_tracking", "ai_tracking2",
};

}  // namespace

void ScriptCore::registerBindings() { m_bindings = true; }

void ScriptCore::loadStartupScripts() {
    for (const char* name : kStartupLibraries) load(name, 1, true);
    for (const char* name : kStartupBehaviours) load(name, 1, false);
}

bool ScriptCore::isLoaded(const std::string& name) const {
    for (const Loaded& script : m_loaded)
        if (script.name == name) return true;
    return false;
}

void ScriptCore::load(const char* name, std::uint8_t keep, bool run) {
    if (!isLoaded(name)) m_loaded.push_back({name, keep, false});
    if (!run) return;
    for (Loaded& script : m_loaded)
        if (script.name == name) script.ran = true;
}

}  // namespace nspSQ
