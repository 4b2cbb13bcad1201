// The provisional script core: a singleton while it lives; the bindings and the start-up scripts
// are recorded in the order the script machine will take them, once.
#include "field/script/script_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ScriptCoreTest, LivesAsTheSingletonAndRecordsTheBindings) {
    EXPECT_EQ(nspSQ::ScriptCore::instance(), nullptr);
    {
        nspSQ::ScriptCore core;
        EXPECT_EQ(nspSQ::ScriptCore::instance(), &core);
        EXPECT_FALSE(core.bindingsRegistered());
        core.registerBindings();
        EXPECT_TRUE(core.bindingsRegistered());
        EXPECT_TRUE(core.loaded().empty());
    }
    EXPECT_EQ(nspSQ::ScriptCore::instance(), nullptr);
}

TEST(ScriptCoreTest, StartupScriptsLoadOnceInOrderAndOnlyTheLibrariesRun) {
    nspSQ::ScriptCore core;
    core.loadStartupScripts();
    core.loadStartupScripts();
    const std::vector<std::string> names = {
        "utility",       "macro_battle",     "macro_attacking",
        "macro_encount", "macro_production", "macro_treasure_appear",
        "ai_wait",       "ai_wait_npc",      "ai_party",
        "ai_move",       "ai_tracking",      "ai_tracking2"};
    ASSERT_EQ(core.loaded().size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const nspSQ::ScriptCore::Loaded& script = core.loaded()[i];
        EXPECT_EQ(script.name, names[i]);
        EXPECT_EQ(script.keep, 1) << script.name;
        EXPECT_EQ(script.ran, i < 6) << script.name;
    }
    EXPECT_TRUE(core.isLoaded("ai_move"));
    EXPECT_FALSE(core.isLoaded("ai_unknown"));
}

}  // namespace
