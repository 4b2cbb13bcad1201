// A recorded pad session over the item selection window: the pad's key log drives a window over
// a fixture basket through browsing, a tab change, a sort, drag marking, confirm mode and a move
// to the container; each frame's result, step, cursor, scroll top, selection and box counts are
// compared with the checked-in expectation (testdata/).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/input/input.h"
#include "system/input/standard_devices.h"
#include "system/mgfx/streams.h"
#include "testing/known_answer.h"
#include "widgets/items/item_select_test_support.h"
#include "widgets/items/item_sort.h"

namespace item_select_run_test {

namespace fs = std::filesystem;

constexpr char kKeyLog[] = "src/widgets/items/testdata/item_select_pad.keylog";
constexpr char kExpected[] = "src/widgets/items/testdata/item_select_pad.txt";
constexpr int kSessionFrames = 200;

// Device buttons of the scripted pad (its logical order mapped to the device's).
constexpr int kDecide = scripted_pad::kDeviceButton[scripted_pad::kConfirm];
constexpr int kCancel = scripted_pad::kDeviceButton[scripted_pad::kCancel];
constexpr int kMenu = scripted_pad::kDeviceButton[ItemSelect::kSortButton];
constexpr int kOk = scripted_pad::kDeviceButton[ItemSelect::kConfirmModeButton];
constexpr int kRightShoulder = scripted_pad::kDeviceButton[7];
constexpr std::uint32_t kCentre = 0xFFFFFFFFu;

struct Press {
    int from, to;  // frames, inclusive
    int button;    // device button, or -1 for the hat
    std::uint32_t hat;
};

// Two tabs on (the materials); browse right, right, down, up; the submenu's "Sort" and the sort
// list's "Count", then back; the submenu's "Send to Container"; decide held over three cells;
// confirm mode; the question answered "Yes".
constexpr Press kSession[] = {
    {6, 7, kRightShoulder, 0}, {12, 13, kRightShoulder, 0}, {18, 19, -1, 9000},
    {24, 25, -1, 9000},        {30, 31, -1, 18000},         {34, 35, -1, 0},
    {38, 39, kMenu, 0},        {46, 47, -1, 18000},         {52, 53, -1, 18000},
    {58, 59, kDecide, 0},      {66, 67, -1, 18000},         {72, 73, -1, 18000},
    {78, 79, -1, 18000},       {84, 85, -1, 18000},         {90, 91, kDecide, 0},
    {98, 99, kCancel, 0},      {106, 107, kMenu, 0},        {114, 115, kDecide, 0},
    {122, 160, kDecide, 0},    {140, 141, -1, 9000},        {146, 147, -1, 9000},
    {168, 169, kOk, 0},        {176, 177, kDecide, 0},      {184, 185, kDecide, 0},
};

class ItemSelectRunTest : public item_select_test::ItemSelectTest {
protected:
    void SetUp() override {
        ItemSelectTest::SetUp();
        if (HasFatalFailure()) return;
        using namespace item_select_test;
        ASSERT_TRUE(fillBasket({{kMaterialA, 5},
                                {kAttackItem, 2},
                                {kMaterialB, 3},
                                {kWeapon, 1},
                                {kMaterialC, 7},
                                {kMaterialA, 2},
                                {kHealItem, 4},
                                {kMaterialB, 1},
                                {kMaterialC, 2},
                                {kArmor, 1},
                                {kMaterialA, 9},
                                {kMaterialB, 6}}));
        window = std::make_unique<ItemSelect>(false);
        window->setSource(0);
        window->setListKind(0);
        window->submenuEnabled = true;
        window->setShown(true);
        window->drawn = true;
    }

    static std::int32_t basketPieces() {
        std::int32_t pieces = 0;
        vantor::ItemBasket& basket = vantor::itemBasket();
        for (std::int32_t i = 0; i < basket.ItemBox::usedCount(); ++i)
            pieces += basket.slots()[i].count;
        return pieces;
    }

    // Frame f's device state.
    void script(int f) {
        std::uint32_t hat = kCentre;
        for (const Press& p : kSession) {
            if (p.button < 0 && f >= p.from && f <= p.to) hat = p.hat;
        }
        dinput::Hardware::setHat(pad->pad, hat);
        for (int button : {kDecide, kCancel, kMenu, kOk, kRightShoulder}) {
            bool down = false;
            for (const Press& p : kSession) {
                if (p.button == button && f >= p.from && f <= p.to) down = true;
            }
            dinput::Hardware::setButton(pad->pad, button, down);
        }
    }

