// The save point's system menu on a game-mode manager: its entries by condition, closing and
// declining, the fades and timers of Save, Load, Return to Title and Quit, the save-data
// manager's outcomes with real images, and the hand-overs to other modes.
#include "app/main/game_mode_factory_test_support.h"
#include "save/modes/save_menu_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/framework/framework.h"
#include "app/framework/last_location.h"
#include "app/input/scripted_pad_test_support.h"
#include "app/memory/byte_buffer.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode_manager.h"
#include "app/modes/placeholder_modes.h"
#include "data/party/party_services_test_support.h"
#include "data/tables/system_messages.h"
#include "extra/dlc_bgm.h"
#include "menu/calendar/calendar_hud.h"
#include "save/image/save_data_hooks.h"
#include "save/image/save_data_manager.h"
#include "save/image/save_image.h"
#include "save/image/system_data.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/new_game_reset.h"
#include "sound/calls/sound_calls.h"
#include "sound/msnd/msnd_str_command.h"
#include "testing/audio_rig.h"
#include "testing/engine_heaps.h"
#include "testing/mounted_folder.h"
#include "testing/sound/sound_session.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/pointer/ui_screen_pointer.h"
#include "ui/save/system_file.h"
#include "widgets/balloon/balloon.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"
#include "widgets/choice/balloon_select_test_support.h"
#include "widgets/screen/advertise_core.h"
#include "widgets/screen/ipu.h"

namespace {

// The newest picture on the menu's layer; -1 when the layer is empty.
std::int32_t saveMenuPicture(GameModeSaveLoad* m) {
    // back() gives null for an empty layer, which is the normal state once picture 1 has been
    // shown, so that case is turned into -1 before any dereference.
    const Ipu* newest = m->pictures().back();
    return newest != nullptr ? newest->getPicture() : -1;
}

// The mode below the menu: counts the updates and draws it gets.
class SaveMenuCaller : public GameModeBase {
public:
    // Stands in for either the field or the world map; the type passed here is what the menu's
    // world-map search looks for.
    SaveMenuCaller(GameModeManager* manager, std::int32_t type) : GameModeBase(manager, type) {}
    bool preUpdate(float) override { return true; }
    bool update(float) override {
        ++updates;
        return true;
    }
    bool postUpdate(float) override { return true; }
    bool draw() override {
        ++draws;
        return true;
    }
    // Kept apart from draws because a Save or Load stops the one and not the other.
    int updates = 0;
    int draws = 0;
};

// The save-slot screen's requests as the application queues them, and the real system file.
class SaveMenuHooks : public SaveDataHooks {
public:
    // The leading :: reaches the free function. Without it the name would find this member first
    // and call itself.
    std::int32_t readSystemFile(SaveImagePair& pair) override { return ::readSystemFile(pair); }
    std::int32_t writeSystemFile(SaveImagePair& pair) override {
        // Counted before the forced failure, so a failed write still shows up as one attempt.
        ++systemWrites;
        if (failSystemWrite) return -1;
        return ::writeSystemFile(pair);
    }
    std::int32_t openSaveSlotsForLoad(SaveImagePair& pair, GameModeManager* owner) override {
        // Both result flags are lowered before the request, so a report left from an earlier load
        // is not taken for this one's.
        imageLoadedFlag = 0;
        loadCancelledFlag = 0;
        return queue(pair, owner, true);
    }
    std::int32_t openSaveSlotsForSave(SaveImagePair& pair, bool, GameModeManager* owner) override {
        saveWrittenFlag = 0;
        saveCancelledFlag = 0;
        return queue(pair, owner, false);
    }
    void startLoadedGame(GameModeManager* manager, const LoadedGameStart&) override {
        // Records the call and starts nothing, which is why the menu is still there to be checked
        // after a successful load.
        started.push_back(manager);
    }

    std::int32_t queue(SaveImagePair& pair, GameModeManager* owner, bool load) {
        // The count and the pair are noted before any refusal, so a test can see that the menu
        // asked even when openResult turns it down.
        ++opens;
        lastPair = &pair;
        if (openResult < 0 || owner == nullptr) return -1;
        GAMEMODE_CREATE_DATA data(GAME_MODE_TYPE_INFO_STDSAVELOAD);
        // True marks a load and false a save; the tests read it back from slotRequests.
        data.saveFlag = load;
        data.saveValueA = pair.user;
        owner->requestAdd(0, data);
        return 0;
    }

    int opens = 0;
    int systemWrites = 0;
    std::int32_t openResult = 0;
    bool failSystemWrite = false;
    SaveImagePair* lastPair = nullptr;
    std::vector<GameModeManager*> started;
};

// The defaults describe the plainest visit: a field map below, nothing unlocked, and just Save,
// Load, Return to Title and Quit in the list.
struct SaveMenuConditions {
    bool clearSaved = false;
    std::int32_t clearFlag = 0;  // work flag 1
    bool worldMap = false;       // the caller is the world map
    bool restEvent = false;      // event 184 executed
    bool musicPack = false;
    bool costumeOpen = false;
};

// Runs the real menu on a real manager with a scripted pad. Most of the conditions are global
// state, so the constructor and the destructor both put them back and no test depends on the one
// before. The tests play the slot screen's part by raising the save result flags themselves.
class SaveMenuTest : public ::testing::Test {
protected:
    // A quarter second is exact in binary, so sums of frames hit the 1.5 s limit precisely: six
    // frames make 1.5, which is not yet past it, and the seventh makes 1.75.
    static constexpr float kFrame = 0.25f;

