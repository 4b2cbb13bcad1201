// Tests of the title: a real game-mode manager with the real factory and the sample data's title
// layout, driven frame by frame over the input layer with a scripted pad on a small device with
// "ROOT:" at a temporary folder; a framework with a quiet loading indicator, save-data hooks that
// count the slot screens and the system writes, event bridges that answer from the manager's
// runner, recording party services, and the sound front's and the title's call lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/framework/framework.h"
#include "app/framework/last_location.h"
#include "app/framework/now_loading.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode_manager.h"
#include "app/screens/screen_frame_test_support.h"
#include "app/screens/title.h"
#include "camera/time/time_effect.h"
#include "data/items/item_data.h"
#include "data/party/party_services_test_support.h"
#include "event/chara/chara_services.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "menu/calendar/calendar_hud.h"
#include "platform/dinput/dinput.h"
#include "platform/win32/win32.h"
#include "save/image/save_data_hooks.h"
#include "save/image/save_data_status.h"
#include "save/image/system_data.h"
#include "save/state/event_bridge_services.h"
#include "save/state/game_clock.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_service.h"
#include "testing/engine_heaps.h"
#include "testing/known_answer.h"
#include "ui/database/ui_layout_test_support.h"
#include "widgets/screen/button_help.h"
#include "widgets/screen/contrast.h"

namespace title_test {

// Device order is the canonical order: the device button of logical buttons 0..11.
constexpr std::uint32_t kTitlePad = screen_frame::kPad;
constexpr int kTitlePadButtons = screen_frame::kPadButtons;
constexpr int kTitleDeviceButton[12] = {0, 2, 3, 1, 4, 6, 8, 5, 7, 9, 10, 11};
constexpr int kTitleConfirm = 2;
constexpr int kTitleCancel = 1;
constexpr dinput::DWORD kTitleHatUp = screen_frame::kHatUp;
constexpr dinput::DWORD kTitleHatDown = screen_frame::kHatDown;
constexpr dinput::DWORD kTitleHatCentred = screen_frame::kHatCentred;
constexpr float kTitleFrame = screen_frame::kFrame;

inline std::vector<std::string>* g_titleTraceLines = nullptr;
inline void keepTitleTraceLine(const char* line) {
    if (g_titleTraceLines != nullptr) g_titleTraceLines->emplace_back(line);
}

// The loading indicator the framework holds; it draws nothing.
class TitleTestIndicator : public vantor::VNNowLoading {
public:
    void update(float) override {}
    void draw(mgfx::CDX9GraphicsDevice*) override {}
};

// Counts the system writes and the save-slot screens asked for; the screen itself never opens.
class TitleTestSaveHooks : public SaveDataHooks {
public:
    std::int32_t writeSystemFile(SaveImagePair&) override {
        ++writes;
        return 0;
    }
    std::int32_t openSaveSlotsForLoad(SaveImagePair&, GameModeManager* owner) override {
        ++opens;
        lastOwner = owner;
        imageLoadedFlag = 0;
        loadCancelledFlag = 0;
        return 0;
    }
    int writes = 0;
    int opens = 0;
    GameModeManager* lastOwner = nullptr;
};

// Whether an event runs, from the test's manager.
class TitleTestBridge : public EventBridgeServices {
public:
    bool hasGameModeManager() override { return manager != nullptr; }
    bool isEventRunning() override {
        return manager != nullptr && manager->getEventRunner() != nullptr &&
               manager->getEventRunner()->isRunning();
    }
    GameModeManager* manager = nullptr;
};

class TitleTest : public vantor::testing::UILayoutTest {
protected:
    // Installed before any graphics system exists, so no indicator thread starts.
    TitleTest() { framework.setNowLoadingDrawer(indicator); }
    ~TitleTest() override { framework.setNowLoadingDrawer(nullptr); }

    void SetUp() override {
        UILayoutTest::SetUp();
        if (HasFatalFailure()) return;
        // Two save images do not fit the fixture's heaps. The resource service frees its
        // blocks to the heap registered when it frees them, so it runs on the new heaps only.
        vantor::shutdownResourceService();
        heaps = std::make_unique<z64test::ScopedEngineHeaps>(16u << 20);
        ASSERT_TRUE(vantor::startResourceService(system->getAllocator(), 5, 64));
        for (const char* file :
             {"Saves/ui/z64_title/uil_title02.xml", "Saves/ui/z64_title/uis_z64_title.xml",
              "Saves/ui/z64_title/uia_z64_title.xml"}) {
            const auto bytes =
                z64test::readKnownAnswer(std::filesystem::path("sample-data") / file);
            ASSERT_FALSE(bytes.empty()) << file;
            writeHost(file, bytes);
        }
        screen_frame::captureSounds(&sounds);
        g_titleTraceLines = &trace;
        setTitleTraceHook(&keepTitleTraceLine);
        setSaveDataHooks(&hooks);
        setEventBridgeServices(&bridge);
        clearSaveResultFlags();
        anySaveExists = 0;
        systemReady = 0;
        setClearDataSaved(false);
        setCostumeOpen(0);
        CalendarHud::instance().reset();
        win32::srand(62);

        screen_frame::resetDevices();
        pad = dinput::Hardware::addPad(kTitlePad, kTitlePadButtons);
        screen_frame::startInput();
        inputStarted = true;
    }
    void TearDown() override {
        manager.reset();
        if (inputStarted) screen_frame::stopInput();
        setTitleTraceHook(nullptr);
        screen_frame::captureSounds(nullptr);
        g_titleTraceLines = nullptr;
        setEventBridgeServices(nullptr);
        setSaveDataHooks(nullptr);
        clearSaveResultFlags();
        anySaveExists = 0;
        systemReady = 0;
        setClearDataSaved(false);
        setCostumeOpen(0);
        CalendarHud::instance().reset();
        resetClockTime();
        setFieldEntryKind(0);
        framework.exitRequested.store(0);
        TimeEffect::destroyChannels();
        delete ButtonHelp::instance();
        // Made on first use from the heaps about to go (the new game's reset reads the item
        // data).
        vantor::ItemData::destroy();
        emptyAllCharaRegistries();
        vantor::shutdownResourceService();
        vantor::setTextureLoader(nullptr);  // a test may have registered one
        heaps.reset();
        UILayoutTest::TearDown();
    }

