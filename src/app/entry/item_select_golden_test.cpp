// Golden image of the item selection window: a whole run on a copy of sample-data/ draws the
// window's sample layout over a small container (tabs, grid, counts, cursor, marked stacks and
// the side windows) with the Direct3D stand-in rasterising; the presented frame is compared pixel
// by pixel with golden/item_select_grid.png. Z64_UPDATE_GOLDEN=1 rewrites the image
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
#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_device.h"
#include "platform/d3d9/snapshots.h"
#include "testing/golden_image.h"
#include "testing/known_answer.h"
#include "widgets/items/item_select.h"

namespace item_select_golden_test {

namespace fs = std::filesystem;
using z64test::GoldenFrame;

constexpr const char* kFrameName = "item_select_grid";
// Stacks stored in the container: the first item ids with a table row, these counts.
constexpr std::int16_t kCounts[] = {1, 3, 12, 1, 150, 2, 1, 7, 1, 1, 4, 1, 99};

// The first updates only wait for the load step. The update that sees it done builds the window,
// and the next one keeps the frame and asks to exit, which leaves the framework a draw between the
// two.
class GridApp : public TolmApp {
public:
    int onUpdate(float frameTime) override {
        TolmApp::onUpdate(frameTime);
        if (!sawLoaded) {
            // loadWaits is handed to every call so that the wait is counted across updates. Until
            // the step is done, nothing below may run, since build() reads the item tables.
            if (!vantor::framework_test::loadStepDone(*this, loadWaits)) return 0;
            sawLoaded = true;
            getSequenceManager()->pop();
            setBackgroundColor(vantor::golden_test::kGoldenBackground);
            build();
            return 0;
        }
        keepFrame();
        // The window holds refs collected from the container, so it goes before the container is
        // emptied.
        window.reset();
        vantor::itemContainer().clear();
        vantor::requestExit();
        return 0;
    }

    void onDraw(mgfx::CDX9GraphicsDevice* device) override {
        TolmApp::onDraw(device);
        // The pointer is null before build() and again after the frame was kept, and draws happen
        // in both states.
        if (window) window->draw();
    }

    int onFinalize() override {
        // Covers a run that ends before the frame was kept. The window must be gone before the
        // base class finalizes, and resetting an empty pointer does nothing.
        window.reset();
        return TolmApp::onFinalize();
    }

    bool sawLoaded = false;
    int loadWaits = 0;
    GoldenFrame frame;
    // Filled while the app runs and turned into test failures by the test body once run() has
    // returned.
    std::vector<std::string> problems;

private:
    void build() {
        vantor::ItemBox& box = vantor::itemContainer();
        box.clear();
        std::size_t stored = 0;
        for (std::int32_t id = 0; id < vantor::ItemData::kItems && stored < std::size(kCounts);
             ++id) {
            // Ids without an item or with a negative base are passed over without using up a
            // count, so the thirteen counts go in order to the ids that are accepted.
            if (vantor::ItemData::getItem(id) == nullptr || vantor::ItemData::getItemBase(id) < 0)
                continue;
            vantor::ItemInstance item(id);
            const std::int32_t slot = box.add(item, 1, false);
            if (slot < 0 || slot >= 0x10000) continue;
            // Each stack is added with one piece and its count then written straight into the
            // slot. The fifth accepted item, for example, ends with 150.
            box.slots()[slot].count = kCounts[stored++];
        }
        if (stored < std::size(kCounts)) problems.push_back("too few items in the sample tables");

        // Fixed frame times below, so that the cursor's animation stays at its start.
        window = std::make_unique<ItemSelect>(false);
        std::vector<vantor::ItemRef> refs;
        box.collectAllCount(refs);
        window->setSource(1);
        window->setItems(refs);
        window->setSelectMode(1, 5);
        window->setShown(true);
        window->drawn = true;
        window->update(0.0f);
        window->toggleAt(1);
        window->toggleAt(4);
        // A display position is turned into an entry index first, and a negative answer means no
        // entry is there. kCounts[4] is 150, so in stored order 120 marks only a part of the
        // stack.
        const std::int32_t marked = window->entryAtPosition(4);
        if (marked >= 0) window->entries()[static_cast<std::size_t>(marked)].selectedCount = 120;
        // The cursor fields are written directly, so the redraw() and the zero-length update below
        // are needed to bring the change into the picture.
        window->grid().m_cursorColumn = 2;
        window->grid().m_cursorRow = 1;
        window->redraw();
        window->update(0.0f);
        if (window->layout() == nullptr) problems.push_back("the window has no layout");
    }

    void keepFrame() {
        frame.name = kFrameName;
        if (!vantor::golden_test::keepPresentedFrame(getDevice(), frame))
            problems.push_back("no presented frame");
    }

    std::unique_ptr<ItemSelect> window;
};

class ItemSelectGolden : public vantor::framework_test::SampleDataRun {
protected:
    void SetUp() override {
        SampleDataRun::SetUp();
        // A fatal failure inside the base SetUp only leaves that function, so it has to be asked
        // for here before factory is used.
        if (HasFatalFailure()) return;
        factory->script().rasterize = true;
    }
};

TEST_F(ItemSelectGolden, TheGridScreenMatchesItsExpectedImage) {
    GridApp app;
    EXPECT_EQ(run(app), 0);
    // Fatal, because without a finished load no window was built and there is no frame worth
    // comparing.
    ASSERT_TRUE(app.sawLoaded);
    for (const std::string& problem : app.problems) ADD_FAILURE() << problem;
    EXPECT_EQ(output.find("could not be loaded"), std::string::npos) << output;
    vantor::golden_test::expectGoldenFrame(
        app.frame, fs::path(oldDirectory) / vantor::golden_test::kGoldenOutput);
}

}  // namespace item_select_golden_test