    SaveMenuTest() {
        clearSaveResultFlags();
        setSaveDataHooks(&hooks);
        // A fresh table, large enough to be indexed by the highest message number used, 912. Just
        // the five messages the menu can show get a text.
        vantor::SystemMessageTables::destroy();
        std::vector<vantor::SystemMessage>& messages =
            vantor::SystemMessageTables::instance()->messages;
        messages.resize(1000);
        for (const std::int32_t n : {695, 697, 869, 911, 912}) {
            vantor::SystemMessage& m = messages[static_cast<std::size_t>(n)];
            m.balloonMode = 3;
            m.text = "message " + std::to_string(n);
        }
        setClearDataSaved(false);
        setCostumeOpen(0);
        setEventFlagSilently(kEventFlagClear, 0);
        eventProgress().execFlag[GameModeSaveLoad::kRestEvent] = 0;
        DLCBgm::destroy();
        delete AdvertiseCore::instance();
        CalendarHud::instance().reset();
        // The hook captures the fixture, so the destructor takes it off the manager before the
        // fixture's members go.
        manager.setCreateHook([this](GameModeManager& m, const GAMEMODE_CREATE_DATA& data) {
            return build(m, data);
        });
    }
    ~SaveMenuTest() override {
        manager.setCreateHook(nullptr);
        setSaveDataHooks(nullptr);
        clearSaveResultFlags();
        vantor::SystemMessageTables::destroy();
        setClearDataSaved(false);
        setCostumeOpen(0);
        setEventFlagSilently(kEventFlagClear, 0);
        eventProgress().execFlag[GameModeSaveLoad::kRestEvent] = 0;
        DLCBgm::destroy();
        delete AdvertiseCore::instance();
    }
    void SetUp() override {
        mounted = std::make_unique<z64test::MountedFolder>("SAVEDATA:", 8);
        ASSERT_TRUE(mounted->ok());
        choiceFiles = std::make_unique<balloon_select_test::ScopedChoiceListFiles>(heaps);
        ASSERT_TRUE(choiceFiles->started);
        pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
    }
    void TearDown() override {
        // The modes are removed while the choice lists and the pad they use still exist.
        // processRequests is needed because the clear requests are merely queued.
        manager.requestClearLayer(0);
        manager.requestClearLayer(1);
        manager.processRequests();
        pad.reset();
        choiceFiles.reset();
    }

    // Callers are test modes; the slot screen is recorded, not built; the rest as the factory.
    IGameMode* build(GameModeManager& m, const GAMEMODE_CREATE_DATA& data) {
        // Noted before the type is looked at, so requests that build nothing are listed too.
        built.push_back(data.type);
        if (data.type == GAME_MODE_TYPE_INFO_STDSAVELOAD) {
            slotRequests.push_back(data);
            // No mode comes of the request, so the menu stays on top and waits for flags that the
            // test raises.
            return nullptr;
        }
        if (data.type == GAME_MODE_TYPE_INFO_FIELDMAP || data.type == GAME_MODE_TYPE_INFO_WORLDMAP)
            return vantor::newObject<SaveMenuCaller>(&m, data.type);
        return m.createMode(data);
    }

