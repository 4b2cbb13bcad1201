// The start-up scripts in whole runs on a copy of sample-data/: the load step compiles the twelve
// sample scripts and runs the six library scripts, silently; a broken one is left out and the
// rest still load.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/entry/sample_data_run_test_support.h"
#include "app/framework/framework_test_support.h"
#include "app/main/tolm_app.h"
#include "field/script/script_core.h"
#include "script/api.h"
#include "script/host.h"

namespace tolm_app_script_boot_test {

namespace fs = std::filesystem;
using vantor::framework_test::SampleDataRun;

constexpr std::array<const char*, 6> kLibraryScripts = {
    "utility",       "macro_battle",     "macro_attacking",
    "macro_encount", "macro_production", "macro_treasure_appear"};
constexpr std::array<const char*, 6> kAiScripts = {"ai_wait", "ai_wait_npc", "ai_party",
                                                   "ai_move", "ai_tracking", "ai_tracking2"};
// A function each library script defines at its top level.
const std::map<std::string, const char*> kLibraryFunction = {
    {"utility", "wandAttack"},
    {"macro_battle", "battleEvade"},
    {"macro_attacking", "attackWandHit"},
    {"macro_encount", "encountForce"},
    {"macro_production", "macroWord"},
    {"macro_treasure_appear", "treasureAppear"},
};

// The functions the program calls by name, which utility defines.
constexpr std::array<const char*, 23> kCalledByName = {"wandAttack",
                                                       "appearNormalTreasure",
                                                       "appearRareTreasure",
                                                       "appearNobleTreasure",
                                                       "conceiveRecipeComplete",
                                                       "readBookVerdineBegin",
                                                       "readBookLinethBegin",
                                                       "readBookVerdineEnd",
                                                       "readBookLinethEnd",
                                                       "travelGate",
                                                       "sleepWellTent",
                                                       "enemyKillAll",
                                                       "uprateSupplement",
                                                       "wandHitEffect",
                                                       "forceEncount",
                                                       "forceEncountSkySlug",
                                                       "forceEncountDragon",
                                                       "forceEncountBossElemental",
                                                       "forceEncountTheDevilKing",
                                                       "forceEncountRuler",
                                                       "selectMoveCamera",
                                                       "setTargetCameraCraneShot",
                                                       "setEvadeChara"};

// What the print function received from the load step on (it runs on the loading thread).
struct PrintRecord {
    std::mutex mutex;
    std::string text;
};
PrintRecord& printRecord() {
    static PrintRecord record;
    return record;
}

void recordPrint(void*, const char* text, std::size_t length) {
    std::lock_guard lock(printRecord().mutex);
    printRecord().text.append(text, length);
}

// Before the load step that loads the start-up scripts, the sink takes the silent print's place.
void installSinkBeforeStartupScripts(TolmApp&, TolmApp::Phase phase, int step) {
    if (phase != TolmApp::Phase::load || step != 19) return;
    nspSQ::ScriptCore* core = nspSQ::ScriptCore::instance();
    if (core != nullptr && core->getVM() != nullptr)
        sq::setPrintFunction(*core->getVM(), &recordPrint, nullptr);
}

// The type of the root table's slot name (null when absent).
sq::Type rootSlotType(sq::VM& vm, const char* name) {
    const int height = sq::stackCount(vm);
    sq::Type type = sq::Type::Null;
    if (sq::pushRootTable(vm) && sq::pushString(vm, name, std::char_traits<char>::length(name)) &&
        sq::slotRawGet(vm, -2))
        type = sq::stackType(vm, -1);
    sq::popValues(vm, sq::stackCount(vm) - height);
    return type;
}

// Once loaded: notes what the script core holds, then overwrites every script file with broken
// text and loads each name again (a reopened file would no longer compile), and ends the run.
class ScriptBootApp : public TolmApp {
public:
    explicit ScriptBootApp(fs::path scriptFolder) : m_folder(std::move(scriptFolder)) {}

