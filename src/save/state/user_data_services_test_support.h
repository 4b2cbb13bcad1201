// Scripted user-data services for tests: settable tables, a settable loaded flag and a log of the
// recipe-idea calls; and a scope that installs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "save/state/user_data_services.h"

// Each lookup answers from containers the test fills directly. A row lookup returns false and
// leaves its output untouched when nothing is stored under the id or index, and the three
// recipe-idea calls append to one shared log, so their order can be checked.
// ScopedUserDataServices hands the services object over by address, so that object has to outlive
// the scope.
class ScriptedUserDataServices : public UserDataWorldServices {
public:
    bool isLoadingFinished() override { return loaded; }
    bool rumorRow(std::int32_t id, RumorTableRow& out) override {
        const auto found = rumors.find(id);
        if (found == rumors.end()) return false;
        out = found->second;
        return true;
    }
    bool eventManagementEntry(std::int32_t i, EventManagementEvents& out) override {
        const auto found = entries.find(i);
        if (found == entries.end()) return false;
        out = found->second;
        return true;
    }
    std::int32_t libraryRecipeRowCount() override {
        return static_cast<std::int32_t>(recipeRows.size());
    }
    bool libraryRecipeRow(std::int32_t i, LibraryRecipeRow& out) override {
        // Rows are addressed by position, unlike the two id maps: with three rows, 0 to 2 succeed
        // while -1 and 3 fail before the cast to an unsigned index.
        if (i < 0 || i >= libraryRecipeRowCount()) return false;
        out = recipeRows[static_cast<std::size_t>(i)];
        return true;
    }
    void storeRecipeIdeaState() override { calls.emplace_back("store"); }
    void loadRecipeIdeaState() override { calls.emplace_back("load"); }
    void resetRecipeIdeaState() override { calls.emplace_back("reset"); }

    bool loaded = false;
    std::map<std::int32_t, RumorTableRow> rumors;
    std::map<std::int32_t, EventManagementEvents> entries;
    std::vector<LibraryRecipeRow> recipeRows;
    std::vector<std::string> calls;
};

class ScopedUserDataServices {
public:
    explicit ScopedUserDataServices(UserDataWorldServices& services) {
        setUserDataWorldServices(&services);
    }
    ~ScopedUserDataServices() { setUserDataWorldServices(nullptr); }
    // Not copyable, as the end of a copy would uninstall the services while the first scope still
    // needs them.
    ScopedUserDataServices(const ScopedUserDataServices&) = delete;
    ScopedUserDataServices& operator=(const ScopedUserDataServices&) = delete;
};
