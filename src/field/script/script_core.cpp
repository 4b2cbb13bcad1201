// The script engine: the machine, the loaded scripts, runs and calls by name, macro programs.
#include "field/script/script_core.h"

namespace nspSQ {

std::array<std::int32_t, kProgramMacroWords>& programMacro() {
    static std::array<std::int32_t, kProgramMacroWords> words{};
    return words;
}

ScriptCore::ScriptCore() : vantor::VNSingleton<ScriptCore>(this) { programMacro().fill(0); }

ScriptCore::~ScriptCore() { unloadAllScripts(); }

bool ScriptCore::initialize() { return false; }

void ScriptCore::registerBindings() {}

int ScriptCore::loadScript(const std::string& name, std::uint8_t keep) {
    (void)keep;
    return name.empty() ? 3 : 1;
}

int ScriptCore::runScript(const std::string& name) { return isLoaded(name) ? 2 : 3; }

int ScriptCore::importScript(const std::string& name) {
    loadScript(name, 0);
    return runScript(name);
}

void ScriptCore::loadStartupScripts() {}

int ScriptCore::unloadTransientScripts() { return 0; }

void ScriptCore::unloadAllScripts() { m_scripts.clear(); }

int ScriptCore::collectGarbage() { return 0; }

int ScriptCore::callFunction0(const std::string&) { return 0; }
int ScriptCore::callFunction1(const std::string&, std::int32_t) { return 0; }
int ScriptCore::callFunction2(const std::string&, std::int32_t, std::int32_t) { return 0; }
int ScriptCore::callFunction8(const std::string&, std::int32_t, std::int32_t, std::int32_t,
                              std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                              std::int32_t) {
    return 0;
}

void ScriptCore::execProgramMacro() { programMacro().fill(0); }
void ScriptCore::execProgramMacroAddMode(std::int32_t) { programMacro().fill(0); }
void ScriptCore::execProgramMacroFast() { programMacro().fill(0); }

}  // namespace nspSQ