    int onUpdate(float frameTime) override {
        TolmApp::onUpdate(frameTime);
        if (sawLoaded) return 0;
        if (!vantor::framework_test::loadStepDone(*this, loadWaits)) return 0;
        sawLoaded = true;
        nspSQ::ScriptCore* core = nspSQ::ScriptCore::instance();
        if (core == nullptr || core->getVM() == nullptr) {
            vantor::requestExit();
            return 0;
        }
        hadVm = true;
        for (const auto& [name, entry] : core->scripts()) loaded[name] = entry->keep;
        for (const auto& [script, function] : kLibraryFunction)
            if (rootSlotType(*core->getVM(), function) == sq::Type::Closure)
                defined.push_back(script);
        for (const char* function : kCalledByName)
            if (rootSlotType(*core->getVM(), function) != sq::Type::Closure)
                missing.push_back(function);
        for (const fs::directory_entry& file : fs::directory_iterator(m_folder))
            std::ofstream(file.path(), std::ios::binary | std::ios::trunc) << "function (\n";
        for (const auto& [name, keep] : loaded) reloads[name] = core->loadScript(name, 1);
        vantor::requestExit();
        return 0;
    }

    bool sawLoaded = false;
    bool hadVm = false;
    int loadWaits = 0;
    std::map<std::string, int> loaded;   // name -> keep
    std::map<std::string, int> reloads;  // name -> loadScript's answer after the files broke
    std::vector<std::string> defined;    // library scripts whose function is in the root table
    std::vector<std::string> missing;    // functions called by name that no script defined

private:
    fs::path m_folder;
};

class TolmAppScriptBootRun : public SampleDataRun {
protected:
    void SetUp() override {
        SampleDataRun::SetUp();
        {
            std::lock_guard lock(printRecord().mutex);
            printRecord().text.clear();
        }
        TolmApp::setStepHook(&installSinkBeforeStartupScripts);
    }
    void TearDown() override {
        TolmApp::setStepHook(nullptr);
        SampleDataRun::TearDown();
    }
    fs::path scripts() const { return game / "Script"; }
    std::string printed() {
        std::lock_guard lock(printRecord().mutex);
        return printRecord().text;
    }
};

TEST_F(TolmAppScriptBootRun, TheTwelveSampleScriptsLoadSilentlyAndTheLibrariesRan) {
    std::string aiWait;
    {
        std::ifstream in(scripts() / "ai_wait.nut", std::ios::binary);
        aiWait.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GE(aiWait.size(), 2u);
    EXPECT_EQ(aiWait.substr(0, 2), "\xFA\xFA") << "ai_wait is kept in the compiled form";

    ScriptBootApp app(scripts());
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    ASSERT_TRUE(app.hadVm);
    std::map<std::string, int> expected;
    for (const char* name : kLibraryScripts) expected[name] = 1;
    for (const char* name : kAiScripts) expected[name] = 1;
    EXPECT_EQ(app.loaded, expected);
    // Loaded before: answered without reading the (now broken) files.
    for (const auto& [name, keep] : expected) EXPECT_EQ(app.reloads[name], 0) << name;
    std::vector<std::string> libraries;
    for (const auto& [script, function] : kLibraryFunction) libraries.push_back(script);
    EXPECT_EQ(app.defined, libraries);
    EXPECT_EQ(app.missing, std::vector<std::string>{});
    EXPECT_EQ(printed(), "");
    // Shut-down took the core with its machine.
    EXPECT_EQ(nspSQ::ScriptCore::instance(), nullptr);
}

TEST_F(TolmAppScriptBootRun, ABrokenStartupScriptIsLeftOutAndTheRestLoad) {
    std::ofstream(scripts() / "macro_encount.nut", std::ios::binary | std::ios::trunc)
        << "function encountForce(kind {\n";
    ScriptBootApp app(scripts());
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    ASSERT_TRUE(app.hadVm);
    EXPECT_EQ(app.loaded.count("macro_encount"), 0u);
    EXPECT_EQ(app.loaded.size(), 11u);
    EXPECT_EQ(app.loaded.count("macro_treasure_appear"), 1u);
    EXPECT_EQ(app.loaded.count("ai_tracking2"), 1u);
    // The compile error went to the print function alone.
    EXPECT_NE(printed(), "");
    EXPECT_EQ(output.find("macro_encount"), std::string::npos) << output;
}

}  // namespace tolm_app_script_boot_test
