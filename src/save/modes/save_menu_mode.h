// The save point's system menu (game mode 22): Save, Load, System Save, Rest, Change BGM,
// Dressing Room, Return to Title and Quit, each driven to its end.
//
// The menu writes nothing itself: Save, Load and System Save go through a save-data manager it
// creates on first use and keeps until it is destroyed; the other entries hand over to other
// modes, go back to the title or end the program. While it is up the caller (the mode below)
// keeps updating and drawing beneath it until a Save or Load starts. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/modes/game_mode.h"
#include "app/modes/placeholder_modes.h"
#include "widgets/balloon/balloon.h"
#include "widgets/balloon/talk_message.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"
#include "widgets/screen/ipu_manager.h"

class SaveDataManager;

class GameModeSaveLoad : public GameModeBase {
public:
    // Action numbers of the entries.
    static constexpr std::int32_t kActionSave = 1;
    static constexpr std::int32_t kActionLoad = 2;
    static constexpr std::int32_t kActionSystemSave = 5;
    static constexpr std::int32_t kActionRest = 6;
    static constexpr std::int32_t kActionChangeBgm = 7;
    static constexpr std::int32_t kActionTitle = 9;
    static constexpr std::int32_t kActionQuit = 10;
    static constexpr std::int32_t kActionDressingRoom = 11;

    // Questions and error texts (system message numbers).
    static constexpr std::int32_t kMessageSystemSave = 912;
    static constexpr std::int32_t kMessageTitle = 869;
    static constexpr std::int32_t kMessageQuit = 911;
    static constexpr std::int32_t kMessageReset = 695;
    static constexpr std::int32_t kMessagePlayGo = 697;

    // Where the menu sits, and the pictures of the fade.
    static constexpr float kMenuX = 70.0f;
    static constexpr float kMenuY = 225.0f;
    static constexpr std::int32_t kPictureFaded = 2;
    static constexpr std::int32_t kPictureClear = 1;
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr float kMusicFadeSeconds = 1.0f;
    // Seconds from a decision to the start of its action.
    static constexpr float kActionDelay = 1.5f;
    // The event that opens resting at the save point.
    static constexpr std::int32_t kRestEvent = 184;

    // caller: the field or world-map mode below the menu (not owned); param: the request's
    // value, carried.
    GameModeSaveLoad(GameModeManager* manager, GameModeBase* caller, std::int32_t param);
    ~GameModeSaveLoad() override;

    bool preUpdate(float dt) override;
    bool update(float dt) override;
    bool postUpdate(float dt) override;
    bool draw() override;
    void onPushed() override;

    // The entries' actions in list order, by the current conditions.
    std::vector<std::int32_t> entryActions() const;
    // The action of the 1-based entry position, -1 outside the list.
    std::int32_t actionOfEntry(std::int32_t entry) const;

    BalloonSelect& menu() { return m_menu; }
    BalloonSelect& confirm() { return m_confirm; }
    TalkMessage& message() { return m_message; }
    IpuManager& pictures() { return m_pictures; }
    // Null until the first Save, Load or System Save.
    SaveDataManager* saveManager() const { return m_saveManager; }
    // The texts the menu was built with.
    const std::vector<std::string>& entryTexts() const { return m_entryTexts; }
    // 1-based position of the decided entry, -1 while none.
    std::int32_t chosenEntry() const { return m_chosen; }
    // Position of "Change BGM", -1 when absent.
    std::int32_t musicEntry() const { return m_musicEntry; }
    bool isBusy() const { return m_busy; }
    bool isTitleQuestion() const { return m_titleQuestion; }
    bool isQuitQuestion() const { return m_quitQuestion; }
    bool isSystemSaveQuestion() const { return m_systemSaveQuestion; }
    bool isErrorShown() const { return m_errorShown; }
    bool isCallerStopped() const { return m_callerStopped; }
    bool isCloseRequested() const { return m_closeRequested; }
    float timer() const { return m_timer; }

    // The mode below the menu, followed only while it lives.
    RequesterLink caller;
    std::int32_t param;

private:
    bool anyQuestion() const { return m_titleQuestion || m_quitQuestion || m_systemSaveQuestion; }
    void buildMenu();
    void ask(std::int32_t message);
    // The confirm's answer: 1 yes, 0 no or cancelled, -1 none yet.
    std::int32_t answer() const;
    // False when the decision hands over to another mode (the frame stops there).
    bool decide();
    void runChosen(float dt);
    void pollSaveManager();
    void finish();
    void startLeaving();
    void goToTitle();
    void startManagerAction();
    void requestClose();
    void ensureSaveManager();

    BalloonSelect m_menu{1};
    BalloonSelect m_confirm{2};
    TalkMessage m_message;
    IpuManager m_pictures;
    SaveDataManager* m_saveManager = nullptr;
    std::vector<std::string> m_entryTexts;
    float m_timer = 0.0f;
    std::int32_t m_chosen = -1;
    std::int32_t m_musicEntry = -1;
    std::int32_t m_menuResult = BalloonSelect::RESULT_NONE;
    bool m_busy = false;
    bool m_titleQuestion = false;
    bool m_quitQuestion = false;
    bool m_systemSaveQuestion = false;
    bool m_closeRequested = false;
    bool m_errorShown = false;
    bool m_backToTitle = false;
    bool m_callerStopped = false;
    // A Save, Load or System Save waits for its start, and one runs on the manager; a manager
    // kept from an earlier action is otherwise neither started nor polled.
    bool m_managerActionPending = false;
    bool m_managerActionRunning = false;
    bool m_popRequested = false;
};