    // The caller in a group of its own, then the menu in a group above it.
    GameModeSaveLoad* open(const SaveMenuConditions& c = {}) {
        // All conditions are in place before the menu is requested, because onPushed reads them
        // once to build its list.
        setClearDataSaved(c.clearSaved);
        setEventFlagSilently(kEventFlagClear, c.clearFlag);
        eventProgress().execFlag[GameModeSaveLoad::kRestEvent] = c.restEvent ? 1 : 0;
        if (c.musicPack) DLCBgm::create().addPack(3);
        setCostumeOpen(c.costumeOpen ? 1 : 0);
        manager.requestPushGroup(0,
                                 GAMEMODE_CREATE_DATA(c.worldMap ? GAME_MODE_TYPE_INFO_WORLDMAP
                                                                 : GAME_MODE_TYPE_INFO_FIELDMAP));
        manager.processRequests();
        // The caller has to exist before the menu's request is filled in, since the request
        // carries the pointer to it. Hence the two separate rounds of processRequests.
        caller = dynamic_cast<SaveMenuCaller*>(manager.topMode(0));
        GAMEMODE_CREATE_DATA request;
        request.setSaveLoad(caller);
        manager.requestAdd(0, request);
        manager.processRequests();
        // Forgets the caller and the menu, so built lists just what the menu itself brings about.
        built.clear();
        return menu();
    }
    GameModeSaveLoad* menu() const {
        return dynamic_cast<GameModeSaveLoad*>(
            manager.findModeInAllGroups(GAME_MODE_TYPE_INFO_SAVELOAD, 2));
    }
    // A frame; the pad's last press is over by then unless pressed() runs it.
    bool frame(float dt = kFrame) {
        // pad is null if SetUp gave up early; the frame then runs without input.
        if (pad) pad->poll();
        return step(dt);
    }
    // A frame in which the player presses the button.
    bool pressed(std::uint32_t button) {
        // A press of the frame before is let go first.
        pad->poll();
        pad->press(button);
        return step(kFrame);
    }
    // Keeps the order of a game frame: input, update, draw. The result is the manager's own and
    // turns false once an exit has been requested.
    bool step(float dt) {
        manager.preUpdate(dt);
        const bool running = manager.update(dt);
        manager.draw();
        return running;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Decides the entry with that text.
    void choose(const std::string& text) {
        GameModeSaveLoad* m = menu();
        ASSERT_NE(m, nullptr);
        const auto& options = m->menu().options();
        // Searched by text because an entry's position shifts with the conditions. The cursor is
        // set directly, but the decision goes through the real button press.
        const auto it = std::find(options.begin(), options.end(), text);
        ASSERT_NE(it, options.end()) << text;
        m->menu().setCursor(static_cast<std::int32_t>(it - options.begin()));
        // The press runs a whole frame, so the menu's timer already stands at 0.25 when this
        // returns.
        pressed(scripted_pad::kConfirm);
    }
    // Answers the question: cursor 0 "Yes", 1 "No"; cancelled when cancel; then one more frame.
    void answer(std::int32_t cursor, bool cancel = false) {
        GameModeSaveLoad* m = menu();
        ASSERT_NE(m, nullptr);
        // A cancel declines from any row, so the cursor matters just for the confirm button.
        m->confirm().setCursor(cursor);
        pressed(cancel ? scripted_pad::kCancel : scripted_pad::kConfirm);
        // The answer is taken in the frame of the press, and its follow-up, such as waking or
        // closing the menu, comes in the next one.
        frame();
    }
    bool wasBuilt(std::int32_t type) const {
        return std::find(built.begin(), built.end(), type) != built.end();
    }
    // The menu's group is gone and the caller is on top again.
    void expectClosed() {
        EXPECT_EQ(menu(), nullptr);
        EXPECT_EQ(manager.topMode(0), caller);
        // One remaining group means that the menu's group was popped exactly once and the caller's
        // was left alone.
        EXPECT_EQ(manager.groups(0).size(), 1u);
    }
    // The menu is up and waits for a decision.
    void expectMenuBack() {
        GameModeSaveLoad* m = menu();
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->menu().isActive());
        // An active list alone would not do: a leftover entry, busy state or question would make
        // the next frames go on with the old action.
        EXPECT_EQ(m->chosenEntry(), -1);
        EXPECT_FALSE(m->isBusy());
        EXPECT_FALSE(m->isTitleQuestion() || m->isQuitQuestion() || m->isSystemSaveQuestion());
    }
    // Decides Load and has the slot screen asked for (1.5 s after the decision).
    void startLoad() {
        choose("Load");
        // The decision's frame and these six make seven, or 1.75 s, the first sum past the 1.5 s
        // delay.
        frames(6);
        // Expects exactly one opening, so a test that loads more than once has to set the counter
        // back first.
        ASSERT_EQ(hooks.opens, 1);
        ASSERT_NE(hooks.lastPair, nullptr);
    }
    // Refers to the buffer inside the menu's save-data manager. It is valid after startLoad and as
    // long as that menu lives.
    ByteBuffer& loadedImage() { return *hooks.lastPair->user; }
    // The player closes the message once it waits for the button: a press of confirm.
    void closeMessage() {
        GameModeSaveLoad* m = menu();
        ASSERT_NE(m, nullptr);
        // The text needs some frames before its balloon accepts the button. The limit of eight
        // keeps a balloon that never gets there from hanging the test; the assertion after the
        // loop reports it.
        for (int i = 0; i < 8 && !m->message().balloon().isWaitingForButton(); ++i) frame();
        ASSERT_TRUE(m->message().balloon().isWaitingForButton());
        pressed(scripted_pad::kConfirm);
        // Lets the press go, so that it cannot also decide something in the menu that comes back.
        pad->poll();
    }

