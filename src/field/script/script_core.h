// The script engine: one process-wide core that registers the program's bindings and loads the
// start-up scripts.
//
// Provisional: there is no script machine behind it yet; the core records that the bindings
// were registered and which start-up scripts were loaded (and which of them run at once), in
// the order the machine will take them. The application creates it at initialise and calls
// registerBindings; its load step calls loadStartupScripts on the loading thread; its finalise
// deletes it. One thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/memory/singleton.h"

namespace nspSQ {

class ScriptCore : public vantor::VNSingleton<ScriptCore> {
public:
    // A script entry: kept ones (the start-up scripts) survive the field's unloads.
    struct Loaded {
        std::string name;
        std::uint8_t keep = 0;
        bool ran = false;
    };

    ScriptCore() : vantor::VNSingleton<ScriptCore>(this) {}
    ~ScriptCore() override = default;

    // Registers the program's classes, functions and constant tables (recorded).
    void registerBindings();
    bool bindingsRegistered() const { return m_bindings; }

    // "utility" and the five macro scripts, loaded and run at once, then the six AI scripts,
    // loaded for the brains to run; all kept. A script already loaded is not loaded twice.
    void loadStartupScripts();

    // The scripts loaded, in load order.
    const std::vector<Loaded>& loaded() const { return m_loaded; }
    bool isLoaded(const std::string& name) const;

private:
    void load(const char* name, std::uint8_t keep, bool run);

    bool m_bindings = false;
    std::vector<Loaded> m_loaded;
};

}  // namespace nspSQ
