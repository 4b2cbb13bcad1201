// The script engine: one machine of the project's interpreter with the game's libraries, the
// loaded scripts by name, runs and calls by name under an instruction budget, and the macro
// programs that scripts build and hand to the event runner.
//
// The application constructs it and calls initialize; its load step calls loadStartupScripts on
// the loading thread while the game thread waits; from then on the game thread alone uses it.
// The field mode's end unloads the transient scripts. No lock; no thread-local state.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "app/memory/singleton.h"

namespace sq {
class VM;
}

namespace Sqrat {
class RootTable;
class Script;
}  // namespace Sqrat

namespace nspSQ {

// Instructions one outermost run or call by name may execute before it fails.
inline constexpr std::uint64_t kScriptInstructionBudget = 10'000'000;
inline constexpr std::size_t kProgramMacroWords = 4096;
inline constexpr std::int32_t kProgramMacroEnd = 0x7F000000;  // ECT_END

// The macro program scripts fill word by word (zeroed at the core's construction and after each
// run).
std::array<std::int32_t, kProgramMacroWords>& programMacro();

struct ScriptEntry {
    Sqrat::Script* script = nullptr;  // default heap, tag 45
    std::uint8_t keep = 0;            // 1: survives unloadTransientScripts
};

class ScriptCore : public vantor::VNSingleton<ScriptCore> {
public:
    ScriptCore();
    ~ScriptCore() override;
    ScriptCore(const ScriptCore&) = delete;
    ScriptCore& operator=(const ScriptCore&) = delete;

    // Opens the machine (silent print) and registers the libraries, the error handlers and the
    // bindings; false when the machine cannot be opened (every later load then answers 1) or
    // memory fails during the registrations.
    bool initialize();
    // The program's classes, functions and constant tables.
    void registerBindings();

    // "ROOT:Script/" + name + ".nut", compiled once. 3 for an empty name; 0 when loaded before or
    // compiled now; 1 when it does not compile or cannot be read, and for a name that could leave
    // the script folder ("..", ":", a NUL byte, a leading "/" or "\\"; nothing is opened). No
    // entry is made on failure.
    int loadScript(const std::string& name, std::uint8_t keep);
    // 3 when not loaded; 2 when its body is null or fails; 0 when it ran. The stack height is
    // kept either way.
    int runScript(const std::string& name);
    // loadScript (name, 0) then runScript; the script's answer for import.
    int importScript(const std::string& name);

    void loadStartupScripts();
    // Deletes the entries with keep 0; 0.
    int unloadTransientScripts();
    void unloadAllScripts();
    int collectGarbage();

    // Calls the root table's function of that name (looked up on each call) with the root as
    // `this` and integer arguments; 0 always, whether it is missing, fails or runs.
    int callFunction0(const std::string& name);
    int callFunction1(const std::string& name, std::int32_t a);
    int callFunction2(const std::string& name, std::int32_t a, std::int32_t b);
    int callFunction8(const std::string& name, std::int32_t a1, std::int32_t a2, std::int32_t a3,
                      std::int32_t a4, std::int32_t a5, std::int32_t a6, std::int32_t a7,
                      std::int32_t a8);

    // The macro program pushed as a new event on the current manager's runner at position 1
    // (execProgramMacro) or at the given position 0..2 (execProgramMacroAddMode), or run at once
    // (execProgramMacroFast), through the event bridges; without a live manager nothing is pushed
    // or run. The buffer is zeroed after each.
    void execProgramMacro();
    void execProgramMacroAddMode(std::int32_t position);
    void execProgramMacroFast();

    sq::VM* getVM() const { return m_vm; }
    const std::map<std::string, ScriptEntry*>& scripts() const { return m_scripts; }
    bool isLoaded(const std::string& name) const { return m_scripts.count(name) != 0; }
    // Tests set a smaller budget; kScriptInstructionBudget otherwise.
    void setInstructionBudget(std::uint64_t budget) { m_budget = budget; }
    std::uint64_t instructionBudget() const { return m_budget; }

private:
    void callRootFunction(const std::string& name, const std::int32_t* args, int count);

    sq::VM* m_vm = nullptr;
    Sqrat::RootTable* m_rootTable = nullptr;  // default heap, tag 45
    std::map<std::string, ScriptEntry*> m_scripts;
    std::uint64_t m_budget = kScriptInstructionBudget;
};

}  // namespace nspSQ