    // Declared first and therefore destroyed last: the manager, the pad and the files all go while
    // the engine heaps still stand.
    z64test::ScopedEngineHeaps heaps{16u << 20};
    std::unique_ptr<z64test::MountedFolder> mounted;
    std::unique_ptr<balloon_select_test::ScopedChoiceListFiles> choiceFiles;
    std::unique_ptr<scripted_pad::ScopedScriptedPad> pad;
    SaveMenuHooks hooks;
    GameModeManager manager;
    SaveMenuCaller* caller = nullptr;
    std::vector<std::int32_t> built;
    std::vector<GAMEMODE_CREATE_DATA> slotRequests;
};

// ---- Entries ---------------------------------------------------------------------------------

TEST_F(SaveMenuTest, EntriesFollowTheConditions) {
    using Texts = std::vector<std::string>;
    struct Case {
        const char* name;
        SaveMenuConditions conditions;
        Texts texts;
    };
    // Each condition is tried alone and then all together, which fixes both what an entry depends
    // on and its place in the list. Rest needs two conditions, so each of them also appears
    // without the other.
    const Case cases[] = {
        {"before the ending", {}, {"Save", "Load", "Return to Title", "Quit"}},
        {"clear data saved",
         {.clearSaved = true},
         {"Save", "Load", "System Save", "Return to Title", "Quit"}},
        {"first visit after the ending",
         {.clearFlag = 1},
         {"Save", "Load", "System Save", "Return to Title", "Quit"}},
        {"world map before event 184",
         {.worldMap = true},
         {"Save", "Load", "Return to Title", "Quit"}},
        {"world map after event 184",
         {.worldMap = true, .restEvent = true},
         {"Save", "Load", "Rest", "Return to Title", "Quit"}},
        {"field after event 184", {.restEvent = true}, {"Save", "Load", "Return to Title", "Quit"}},
        {"music pack",
         {.musicPack = true},
         {"Save", "Load", "Change BGM", "Return to Title", "Quit"}},
        {"dressing room",
         {.costumeOpen = true},
         {"Save", "Load", "Dressing Room", "Return to Title", "Quit"}},
        {"everything",
         {.clearSaved = true,
          .worldMap = true,
          .restEvent = true,
          .musicPack = true,
          .costumeOpen = true},
         {"Save", "Load", "System Save", "Rest", "Change BGM", "Dressing Room", "Return to Title",
          "Quit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameModeSaveLoad* m = open(c.conditions);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->menu().options(), c.texts);
        EXPECT_EQ(m->menu().helpLabel(), "Select");
        EXPECT_EQ(m->menu().visibleRows(), static_cast<std::int32_t>(c.texts.size()));
        EXPECT_TRUE(m->menu().isOpen());
        EXPECT_FLOAT_EQ(m->menu().getMenuRect().x, 70.0f);
        EXPECT_FLOAT_EQ(m->menu().getMenuRect().y, 225.0f);
        // The expected position comes from the expected texts: in the full list "Change BGM" has
        // index 4, so musicEntry must be 5; without it, -1.
        const auto bgm = std::find(c.texts.begin(), c.texts.end(), "Change BGM");
        EXPECT_EQ(m->musicEntry(),
                  bgm == c.texts.end() ? -1 : static_cast<std::int32_t>(bgm - c.texts.begin()) + 1);
        // The first visit after the ending stores the clear-data flag.
        EXPECT_EQ(isClearDataSaved(), c.conditions.clearSaved || c.conditions.clearFlag != 0);
        manager.requestClearLayer(0);
        manager.processRequests();
        // open creates a pack when asked but never removes one, so a leftover would add "Change
        // BGM" to the next case.
        DLCBgm::destroy();
    }
}

// ---- Closing and declining -------------------------------------------------------------------

TEST_F(SaveMenuTest, TheCallerRunsBelowUntilTheMenuIsCancelled) {
    GameModeSaveLoad* m = open();
    ASSERT_NE(m, nullptr);
    frames(3);
    // Exactly one update per frame: the menu passes the frame on, and the caller is not run a
    // second time by the manager.
    EXPECT_EQ(caller->updates, 3);
    EXPECT_EQ(caller->draws, 3);
    // The pop is carried out within the same frame.
    pressed(scripted_pad::kCancel);
    expectClosed();
    // Closing uncovers the existing caller and creates no mode.
    EXPECT_TRUE(built.empty());
}

TEST_F(SaveMenuTest, DecliningReturnToTitleClosesTheMenu) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "No");
        GameModeSaveLoad* m = open();
        choose("Return to Title");
        ASSERT_TRUE(m->isTitleQuestion());
        EXPECT_EQ(m->confirm().options(), (std::vector<std::string>{"Yes", "No"}));
        EXPECT_EQ(m->confirm().helpLabel(), "");
        // The question opens on "No".
        EXPECT_EQ(m->confirm().getCursor(), 1);
        // Ready within the frame of the decision: ask moves the list on by 0.32 s at once and the
        // same frame's update adds 0.25 s.
        EXPECT_EQ(m->confirm().getState(), BalloonSelect::STATE_ACTIVE);
        EXPECT_EQ(m->message().messageNumber(), GameModeSaveLoad::kMessageTitle);
        EXPECT_FALSE(m->message().balloon().inputEnabled());
        EXPECT_FALSE(m->menu().isActive());
        // The press sets the close request and the helper's extra frame carries it out. From then
        // on m points to a menu that is gone, so the checks below go through menu().
        answer(1, cancel);
        frame();
        expectClosed();
        EXPECT_FALSE(wasBuilt(GAME_MODE_TYPE_INFO_TITLE));
        manager.requestClearLayer(0);
        manager.processRequests();
    }
}

