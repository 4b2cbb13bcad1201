// The application's start-up and loading step in a whole run on a copy of sample-data/: the field
// tables are built once, the field's files load, and both go at shut-down; the shader list loads
// and the 2D shaders become ready; a missing or broken list is reported on the debug output and the
// run still ends with 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/entry/entry.h"
#include "app/entry/sample_data_run_test_support.h"
#include "app/framework/framework_test_support.h"
#include "app/main/tolm_app.h"
#include "event/screen/event_management_data.h"
#include "field/data/fm_data_collect.h"
#include "field/data/fm_data_infomation.h"
#include "field/data/fm_data_manager.h"
#include "field/data/fm_data_npc_xml.h"
#include "field/data/fm_idata.h"
#include "field/data/fm_sound_table.h"
#include "field/data/footstep_table.h"
#include "field/data/marquee_table.h"
#include "save/state/user_data_services.h"
#include "scene/shader_list/shader_list.h"
#include "testing/known_answer.h"
#include "testing/platform_hooks.h"

namespace {

namespace fs = std::filesystem;
using vantor::framework_test::DebugCapture;
using vantor::framework_test::SampleDataRun;

constexpr char kLoadFailureLine[] =
    "z64: the shader list ROOT:Saves/shader/shader.xml could not be read (";

// Holds the first frame until the loading step is done (the stand-in device is used by one
// thread at a time, and the step creates shaders on it), notes what the step loaded and ends
// the run.
class LoadRunApp : public TolmApp {
public:
    int onUpdate(float frameTime) override {
        TolmApp::onUpdate(frameTime);
        if (!sawLoaded) {
            if (!vantor::framework_test::loadStepDone(*this, loadWaits)) return 0;
            sawLoaded = true;
            listSize = vantor::getShaderListSize();
            ready = vantor::are2DShadersReady();
            fieldTables = fieldTablesLoaded();
            fieldFiles = fieldFilesLoaded();
            noteLedger();
            named = vantor::getShaderByName("VERTEX_COLOR_MOD_TEX_2D") != nullptr &&
                    vantor::getShaderByName("VERTEX_COLOR_ONLY_2D") != nullptr &&
                    vantor::getShaderByName("VERTEX_COLOR_MOD_TEX_HDR_OFF_2D") != nullptr;
            vantor::requestExit();
        }
        return 0;
    }

    bool sawLoaded = false;
    int loadWaits = 0;
    std::size_t listSize = 0;
    bool ready = false;
    bool named = false;
    bool fieldTables = false;
    bool fieldFiles = false;
    // The ledger as step 16 left it, and the user data's view of its first three rows.
    std::size_t ledgerRows = 0;
    std::size_t ledgerGroups = 0;
    EventManagementEvents ledgerEvents[3];
    bool ledgerAnswered[3] = {};
    bool ledgerPastEndAnswered = true;

private:
    void noteLedger() {
        const EventManagementData* ledger = EventManagementData::existing();
        if (ledger != nullptr) {
            ledgerRows = ledger->entries().size();
            ledgerGroups = ledger->groupTitles().size();
        }
        UserDataWorldServices& services = userDataWorldServices();
        for (std::int32_t i = 0; i < 3; ++i)
            ledgerAnswered[i] = services.eventManagementEntry(i, ledgerEvents[i]);
        EventManagementEvents past;
        ledgerPastEndAnswered = services.eventManagementEntry(137, past);
    }

    // The sample's field files: the people of map 0, two footstep areas on map 0, the five
    // marquee kinds, and a point sound and a line on map 20.
    static bool fieldFilesLoaded() {
        const FMDataNpcXml* people = FMDataNpcXml::existing();
        const FootstepTable* footsteps = FootstepTable::existing();
        const MarqueeTable* marquee = MarqueeTable::existing();
        const FMSoundTable* sounds = FMSoundTable::existing();
        if (people == nullptr || footsteps == nullptr || marquee == nullptr || sounds == nullptr)
            return false;
        const auto steps = footsteps->areas().find(0);
        const FMPointSoundList* points = sounds->findPointSounds(20);
        return people->hasMap(0) && steps != footsteps->areas().end() &&
               steps->second.size() == 2 && marquee->entries().size() == 5 && points != nullptr &&
               points->size() == 1 && sounds->findMapLines(20) != nullptr;
    }