    // One frame: the poll, the window's input and update; the line of the expectation.
    std::string runFrame(int f) {
        pad->poll();
        frame();
        const vantor::VNPadController& grid = window->grid();
        std::ostringstream line;
        line << f << ' ' << window->getResult() << ' ' << window->currentStep() << ' '
             << grid.m_cursorColumn << ' ' << grid.m_cursorRow << ' ' << grid.m_scrollTop << ' '
             << window->tabBar().current << ' ' << window->shownList().size() << ' '
             << window->selectedEntryCount() << ' ' << window->sortKey << ' '
             << (window->isConfirmMode() ? 1 : 0) << ' '
             << vantor::itemBasket().ItemBox::usedCount() << ' '
             << vantor::itemContainer().ItemBox::usedCount();
        return line.str();
    }
};

// Records the session's key log and expectation into the source tree's testdata folder. Run by
// hand (--gtest_also_run_disabled_tests) when the session changes; review the expectation.
TEST_F(ItemSelectRunTest, DISABLED_RecordTheSession) {
    mgfx::CDX9StandardPad* layerPad = vantor::getInputPad();
    ASSERT_NE(layerPad, nullptr);
    mgfx::CSimpleFileOutputStream sink;
    ASSERT_TRUE(sink.open("ROOT:keylog.dat", 0, 2, false));
    mgfx::S_LOCKED_STREAM recorder;
    ASSERT_TRUE(recorder.createLock());
    recorder.attach(&sink);
    layerPad->setRecorder(&recorder);
    std::string expected =
        "# frame result step column row scroll-top tab shown selected sort-key confirm-mode "
        "basket-used container-used\n";
    for (int f = 0; f < kSessionFrames; ++f) {
        script(f);
        expected += runFrame(f) + "\n";
    }
    layerPad->setRecorder(nullptr);
    recorder.attach(nullptr);
    EXPECT_EQ(sink.closeHandle(), 0);
    recorder.releaseLock();
    fs::create_directories((z64test::sourceRoot() / kKeyLog).parent_path());
    fs::copy_file(folder / "keylog.dat", z64test::sourceRoot() / kKeyLog,
                  fs::copy_options::overwrite_existing);
    std::ofstream(z64test::sourceRoot() / kExpected, std::ios::binary) << expected;
}

TEST_F(ItemSelectRunTest, RecordedSessionGivesTheExpectedFrames) {
    const std::vector<std::uint8_t> log = z64test::readKnownAnswer(kKeyLog);
    // A record per frame, and one per step change (the step machine reads the pad again).
    ASSERT_EQ(log.size() % 16u, 0u);
    ASSERT_GE(log.size(), 16u * kSessionFrames);
    const std::vector<std::uint8_t> text = z64test::readKnownAnswer(kExpected);
    std::istringstream in(std::string(text.begin(), text.end()));
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') expected.push_back(line);
    }
    ASSERT_EQ(expected.size(), std::size_t{kSessionFrames});

    // The device holds everything down: only the log may drive the window.
    for (int raw = 0; raw < scripted_pad::kDeviceButtons; ++raw)
        dinput::Hardware::setButton(pad->pad, raw, true);
    mgfx::CByteArrayInputStream source;
    ASSERT_TRUE(source.setBuffer(log.data(), 0, static_cast<std::uint32_t>(log.size())));
    mgfx::S_LOCKED_STREAM player;
    ASSERT_TRUE(player.createLock());
    player.attach(&source);
    mgfx::CDX9StandardPad* layerPad = vantor::getInputPad();
    ASSERT_NE(layerPad, nullptr);
    layerPad->setPlayer(&player);

    const std::int32_t basketBefore = vantor::itemBasket().ItemBox::usedCount();
    const std::int32_t piecesBefore = basketPieces();
    std::vector<std::int32_t> steps;
    for (int f = 0; f < kSessionFrames; ++f) {
        EXPECT_EQ(runFrame(f), expected[static_cast<std::size_t>(f)]);
        // Independent of the expectation: the cursor stays inside the grid and on its page.
        const vantor::VNPadController& grid = window->grid();
        EXPECT_LT(grid.m_cursorColumn, ItemSelect::kColumns) << f;
        EXPECT_GE(grid.m_cursorRow, grid.m_scrollTop) << f;
        EXPECT_LT(grid.m_cursorRow, grid.m_scrollTop + ItemSelect::kVisibleRows) << f;
        if (steps.empty() || steps.back() != window->currentStep())
            steps.push_back(window->currentStep());
    }
    layerPad->setPlayer(nullptr);
    player.attach(nullptr);
    player.releaseLock();

    // The session went through the submenu, the sort list, the submenu again and the move, and
    // ended browsing; the three marked stacks left the basket for the container.
    const std::vector<std::int32_t> flow = {ItemSelect::STEP_BROWSE,  ItemSelect::STEP_SUBMENU,
                                            ItemSelect::STEP_SORT,    ItemSelect::STEP_BROWSE,
                                            ItemSelect::STEP_SUBMENU, ItemSelect::STEP_MOVE,
                                            ItemSelect::STEP_BROWSE};
    EXPECT_EQ(steps, flow);
    EXPECT_EQ(window->sortKey, ITEM_SORT_COUNT);
    // The container stores every piece in a slot of its own.
    EXPECT_EQ(vantor::itemBasket().ItemBox::usedCount(), basketBefore - 3);
    EXPECT_GT(vantor::itemContainer().ItemBox::usedCount(), 3);
    EXPECT_EQ(basketPieces() + vantor::itemContainer().ItemBox::usedCount(), piecesBefore);
    EXPECT_EQ(window->selectedEntryCount(), 0);
}

}  // namespace item_select_run_test