TEST_F(SaveMenuTest, DecliningQuitOrSystemSaveReturnsToTheMenu) {
    // Gives the exit request somewhere to be recorded, so the test can show that declining Quit
    // leaves it at 0.
    vantor::VNFramework framework;
    struct Case {
        const char* entry;
        std::int32_t message;
        bool cancel;
    };
    const Case cases[] = {
        {"Quit", GameModeSaveLoad::kMessageQuit, false},
        {"Quit", GameModeSaveLoad::kMessageQuit, true},
        {"System Save", GameModeSaveLoad::kMessageSystemSave, false},
        {"System Save", GameModeSaveLoad::kMessageSystemSave, true},
    };
    // Opened once for all four cases, so each one also shows that the menu left by the previous
    // answer can be used again.
    GameModeSaveLoad* m = open({.clearSaved = true});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + (c.cancel ? " cancel" : " No"));
        choose(c.entry);
        EXPECT_TRUE(m->isQuitQuestion() || m->isSystemSaveQuestion());
        EXPECT_EQ(m->message().messageNumber(), c.message);
        EXPECT_EQ(m->confirm().getCursor(), 1);
        // Unanswered, the question stays.
        frames(8);
        EXPECT_TRUE(m->isQuitQuestion() || m->isSystemSaveQuestion());
        answer(1, c.cancel);
        frame();
        expectMenuBack();
        frames(8);
        EXPECT_EQ(menu(), m);
        EXPECT_EQ(framework.exitRequested.load(), 0);
        EXPECT_EQ(hooks.systemWrites, 0);
        // The save-data manager is created after a "Yes", never by merely asking.
        EXPECT_EQ(m->saveManager(), nullptr);
    }
    // The menu answers again.
    pressed(scripted_pad::kCancel);
    frame();
    expectClosed();
}

// ---- Save ------------------------------------------------------------------------------------

TEST_F(SaveMenuTest, SaveFadesThenOpensTheSlotScreenAndClosesAfterIt) {
    for (const bool written : {true, false}) {
        SCOPED_TRACE(written ? "written" : "cancelled");
        // The check below wants exactly one request, so those of the first round have to go.
        slotRequests.clear();
        GameModeSaveLoad* m = open();
        choose("Save");
        // Updated once more in the frame of the decision, then no longer.
        ASSERT_EQ(caller->updates, 1);
        EXPECT_EQ(saveMenuPicture(m), GameModeSaveLoad::kPictureFaded);
        EXPECT_TRUE(m->pictures().isAnyFading());
        EXPECT_TRUE(m->isCallerStopped());
        EXPECT_NE(m->saveManager(), nullptr);
        EXPECT_FALSE(m->menu().isActive());
        // The caller no longer updates, but is still drawn below.
        const int draws = caller->draws;
        // 1.5 s after the decision nothing is asked for yet; a frame later the slot screen is.
        frames(5);
        EXPECT_TRUE(slotRequests.empty());
        EXPECT_FALSE(m->isBusy());
        frame();
        ASSERT_EQ(slotRequests.size(), 1u);
        EXPECT_TRUE(m->isBusy());
        EXPECT_FALSE(slotRequests[0].saveFlag);
        // The slot screen is given the manager's own buffer and not a copy, so what it does to the
        // image reaches the manager directly.
        EXPECT_EQ(slotRequests[0].saveValueA, &m->saveManager()->userImage());
        EXPECT_GE(m->saveManager()->userImage().getLength(), kUserImageSize);
        EXPECT_EQ(caller->updates, 1);
        EXPECT_GT(caller->draws, draws);
        // The slot screen reports nothing for a while: the menu waits.
        frames(4);
        EXPECT_EQ(menu(), m);
        EXPECT_TRUE(m->isBusy());

        (written ? saveWrittenFlag : saveCancelledFlag) = 1;
        frame();
        expectClosed();
        // The poll has taken the report back, so the next action does not find it again.
        EXPECT_EQ(saveWrittenFlag + saveCancelledFlag, 0);
    }
}

TEST_F(SaveMenuTest, ASaveThatCannotOpenTheSlotScreenReturnsToTheMenu) {
    // Makes the hook refuse, which save passes on as a negative result; the menu then ends the
    // action without ever polling.
    hooks.openResult = -1;
    GameModeSaveLoad* m = open();
    choose("Save");
    frames(6);
    // Proves that the slot screen was asked for and refused, rather than never reached.
    EXPECT_EQ(hooks.opens, 1);
    expectMenuBack();
    EXPECT_EQ(m->pictures().pictureCount(), 0u);  // picture 1 shows nothing
}

TEST_F(SaveMenuTest, SystemSaveWritesTheSystemFileAndCloses) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "write fails" : "written");
        hooks.failSystemWrite = fails;
        hooks.systemWrites = 0;
        // Removes the file of the round before, so that its existence tells about this round's
        // write alone.
        std::filesystem::remove_all(mounted->folder() / "SAVEDATA");
        GameModeSaveLoad* m = open({.clearSaved = true});
        choose("System Save");
        // The timer goes on through the question: 0.25 at the decision, 0.5 at the answer and 0.75
        // after the helper's extra frame. Three more frames reach exactly 1.5, and the fourth, at
        // 1.75, writes.
        answer(0);
        EXPECT_FALSE(m->isSystemSaveQuestion());
        ASSERT_NE(m->saveManager(), nullptr);
        // Written once 1.5 s have passed since the decision (three frames ago), and closed.
        frames(3);
        EXPECT_EQ(hooks.systemWrites, 0);
        EXPECT_EQ(menu(), m);
        frame();
        EXPECT_EQ(hooks.systemWrites, 1);
        // The forced failure returns before the real writer is called, so no file may appear, yet
        // the menu closes in both rounds.
        EXPECT_EQ(std::filesystem::exists(mounted->folder() / "SAVEDATA" / "SYSTEM.DAT"), !fails);
        expectClosed();
        EXPECT_EQ(hooks.opens, 0);
    }
}