    // The nine field tables exist, their rows are built, and the map names are there.
    static bool fieldTablesLoaded() {
        const FMDataManager* manager = FMDataManager::instance();
        if (manager == nullptr || manager->tables().size() != 9) return false;
        for (const FMIData* table : manager->tables())
            if (table == nullptr) return false;
        const FMDataInfomation* maps = FMDataInfomation::instance();
        return maps != nullptr && maps->getMapInfo(20) != nullptr &&
               FMDataCollect::instance() != nullptr;
    }
};

// The field data manager's steps on its first table during a run.
std::atomic<int> g_fieldTableCreates{0};
std::atomic<int> g_fieldTableDeletes{0};
void countFieldTableSteps(FMDataManager::Step step, std::int32_t table) {
    if (table != 0) return;
    if (step == FMDataManager::Step::create) ++g_fieldTableCreates;
    if (step == FMDataManager::Step::destroy) ++g_fieldTableDeletes;
}

// The program's data folder: a copy of sample-data/ as the current directory.
class TolmAppLoadRun : public SampleDataRun {
protected:
    fs::path listFile() const { return game / "Saves" / "shader" / "shader.xml"; }
};

TEST_F(TolmAppLoadRun, TheSampleListLoadsAndTheTwoDShadersAreReady) {
    LoadRunApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    EXPECT_EQ(app.listSize, 55u);
    EXPECT_TRUE(app.ready);
    EXPECT_TRUE(app.named);
    EXPECT_EQ(output.find("could not be loaded"), std::string::npos) << output;
    // Shut-down released the list.
    EXPECT_FALSE(vantor::hasShaderList());
    EXPECT_FALSE(vantor::are2DShadersReady());
}

TEST_F(TolmAppLoadRun, TheFieldTablesAreBuiltOnceTheFieldFilesLoadAndBothGoAtShutDown) {
    g_fieldTableCreates = 0;
    g_fieldTableDeletes = 0;
    FMDataManager::setObserver(&countFieldTableSteps);
    LoadRunApp app;
    const int code = run(app);
    FMDataManager::setObserver(nullptr);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(app.sawLoaded);
    EXPECT_TRUE(app.fieldTables);
    EXPECT_TRUE(app.fieldFiles);
    EXPECT_EQ(g_fieldTableCreates.load(), 1);
    EXPECT_EQ(g_fieldTableDeletes.load(), 1);
    EXPECT_EQ(FMDataManager::instance(), nullptr);
    EXPECT_EQ(FMDataInfomation::instance(), nullptr);
    EXPECT_EQ(FMDataNpcXml::existing(), nullptr);
    EXPECT_EQ(FootstepTable::existing(), nullptr);
    EXPECT_EQ(MarqueeTable::existing(), nullptr);
    EXPECT_EQ(FMSoundTable::existing(), nullptr);
    EXPECT_NE(output.find("every engine heap is back to its start-up usage"), std::string::npos)
        << output;
}

// Step 16 reads the sample ledger's 137 rows and 14 group titles, and the user data reads each
// entry's start and end events from them (the sample's entries 0, 1 and 2 start with events 1, 2
// and 3; entry 0 ends with event 3, entry 2 with event 2).
TEST_F(TolmAppLoadRun, TheLedgerIsLoadedAndTheUserDataReadsItsEvents) {
    LoadRunApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    EXPECT_EQ(app.ledgerRows, 137u);
    EXPECT_EQ(app.ledgerGroups, 14u);
    struct Expected {
        std::int32_t start;
        std::int32_t ends[3];
    };
    const Expected expected[3] = {{1, {3, -1, -1}}, {2, {-1, -1, -1}}, {3, {-1, 2, -1}}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(app.ledgerAnswered[i]);
        EXPECT_EQ(app.ledgerEvents[i].startEvent, expected[i].start);
        for (int e = 0; e < 3; ++e)
            EXPECT_EQ(app.ledgerEvents[i].endEvents[e], expected[i].ends[e]);
    }
    EXPECT_FALSE(app.ledgerPastEndAnswered);
    // Shut-down released the ledger.
    EXPECT_EQ(EventManagementData::existing(), nullptr);
}

TEST_F(TolmAppLoadRun, AMissingOrBrokenListIsReportedAndTheRunGoesOn) {
    std::string text;
    {
        std::ifstream in(listFile(), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t second = text.find("VERTEX_COLOR_ONLY_2D");
    ASSERT_NE(second, std::string::npos);
    struct Case {
        const char* what;
        bool present;
        std::string content;
        const char* reason;
    };
    const Case cases[] = {
        {"removed", false, "", "missing"},
        {"cut inside an element", true, text.substr(0, second + 5), "not of its format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(listFile());
        if (c.present) std::ofstream(listFile(), std::ios::binary) << c.content;
        resetProcessFlags();
        LoadRunApp app;
        EXPECT_EQ(run(app), 0);
        ASSERT_TRUE(app.sawLoaded);
        EXPECT_FALSE(app.ready);
        EXPECT_EQ(app.listSize, 0u);
        EXPECT_NE(output.find(kLoadFailureLine + std::string(c.reason) + ")\n"), std::string::npos)
            << output;
        EXPECT_EQ(processFlags().finished.load(), 1);
    }
}

}  // namespace
