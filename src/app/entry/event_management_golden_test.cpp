// Golden image of the event-management ledger: a whole run on a copy of sample-data/ opens the
// ledger's sample layout over rows of our own (groups with entries under way and finished),
// changes to the finished tab once, lets the fades end and compares the presented frame pixel by
// pixel with golden/event_management_menu.png. Z64_UPDATE_GOLDEN=1 rewrites the image
// (golden/README.md).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/entry/golden_frame_test_support.h"
#include "app/entry/golden_screens_test_support.h"
#include "app/entry/sample_data_run_test_support.h"
#include "app/framework/sequence.h"
#include "app/main/tolm_app.h"
#include "event/screen/event_management_data.h"
#include "event/screen/event_management_menu.h"
#include "event/screen/event_management_states.h"
#include "event/screen/event_management_windows.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_device.h"
#include "platform/d3d9/snapshots.h"
#include "save/state/event_state.h"
#include "testing/golden_image.h"
#include "testing/known_answer.h"
#include "ui/menu/ui_menu.h"

namespace event_management_golden_test {

namespace fs = std::filesystem;
using z64test::GoldenFrame;

// Runs the whole program until loading is done, replaces its sequence with the ledger and compares
// one presented frame with the stored image. The work is spread over updates: one builds the
// ledger and lets its fades end, the drawing that follows presents it, and the next update keeps
// that frame and asks for the exit. Ledger rows, titles and event progress are shared by the
// process, so they are put back before the run ends. Problems are collected during the run and
// reported by the test afterwards.
constexpr const char* kFrameName = "event_management_menu";
// 30 steps of this make 0.5 seconds, more than the fade's 10 / 30 = 0.33.
constexpr float kFrame = 1.0f / 60.0f;
// Enough frames for the group list's fade (10 frames at 30 a second) to end.
constexpr int kSettleFrames = 30;

// Sets only the first end event; the others keep their defaults.
EventManagementEntry row(std::int32_t index, std::int32_t group, const char* title,
                         std::int32_t start, std::int32_t end) {
    EventManagementEntry e;
    e.index = index;
    e.group = group;
    e.title = title;
    e.desc = "About " + std::string(title);
    e.startEvent = start;
    e.endEvents[0] = end;
    return e;
}

class LedgerApp : public TolmApp {
public:
    // Building and keeping must fall into different updates, because the ledger is on screen only
    // after the draw between them.
    int onUpdate(float frameTime) override {
        TolmApp::onUpdate(frameTime);
        if (!sawLoaded) {
            if (!vantor::framework_test::loadStepDone(*this, loadWaits)) return 0;
            sawLoaded = true;
            // Takes the program's own sequence away, so that the ledger stands over the plain
            // background.
            getSequenceManager()->pop();
            setBackgroundColor(vantor::golden_test::kGoldenBackground);
            build();
            return 0;
        }
        keepFrame();
        release();
        vantor::requestExit();
        return 0;
    }

    void onDraw(mgfx::CDX9GraphicsDevice* device) override {
        TolmApp::onDraw(device);
        // Drawn after the program's own output and so on top of it. The pointer is null before
        // build and after release.
        if (ledger) ledger->draw();
    }

    // Covers a run that ends before the frame is kept; after a normal run the second release does
    // nothing.
    int onFinalize() override {
        release();
        return TolmApp::onFinalize();
    }

    bool sawLoaded = false;
    int loadWaits = 0;
    GoldenFrame frame;
    std::vector<std::string> problems;

private:
    void build() {
        EventManagementData& data = getEventManagementData();
        // Saved before the first change, for release to put back.
        savedRows = data.entries();
        savedTitles = data.groupTitles();
        data.setGroupTitles({"Main story", "Recipes", "Market", "Harbour", "Forest", "Archive",
                             "Bakery", "Smithy", "Chapel", "Library", "Garden", "Tower", "Bridge",
                             "Festival"});
        // The third argument of setGroupTitles' list is group 2, so "Stall for rent" and "Lost
        // scales" belong to "Market".
        data.setEntries({row(0, 0, "The first letter", 201, 202),
                         row(1, 2, "Stall for rent", 203, -1), row(2, 2, "Lost scales", 204, 205),
                         row(3, 4, "Mushroom hunt", 206, 207),
                         row(4, 9, "Overdue book", 208, 209)});
        // Rows 0, 2 and 3 have start and end executed and are finished. Row 1 has no end event and
        // row 4 lacks 209, so both are still under way.
        for (const std::int32_t e : {201, 202, 203, 204, 205, 206, 207, 208})
            setEventExecuted(e, true);

        ledger = std::make_unique<EventManagementMenu>();
        ledger->open();
        auto* groupState =
            ledger->stateStack() != nullptr
                ? dynamic_cast<nspEM::EMStateEventGroupMenu*>(ledger->stateStack()->top())
                : nullptr;
        if (groupState == nullptr) {
            problems.push_back("the ledger has no group list");
            return;
        }
        groupState->changeTab(1);
        // No input: the frames only run the windows and the fades.
        for (int i = 0; i < kSettleFrames; ++i) ledger->updateStep(kFrame);
        const vantor::UIMenu* menu = ledger->windows()->groupMenu()->menu();
        // The finished rows 0, 2 and 3 lie in groups 0, 2 and 4, which makes three entries.
        if (menu == nullptr || menu->getItemCount() != 3)
            problems.push_back("the finished tab does not list three groups");
    }

    void keepFrame() {
        frame.name = kFrameName;
        if (!vantor::golden_test::keepPresentedFrame(getDevice(), frame))
            problems.push_back("no presented frame");
    }

    void release() {
        // A null ledger means that nothing was changed. Without this check, a run that never built
        // it would overwrite the rows and titles with the empty saved lists.
        if (!ledger) return;
        // The ledger goes before the data it was opened on is replaced.
        ledger.reset();
        resetEventProgress();
        getEventManagementData().setEntries(savedRows);
        getEventManagementData().setGroupTitles(savedTitles);
    }

    std::unique_ptr<EventManagementMenu> ledger;
    std::vector<EventManagementEntry> savedRows;
    std::vector<std::string> savedTitles;
};

class EventManagementGolden : public vantor::framework_test::SampleDataRun {
protected:
    void SetUp() override {
        SampleDataRun::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it must be checked here
        // before factory is used.
        if (HasFatalFailure()) return;
        // The comparison needs real pixels in the presented frame.
        factory->script().rasterize = true;
    }
};

TEST_F(EventManagementGolden, TheFinishedTabMatchesItsExpectedImage) {
    LedgerApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    for (const std::string& problem : app.problems) ADD_FAILURE() << problem;
    // A file that failed to load is reported by name here, which explains more than a differing
    // image.
    EXPECT_EQ(output.find("could not be loaded"), std::string::npos) << output;
    vantor::golden_test::expectGoldenFrame(
        app.frame, fs::path(oldDirectory) / vantor::golden_test::kGoldenOutput);
}

}  // namespace event_management_golden_test