// ---- Load ------------------------------------------------------------------------------------

TEST_F(SaveMenuTest, ALoadedGameStartsAndTheCalendarIsRefreshed) {
    GameModeSaveLoad* m = open();
    (new AdvertiseCore())->start(0, true, AdvertiseCore::kDefaultInterval);
    // Any location other than the cleared one will do; it lets the checks below see that the load
    // wiped it.
    setLastLocation(1, 2, 3);
    startLoad();
    // The advertisement is reset when the load starts, before any result is known.
    EXPECT_FALSE(AdvertiseCore::instance()->repeat());
    ASSERT_EQ(slotRequests.size(), 1u);
    EXPECT_TRUE(slotRequests[0].saveFlag);
    EXPECT_EQ(slotRequests[0].saveValueA, &loadedImage());

    ByteBuffer& image = loadedImage();
    // A begun and finished image without a single block is enough to count as a loadable save.
    ASSERT_TRUE(beginSaveImage(image, kUserImageSize));
    finishSaveImage(image);
    // Reports the image as read. The manager looks at the buffer on its next poll, so the contents
    // must be complete before this is set.
    imageLoadedFlag = 1;
    frame();
    ASSERT_EQ(hooks.started.size(), 1u);
    EXPECT_EQ(hooks.started[0], &manager);
    EXPECT_EQ(lastLocation().kind, -1);
    EXPECT_EQ(lastLocation().id, 0);
    EXPECT_EQ(CalendarHud::instance().dateTimeUpdates(), 2);
    // The loaded game was just recorded by the hook, so the menu is still on the manager and has
    // to be back in its resting state.
    expectMenuBack();
    EXPECT_EQ(m->pictures().pictureCount(), 0u);  // picture 1 shows nothing
    delete AdvertiseCore::instance();
}

TEST_F(SaveMenuTest, ACancelledLoadClosesTheMenu) {
    open();
    startLoad();
    // One poll without a report comes first, so the cancel arrives while the menu is already
    // waiting.
    frame();
    loadCancelledFlag = 1;
    frames(2);
    expectClosed();
    EXPECT_TRUE(hooks.started.empty());
}

