// The script engine: the machine, the loaded scripts, runs and calls by name, macro programs.
#include "field/script/script_core.h"

#include <span>

#include "app/modes/core/object_heap.h"
#include "event/script/event.h"
#include "field/script/script_bindings.h"
#include "field/script/script_io.h"
#include "save/state/event_bridges.h"
#include "script/api.h"
#include "script/bind/sqrat.h"
#include "script/collector.h"
#include "script/host.h"
#include "script/lib/std_libs.h"
#include "script/table.h"

namespace nspSQ {

namespace {

// Handed to sq::openVM as the size of the machine's stack: 0x40000 is 262,144 slots.
constexpr std::size_t kScriptCoreStackSlots = 0x40000;

// Everything scripts print, and every error report, goes nowhere.
void scriptCoreDiscardPrint(void*, const char*, std::size_t) {}

// Names a script may be imported by: nothing that leaves "ROOT:Script/" (a parent step, a drive
// or alias, an absolute path) and no NUL byte. Subfolders are fine.
bool scriptCoreNameAllowed(const std::string& name) {
    // The finished path is passed on as a C string, so a NUL inside the name would cut it short:
    // "x\0y" would open "ROOT:Script/x" without its ".nut".
    if (name.find('\0') != std::string::npos) return false;
    // Matches two dots anywhere, so "a..b" is refused along with "../x" and "sub/../x".
    if (name.find("..") != std::string::npos) return false;
    if (name.find(':') != std::string::npos) return false;
    // front() needs a non-empty string; loadScript answers 3 for an empty name before it asks
    // here.
    return name.front() != '/' && name.front() != '\\';
}

// Takes over the entry and its script. The script goes first because its pointer lives in the
// entry, and the machine it was compiled on must still be open.
void scriptCoreDestroyEntry(ScriptEntry* entry) {
    if (entry == nullptr) return;
    vantor::deleteObject(entry->script);
    vantor::deleteObject(entry);
}

}  // namespace

// The buffer is built on the first call and outlives any ScriptCore, so a new core can find words
// left from before; its constructor zeroes them.
std::array<std::int32_t, kProgramMacroWords>& programMacro() {
    static std::array<std::int32_t, kProgramMacroWords> words{};
    return words;
}

// No machine exists yet: until initialize succeeds m_vm is null, loads are refused and calls by
// name return at once.
ScriptCore::ScriptCore() : vantor::VNSingleton<ScriptCore>(this) { programMacro().fill(0); }

ScriptCore::~ScriptCore() {
    // Scripts and the root table refer to objects inside the machine, so they are released while
    // it is still open; closeVM comes last.
    unloadAllScripts();
    if (m_vm != nullptr) {
        Sqrat::ReleaseClassRegistry(m_vm);
        vantor::deleteObject(m_rootTable);
        m_rootTable = nullptr;
        sq::closeVM(m_vm);
        m_vm = nullptr;
    }
}

bool ScriptCore::initialize() {
    // A machine that is already open is kept, and nothing is registered a second time.
    if (m_vm != nullptr) return true;
    const sq::Allocator allocator = ScriptIo::vmAllocator();
    m_vm = sq::openVM(kScriptCoreStackSlots, &allocator);
    if (m_vm == nullptr) return false;
    sq::VM& vm = *m_vm;
    bool ok = sq::registerBaseFunctions(vm);
    sq::setPrintFunction(vm, &scriptCoreDiscardPrint, nullptr);
    Sqrat::DefaultVM::Set(m_vm);
    // callRootFunction reads this flag back and passes it to sq::callOnStack as its last argument.
    Sqrat::ErrorHandling::Enable(true);
    m_rootTable = vantor::newObject<Sqrat::RootTable>(m_vm);
    // If the root table could not be allocated, root stays null and the chain below stops before a
    // library is given the null pointer.
    sq::Table* root = m_rootTable != nullptr ? m_rootTable->GetObject().as<sq::Table>() : nullptr;
    ok = ok && root != nullptr && ScriptIo::registerIo(vm) && sq::registerBlobLibrary(vm, root) &&
         sq::registerMathLibrary(vm, root) && sq::registerSystemLibrary(vm, root) &&
         sq::registerStringLibrary(vm, root) && sq::registerRegexpLibrary(vm, root) &&
         sq::installAuxHandlers(vm);
    registerBindings();
    return ok;
}

void ScriptCore::registerBindings() {
    if (m_vm != nullptr) registerScriptBindings(*m_vm);
}

// ---- Loading and running ------------------------------------------------------------------------

int ScriptCore::loadScript(const std::string& name, std::uint8_t keep) {
    if (name.empty()) return 3;
    // A known name ends here, so neither its text nor its keep changes: loaded with keep 1 and
    // then asked for with 0, it stays at 1.
    if (m_scripts.count(name) != 0) return 0;
    if (!scriptCoreNameAllowed(name) || m_vm == nullptr) return 1;
    const std::string path = "ROOT:Script/" + name + ".nut";

    auto* entry = vantor::newObject<ScriptEntry>();
    Sqrat::Script* script = vantor::newObject<Sqrat::Script>(m_vm);
    if (entry == nullptr || script == nullptr) {
        vantor::deleteObject(script);
        vantor::deleteObject(entry);
        return 1;
    }
    entry->script = script;
    entry->keep = keep;
    // On success the compiled function is left on top of the machine's stack, where AdoptFromStack
    // picks it up.
    if (ScriptIo::loadFile(m_vm, path.c_str(), true) != 0) {
        scriptCoreDestroyEntry(entry);
        return 1;
    }
    if (!script->AdoptFromStack()) {
        // The function was not adopted and is still on the stack; popping it restores the height
        // from before the load.
        sq::popValues(*m_vm, 1);
        scriptCoreDestroyEntry(entry);
        return 1;
    }
    // Stored only after each step has succeeded. From here the map owns the entry, and a name that
    // failed can be tried again with a new text.
    m_scripts.emplace(name, entry);
    return 0;
}

int ScriptCore::runScript(const std::string& name) {
    const auto it = m_scripts.find(name);
    if (it == m_scripts.end()) return 3;
    Sqrat::Script* script = it->second->script;
    if (m_vm == nullptr || script == nullptr || script->IsNull()) return 2;
    // Set before each run, so what an earlier run used up does not count against this one.
    sq::setInstructionBudget(*m_vm, m_budget);
    return script->Run() ? 0 : 2;
}

int ScriptCore::importScript(const std::string& name) {
    // The load's answer is dropped: a name that was refused or did not compile has no entry, so
    // runScript reports it as 3, not 1.
    loadScript(name, 0);
    return runScript(name);
}

void ScriptCore::loadStartupScripts() {
    static const char* const kLibraries[] = {"utility",          "macro_battle",
                                             "macro_attacking",  "macro_encount",
                                             "macro_production", "macro_treasure_appear"};
    static const char* const kBehaviours[] = {"ai_wait", "ai_wait_npc", "ai_party",
                                              "ai_move", "ai_tracking", "ai_tracking2"};
    // Libraries are run as well as loaded, because only running a script puts its functions into
    // the root table. Behaviours are just compiled and wait for runScript. A failed load or run
    // does not stop the loop.
    for (const char* name : kLibraries) {
        loadScript(name, 1);
        runScript(name);
    }
    for (const char* name : kBehaviours) loadScript(name, 1);
}

int ScriptCore::unloadTransientScripts() {
    for (auto it = m_scripts.begin(); it != m_scripts.end();) {
        if (it->second->keep == 0) {
            // The entry is destroyed before its map node is erased, since the node holds the
            // pointer; erase then gives the next position, so only the other branch steps forward.
            scriptCoreDestroyEntry(it->second);
            it = m_scripts.erase(it);
        } else {
            ++it;
        }
    }
    return 0;
}

void ScriptCore::unloadAllScripts() {
    // The map holds dangling pointers until clear() below, so nothing may look a script up in
    // between.
    for (auto& [name, entry] : m_scripts) scriptCoreDestroyEntry(entry);
    m_scripts.clear();
}

int ScriptCore::collectGarbage() {
    return m_vm != nullptr ? static_cast<int>(sq::collectGarbage(*m_vm)) : 0;
}

// ---- Calls by name ------------------------------------------------------------------------------

void ScriptCore::callRootFunction(const std::string& name, const std::int32_t* args, int count) {
    if (m_vm == nullptr) return;
    sq::VM& vm = *m_vm;
    // The height at entry lets the last line drop whatever was pushed, wherever the chain stopped:
    // a lone root table, an unfound key, or the function with some arguments.
    const int base = sq::stackCount(vm);
    // [root, function]: the slot is looked up afresh on every call.
    const bool found = sq::pushRootTable(vm) && sq::pushString(vm, name.data(), name.size()) &&
                       sq::slotRawGet(vm, -2) && sq::stackType(vm, -1) != sq::Type::Null;
    // The root goes in a second time as `this`, the call's first argument. For callFunction2 the
    // stack is function, root, a, b and the call is made with 3.
    bool pushed = found && sq::pushRootTable(vm);
    for (int i = 0; pushed && i < count; ++i) pushed = sq::pushInteger(vm, args[i]);
    if (pushed) {
        sq::setInstructionBudget(vm, m_budget);
        sq::callOnStack(vm, count + 1, false, Sqrat::ErrorHandling::IsEnabled());
    }
    sq::popValues(vm, sq::stackCount(vm) - base);
}

int ScriptCore::callFunction0(const std::string& name) {
    // With a count of 0 the argument loop does not run, so the null pointer is not read.
    callRootFunction(name, nullptr, 0);
    return 0;
}

int ScriptCore::callFunction1(const std::string& name, std::int32_t a) {
    callRootFunction(name, &a, 1);
    return 0;
}

int ScriptCore::callFunction2(const std::string& name, std::int32_t a, std::int32_t b) {
    const std::int32_t args[] = {a, b};
    callRootFunction(name, args, 2);
    return 0;
}

int ScriptCore::callFunction8(const std::string& name, std::int32_t a1, std::int32_t a2,
                              std::int32_t a3, std::int32_t a4, std::int32_t a5, std::int32_t a6,
                              std::int32_t a7, std::int32_t a8) {
    const std::int32_t args[] = {a1, a2, a3, a4, a5, a6, a7, a8};
    callRootFunction(name, args, 8);
    return 0;
}

// ---- Macro programs -----------------------------------------------------------------------------

namespace {

// A new event whose sequence 0 is the macro program (up to its end word, or the whole buffer)
// and is already called; null when memory fails.
Event* scriptCoreMacroEvent() {
    const EventStartParam param{-1, 1, 1, 0};
    Event* event = vantor::newObject<Event>(param);
    if (event == nullptr) return nullptr;
    event->prepare();
    const auto& words = programMacro();
    // The span covers the whole buffer, whatever the program's length. The event has to keep its
    // own copy of the words, because the callers zero the buffer right after.
    event->addSequence(0, std::span<const std::int32_t>(words.data(), words.size()));
    // Called for its effect, not its answer: the first fetchCommand then yields the program's
    // first command.
    event->findSequence(0);
    return event;
}

}  // namespace

void ScriptCore::execProgramMacro() { execProgramMacroAddMode(1); }

void ScriptCore::execProgramMacroAddMode(std::int32_t position) {
    if (eventBridgeServices().hasGameModeManager()) {
        Event* event = scriptCoreMacroEvent();
        // An accepted push hands the event to the runner; a refused one leaves it here to be
        // deleted.
        if (event != nullptr && !pushEventViaGameMode(event, position)) {
            vantor::deleteObject(event);
        }
    }
    // Done even when nothing was pushed, so a shorter program written next is not followed by old
    // words.
    programMacro().fill(0);
}

void ScriptCore::execProgramMacroFast() {
    if (eventBridgeServices().hasGameModeManager()) {
        Event* event = scriptCoreMacroEvent();
        if (event != nullptr) {
            // The event is only lent for the dispatch, so it is deleted here afterwards, unlike a
            // pushed one.
            dispatchEventCommandsViaGameMode(*event, 0.0f, true);
            vantor::deleteObject(event);
        }
    }
    programMacro().fill(0);
}

}  // namespace nspSQ