    // A fresh manager with a title pushed on layer 0; the title (null when none was built).
    Title* start() {
        manager.reset();
        manager = std::make_unique<GameModeManager>();
        bridge.manager = manager.get();
        requests.clear();
        manager->setCreateHook([this](GameModeManager& m, const GAMEMODE_CREATE_DATA& data) {
            requests.push_back(data);
            return m.createMode(data);
        });
        manager->requestAdd(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_TITLE));
        manager->processRequests();
        return currentTitle();
    }
    // The requests of a type the manager carried out.
    std::vector<GAMEMODE_CREATE_DATA> requestsOf(std::int32_t type) const {
        std::vector<GAMEMODE_CREATE_DATA> out;
        for (const GAMEMODE_CREATE_DATA& data : requests) {
            if (data.type == type) out.push_back(data);
        }
        return out;
    }
    // A saved game in slot 57.
    void addSaveSlot() { writeHost("docs/Harbeck/Z64/SAVEDATA/GAMEDATA57", {'x'}); }

    // One frame as the application runs it: input, the manager's pre-update, update and draw,
    // then the music fades.
    void runFrame(float dt = kTitleFrame) { screen_frame::runFrame(*manager, device, dt); }
    // A demo movie that did not close itself is closed.
    void closeMovie() {
        IGameMode* top = manager->topMode(0);
        if (top != nullptr && top->getType() == GAME_MODE_TYPE_INFO_MOVIE &&
            manager->pendingRequests(0) == 0) {
            manager->requestPopGroup(0);
        }
    }
    // Frames until the title runs the step with its group on top; false after `limit` frames.
    bool runUntilStep(std::int32_t step, int limit = 400, float dt = kTitleFrame) {
        for (int i = 0; i < limit; ++i) {
            Title* title = currentTitle();
            if (title != nullptr && title->currentStep() == step && manager->topMode(0) == title)
                return true;
            runFrame(dt);
            closeMovie();
        }
        return false;
    }
    // Presses a logical button for one frame and lets it go on the next.
    void press(int logical) {
        const int device = kTitleDeviceButton[logical];
        dinput::Hardware::setButton(pad, device, true);
        runFrame();
        dinput::Hardware::setButton(pad, device, false);
        runFrame();
    }
    void pressHat(dinput::DWORD hat) {
        dinput::Hardware::setHat(pad, hat);
        runFrame();
        dinput::Hardware::setHat(pad, kTitleHatCentred);
        runFrame();
    }
    // The title at press start with its fade-in over, then in its menu.
    Title* startAtPressStart() {
        Title* title = start();
        EXPECT_NE(title, nullptr);
        EXPECT_TRUE(runUntilStep(Title::STEP_PRESS_START));
        title = currentTitle();
        for (int f = 0; f < 64 && title != nullptr && title->contrast()->isRunning(); ++f)
            runFrame();
        return title;
    }
    Title* startInMenu() {
        Title* title = startAtPressStart();
        if (title == nullptr) return nullptr;
        press(kTitleConfirm);
        EXPECT_TRUE(runUntilStep(Title::STEP_MENU));
        return currentTitle();
    }
    // Moves the cursor down until it is on the entry (at most six moves).
    void cursorTo(std::int32_t entry) {
        for (int i = 0; i < 6 && currentTitle()->padController().m_cursorRow != entry; ++i) {
            pressHat(entry > currentTitle()->padController().m_cursorRow ? kTitleHatDown
                                                                         : kTitleHatUp);
            for (int f = 0; f < 16 && currentTitle()->lineTween().isRunning(); ++f) runFrame();
        }
        ASSERT_EQ(currentTitle()->padController().m_cursorRow, entry);
    }

    bool heard(const std::string& line) const {
        return std::find(sounds.begin(), sounds.end(), line) != sounds.end();
    }
    // The sound lines that begin with the prefix.
    std::vector<std::string> soundsOf(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : sounds) {
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        }
        return out;
    }
    // The types of a layer's groups, bottom first, as "[a b][c]".
    std::string layout(int layer) const { return screen_frame::groupTypes(*manager, layer); }

    vantor::VNFramework framework;
    TitleTestIndicator* indicator = new TitleTestIndicator;
    std::unique_ptr<z64test::ScopedEngineHeaps> heaps;
    std::unique_ptr<GameModeManager> manager;
    TitleTestSaveHooks hooks;
    TitleTestBridge bridge;
    std::vector<std::string> sounds;
    std::vector<std::string> trace;
    std::vector<GAMEMODE_CREATE_DATA> requests;
    int pad = -1;
    bool inputStarted = false;
};

}  // namespace title_test