TEST_F(SaveMenuTest, AnUnusableImageIsShownThenTitleOrMenu) {
    struct Case {
        const char* name;
        std::function<void(ByteBuffer&)> fill;
        std::int32_t message;
        bool resets;
    };
    // The two codes share the error text's path and differ in what follows: the first wipes the
    // game and leads to the title, the second leaves the game untouched and returns to the menu.
    const Case cases[] = {
        {"-3 header",
         [](ByteBuffer& image) {
             ASSERT_TRUE(beginSaveImage(image, kUserImageSize));
             finishSaveImage(image);
             // Done after the image is finished, so everything but the first four bytes is as a
             // proper save would have it.
             std::memset(image.getData(), 0, 4);  // no version
         },
         GameModeSaveLoad::kMessageReset, true},
        {"-4 play-go",
         [](ByteBuffer& image) {
             ASSERT_TRUE(beginSaveImage(image, kUserImageSize));
             SaveImageCursor cursor;
             cursor.bindForWrite(image);
             cursor.beginBlock("PlayGo");  // empty: the read fails
             cursor.endBlock();
             finishSaveImage(image);
         },
         GameModeSaveLoad::kMessagePlayGo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vantor::testing_support::RecordingPartyServices party;
        const vantor::testing_support::ScopedPartyServices installed(party);
        // A value no reset would produce: 0 afterwards proves the wipe, and 1234 that nothing was
        // touched.
        setPlaySeconds(1234);
        // startLoad insists on exactly one opening, so the count starts over for each case.
        hooks.opens = 0;
        built.clear();

        GameModeSaveLoad* m = open();
        startLoad();
        c.fill(loadedImage());
        imageLoadedFlag = 1;
        frame();
        EXPECT_TRUE(m->isErrorShown());
        EXPECT_EQ(m->message().messageNumber(), c.message);
        EXPECT_TRUE(m->message().balloon().inputEnabled());
        // The action has ended, but the menu must not wake while the error text is waiting for the
        // button.
        EXPECT_FALSE(m->menu().isActive());
        EXPECT_FALSE(m->isBusy());
        EXPECT_EQ(m->pictures().pictureCount(), 0u);  // picture 1 shows nothing
        if (c.resets) {
            EXPECT_EQ(getPlaySeconds(), 0);
            const auto log = newGameResetLog();
            EXPECT_NE(std::find(log.begin(), log.end(), std::string("resetPlayTime")), log.end());
            // After the wipe the first slot holds member 0; in the other case it still holds -1,
            // as no member was added.
            EXPECT_EQ(party.roster.roster[0], 0);
        } else {
            EXPECT_EQ(getPlaySeconds(), 1234);
            EXPECT_EQ(party.roster.roster[0], -1);
        }
        // The text stays until its balloon closes.
        frames(4);
        EXPECT_TRUE(m->isErrorShown());
        closeMessage();
        if (c.resets) {
            // The request for the title is made and carried out in the frame in which the balloon
            // starts to close, so m must no longer be used here.
            EXPECT_EQ(menu(), nullptr);
            EXPECT_TRUE(wasBuilt(GAME_MODE_TYPE_INFO_TITLE));
            ASSERT_NE(manager.topMode(0), nullptr);
            EXPECT_EQ(manager.topMode(0)->getType(), GAME_MODE_TYPE_INFO_TITLE);
            EXPECT_EQ(manager.findModeInAllGroups(GAME_MODE_TYPE_INFO_FIELDMAP, 2), nullptr);
        } else {
            expectMenuBack();
            EXPECT_FALSE(wasBuilt(GAME_MODE_TYPE_INFO_TITLE));
        }
        manager.requestClearLayer(0);
        manager.processRequests();
        clearSaveResultFlags();
    }
    // The play time is global and the last case leaves 1234 in it.
    setPlaySeconds(0);
}

TEST_F(SaveMenuTest, AnImageThatCannotBeAppliedReturnsToTheMenu) {
    // An empty image is no load: the poll answers -1 and nothing more will come.
    open();
    startLoad();
    imageLoadedFlag = 1;
    frame();
    expectMenuBack();
    EXPECT_TRUE(hooks.started.empty());
}

// After a failed load the manager stays; the questions still wait for their answers.
TEST_F(SaveMenuTest, AfterALoadErrorTheQuestionsStillReadTheirAnswers) {
    vantor::VNFramework framework;
    GameModeSaveLoad* m = open({.clearSaved = true});
    startLoad();
    // Makes the next poll answer with this code, so no damaged image has to be built to get the
    // error.
    m->saveManager()->scriptNextPoll(kSaveResultPlayGo);
    frame();
    closeMessage();
    expectMenuBack();
    // The manager left from the load is what this test is about: its presence must not make a
    // later question start or poll anything.
    ASSERT_NE(m->saveManager(), nullptr);

    for (const char* entry : {"Quit", "System Save"}) {
        SCOPED_TRACE(entry);
        choose(entry);
        // Two seconds without an answer. If the kept manager were taken for pending work, the
        // delay would be over by now and the menu busy.
        frames(8);
        EXPECT_FALSE(m->isBusy());
        answer(1);
        frame();
        expectMenuBack();
        frames(8);
        expectMenuBack();
    }
    EXPECT_EQ(hooks.systemWrites, 0);
    // Still the one opening from the load at the start.
    EXPECT_EQ(hooks.opens, 1);

    // Comes last because declining it closes the menu, while the other two lead back to it.
    choose("Return to Title");
    frames(8);
    EXPECT_TRUE(m->isTitleQuestion());
    EXPECT_FALSE(m->isBusy());
    EXPECT_FALSE(wasBuilt(GAME_MODE_TYPE_INFO_TITLE));
    answer(1);
    frame();
    expectClosed();
    EXPECT_EQ(framework.exitRequested.load(), 0);
}

// ---- Leaving ---------------------------------------------------------------------------------

TEST_F(SaveMenuTest, QuitAndReturnToTitleLeaveAfterTheFade) {
    // Music plays on channel 0 of the engine's channels over the audio stand-in.
    z64test::SoundSession sound;
    ASSERT_TRUE(sound.ok());
    sound.writeMusic(0);
    for (const bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "Quit" : "Return to Title");
        vantor::VNFramework framework;
        (new AdvertiseCore())->start(0, true, AdvertiseCore::kDefaultInterval);
        built.clear();
        GameModeSaveLoad* m = open();
        choose(quit ? "Quit" : "Return to Title");
        // The question opens on "No", so the cursor has to be moved for the way out.
        m->confirm().setCursor(0);
        // Started after the question is up and before the answer, so the fade seen below can be
        // put down to the "Yes".
        playBgm(0, 0, -1, -1, true, false);
        ASSERT_TRUE(sound.settleMusic());
        ASSERT_NE(sound.musicState(0) & msnd::STR_STATE_PLAYING, 0u);
        // The answer is read in the frame of the press: the music fades out over a second, the
        // picture fades in and the timer runs twice as fast.
        pressed(scripted_pad::kConfirm);
        ASSERT_TRUE(sound.settleMusic());
        EXPECT_EQ(sound.musicState(0) & (msnd::STR_STATE_PLAYING | msnd::STR_STATE_FADING_OUT),
                  msnd::STR_STATE_PLAYING | msnd::STR_STATE_FADING_OUT);
        // A second of fade: still sounding after half of it.
        sound.rig().render(50);
        EXPECT_NE(sound.musicState(0) & msnd::STR_STATE_PLAYING, 0u);
        EXPECT_TRUE(m->isBusy());
        EXPECT_EQ(saveMenuPicture(m), GameModeSaveLoad::kPictureFaded);
        EXPECT_TRUE(m->pictures().isAnyFading());
        // The answer sets the timer to 0 and the same frame's wait adds one frame.
        EXPECT_FLOAT_EQ(m->timer(), kFrame);
        frames(2);
        // Each further frame counts twice, once in runChosen and once in the wait: 0.25, then
        // 0.75, then 1.25.
        EXPECT_FLOAT_EQ(m->timer(), 5 * kFrame);
        // The half-second picture fade is over but the timer has not passed 1.5, so both
        // conditions are shown to be needed.
        EXPECT_FALSE(m->pictures().isAnyFading());
        EXPECT_EQ(framework.exitRequested.load(), 0);
        EXPECT_FALSE(wasBuilt(GAME_MODE_TYPE_INFO_TITLE));
        EXPECT_TRUE(AdvertiseCore::instance()->repeat());
        // Brings the timer to 1.75, past the delay, so this is the frame in which the menu leaves.
        const bool running = frame();
        EXPECT_FALSE(AdvertiseCore::instance()->repeat());
        if (quit) {
            EXPECT_FALSE(running);
            EXPECT_EQ(framework.exitRequested.load(), 1);
            // Quitting removes no mode; it just asks the program to end, and the manager's update
            // reports that by returning false.
            EXPECT_EQ(menu(), m);
            framework.exitRequested = 0;
        } else {
            EXPECT_EQ(framework.exitRequested.load(), 0);
            EXPECT_EQ(menu(), nullptr);
            // Going to the title clears the whole layer, so the caller goes with the menu.
            EXPECT_EQ(manager.findModeInAllGroups(GAME_MODE_TYPE_INFO_FIELDMAP, 2), nullptr);
            ASSERT_NE(manager.topMode(0), nullptr);
            EXPECT_EQ(manager.topMode(0)->getType(), GAME_MODE_TYPE_INFO_TITLE);
        }
        EXPECT_EQ(hooks.opens, 0);
        manager.requestClearLayer(0);
        manager.processRequests();
        delete AdvertiseCore::instance();
    }
}

// ---- Hand-overs ------------------------------------------------------------------------------

TEST_F(SaveMenuTest, RestMusicAndDressingRoomReplaceTheMenu) {
    // The expectation is a function because each entry leads to a different class, and a wrong or
    // absent mode turns into null in the cast and fails.
    struct Case {
        const char* entry;
        std::function<bool(IGameMode*)> expected;
    };
    const Case cases[] = {
        {"Rest",
         [](IGameMode* mode) {
             auto* calendar = dynamic_cast<CalendarMenu*>(mode);
             return calendar != nullptr && calendar->mode == 0;
         }},
        {"Change BGM",
         [](IGameMode* mode) {
             auto* music = dynamic_cast<DLCBgmMenu*>(mode);
             return music != nullptr && music->param == GAME_MODE_TYPE_INFO_SAVELOAD;
         }},
        {"Dressing Room",
         [](IGameMode* mode) {
             auto* costume = dynamic_cast<GameModeCostume*>(mode);
             return costume != nullptr && costume->param == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // All conditions are met at once so that every entry is present; Rest in particular needs
        // the world map and its event together.
        open({.worldMap = true, .restEvent = true, .musicPack = true, .costumeOpen = true});
        choose(c.entry);
        EXPECT_EQ(menu(), nullptr);
        // The caller's group and the new mode's: the menu's group was replaced, not covered, and
        // the change happened in the frame of the decision.
        ASSERT_EQ(manager.groups(0).size(), 2u);
        EXPECT_EQ(manager.groups(0)[0].front(), caller);
        EXPECT_TRUE(c.expected(manager.topMode(0)));
        manager.requestClearLayer(0);
        manager.processRequests();
        DLCBgm::destroy();
    }
}

// ---- Drawing -------------------------------------------------------------------------------

// A loaded screen pointer over a device of its own.
class SaveMenuPointerTest : public vantor::testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        // A failed assertion in the base SetUp returns from that function alone, so it has to be
        // checked before anything is built on the device.
        if (HasFatalFailure()) return;
        pointer = std::make_unique<vantor::UIScreenPointer>();
    }
    void releaseServices() override {
        // The pointer goes first, while the services that the base class releases are still there.
        pointer.reset();
        UILayoutTest::releaseServices();
    }

    std::unique_ptr<vantor::UIScreenPointer> pointer;
};

TEST_F(SaveMenuPointerTest, TheDrawHidesTheScreenPointer) {
    // Neither manager nor caller: the world-map check then counts as false and the draw skips the
    // mode below. No manager will push the menu either, so onPushed is called by hand to build the
    // list.
    GameModeSaveLoad mode(nullptr, nullptr, 0);
    mode.onPushed();
    // Without a pointer layout the draw goes on all the same.
    EXPECT_TRUE(mode.draw());
    writeLayout("screen_pointer/uil_screen_pointer.xml",
                "<root><sprite name=\"screen_pointer\" scale=\"16,16,1\"/></root>");
    ASSERT_TRUE(pointer->load(false));
    // The pointer has to be visible beforehand, or the check after the draw would prove nothing.
    ASSERT_TRUE(pointer->isVisible());
    EXPECT_TRUE(mode.draw());
    EXPECT_FALSE(pointer->isVisible());
}

}  // namespace
