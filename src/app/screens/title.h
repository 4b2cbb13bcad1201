// The title screen (game mode 3): the demo movie, press start, the title menu over the town scene,
// and from it the options, the costume change, the extras, the load of a saved game, or a new
// game that replaces the title with the field.
//
// The screen flow runs on a UtilMode<Title> of twelve steps (see Step); each step change asks the
// manager for another pass in the same frame. Back from the menu, press start takes no press
// until its buttons have all been up, so that one held key cannot cycle the two steps. Modes the
// title asks for come in a group above its own, so the title is neither updated nor drawn until
// they are gone. A title built while the framework is exiting loads its layout and nothing else,
// and stays inert; one pushed while exiting starts nothing. While a title lives, currentTitle()
// names it. Game thread only.
#pragma once

#include <cstdint>

#include "app/input/pad_controller.h"
#include "app/modes/game_mode.h"
#include "app/modes/core/util_mode.h"
#include "app/screens/title_scene.h"
#include "camera/camera/util_move.h"

class Contrast;
class EventExec;
class SaveDataManager;
class TitleLoadStep;

namespace vantor {
class UIDataBase;
class UIImage;
class UINode;
}  // namespace vantor

class Title : public GameModeBase {
public:
    static constexpr const char* kLayoutPath = "Saves/ui/z64_title/uil_title02.xml";

    // Step ids, in the order they are added.
    enum Step : std::int32_t {
        STEP_SETTLE_SAVE = 0,
        STEP_SAVE_SYSTEM = 1,  // never requested by the title itself
        STEP_DEMO_MOVIE = 2,
        STEP_PRESS_START = 3,
        STEP_MENU = 4,
        STEP_LOAD = 5,
        STEP_LOAD_OTHER = 6,
        STEP_DECIDED = 7,
        STEP_MESSAGE = 8,  // never requested; it does nothing
        STEP_BACK = 9,
        STEP_IDLE = 10,
        STEP_NEW_GAME = 11,
    };
    // Menu entries, in cursor order.
    enum Choice : std::int32_t {
        CHOICE_NEW_GAME = 0,
        CHOICE_LOAD = 1,
        CHOICE_LOAD_OTHER = 2,
        CHOICE_OPTIONS = 3,
        CHOICE_COSTUME = 4,
        CHOICE_EXTRAS = 5,
    };
    static constexpr std::int32_t kMenuItems = 6;
    static constexpr const char* kMenuItemNames[kMenuItems] = {
        "menu/new_game", "menu/load_game",    "menu/network_load",
        "menu/setting",  "menu/changingroom", "menu/extra"};
    // Items stack from this position at this spacing; the cursor line sits kLineBelowItem lower.
    static constexpr float kMenuTop = -43.0f;
    static constexpr float kMenuSpacing = 52.0f;
    static constexpr float kLineBelowItem = 43.0f;
    static constexpr float kLineSeconds = 0.1f;
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr float kMusicFadeSeconds = 1.0f;
    static constexpr float kIdleSeconds = 42.8f;
    static constexpr float kLoadDelay = 0.3f;
    static constexpr std::int32_t kMusic = 150;
    static constexpr std::int32_t kMusicAfterClear = 151;
    static constexpr std::int32_t kPressStartSound = 271;
    static constexpr std::int32_t kDecideSound = 256;
    static constexpr std::int32_t kVoiceSlot = 1;
    static constexpr std::int32_t kVoiceColumns = 18;
    // First voice of rows 0 (press start), 1 and 3 (load), 2 (extras), 4 (options).
    static constexpr std::int32_t kVoiceRows[5] = {12366, 12384, 12402, 12420, 12438};
    static constexpr std::int32_t kCostumeVoices[4] = {12456, 12458, 12459, 12461};
    // Events of a new game: the one started on the choice, the one started with the set-up.
    static constexpr std::int32_t kNewGameEvent = 1;
    static constexpr std::int32_t kNewGameSetUpEvent = 2;
    // The new game's clock.
    static constexpr std::int32_t kNewGameHour = 10;
    static constexpr std::int32_t kNewGameMinute = 1;

    explicit Title(GameModeManager* manager);
    ~Title() override;

    bool preUpdate(float dt) override;
    bool postUpdate(float dt) override;
    bool draw() override;
    void onPushed() override;

    // Commands go to the character's receiver first, then to the camera's.
    bool dispatchCommand(const EventCommand& cmd) override;
    bool continueCommand(float dt, const EventCommand& cmd) override;
    bool acceptsCommand(const EventCommand& cmd) override;
    void runCommandQueue(float dt) override;
    bool queryWait(const EventCommand& cmd, bool& done) override;
    bool queryValue(const EventCommand& cmd, EventQueryResult* result) override;
    void onEventsBegin() override;
    void onEventsEnd() override;

    // The current step's id (-1 while none runs), and a step requested from outside the title's
    // own flow (step 1 is reached only this way).
    std::int32_t currentStep() const;
    void requestStep(std::int32_t id);

    // ---- State for tests and the headless run ---------------------------------------------------
    bool isInert() const { return m_inert; }
    vantor::UIDataBase* layout() const { return m_layout; }
    vantor::UINode* pressStartNode() const { return m_pressStart; }
    vantor::UINode* menuNode() const { return m_menu; }
    vantor::UINode* cursorLine() const { return m_line; }
    vantor::UIImage* menuItem(std::int32_t index) const;
    const vantor::VNPadController& padController() const { return m_pad; }
    const UtilMove<float>& lineTween() const { return m_lineTween; }
    std::int32_t highlighted() const { return m_highlighted; }
    Contrast* contrast() const { return m_contrast; }
    SaveDataManager* saveManager() const { return m_saveManager; }
    TitleLoadStep* loader() const { return m_loader; }
    TitleScene& scene() { return m_scene; }
    bool anySaveSlot() const { return m_anySave; }
    bool clearDataSaved() const { return m_clearData; }
    bool changingRoomOpen() const { return m_changingRoom; }
    float timer() const { return m_timer; }

protected:
    // The receivers commands are handed to; the background scene's by default.
    virtual EventExec* characterReceiver();
    virtual EventExec* cameraReceiver();

private:
    using Steps = UtilMode<Title>;

    // Hands one line to the trace hook.
    static void trace(const char* line);

    void findNodes();
    void addSteps();
    void goStep(std::int32_t id);
    void drawContrast();
    void onStepChanged();
    bool isItemShown(std::int32_t item) const;
    void setItemImage(std::int32_t item, std::int32_t imageNo);
    void placeLine();
    void buildMenu(std::int32_t cursor);
    void advanceLineTween(float dt);
    void moveHighlight(std::int32_t item);
    void showPressStart(bool on);
    void readSaveFlags();
    void playMusic();
    void playRowVoice(std::int32_t row);
    void actOnChoice(std::int32_t choice);
    void setUpNewGame();
    // One step of the load flow: the loader 0.3 s after the step began, then its updates.
    void runLoader(float dt, std::uint8_t source);

    void enterSettleSave();
    std::int32_t updateSettleSave(float dt);
    void enterSaveSystem();
    std::int32_t updateSaveSystem(float dt);
    void enterDemoMovie();
    std::int32_t updateDemoMovie(float dt);
    void enterPressStart();
    std::int32_t updatePressStart(float dt);
    void enterMenu();
    std::int32_t updateMenu(float dt);
    void enterLoad();
    std::int32_t updateLoad(float dt);
    void enterLoadOther();
    std::int32_t updateLoadOther(float dt);
    void enterDecided();
    std::int32_t updateDecided(float dt);
    void enterBack();
    std::int32_t updateBack(float dt);
    void enterIdle();
    std::int32_t updateIdle(float dt);
    void enterNewGame();
    std::int32_t updateNewGame(float dt);

    vantor::UIDataBase* m_layout = nullptr;
    vantor::UINode* m_pressStart = nullptr;
    vantor::UINode* m_menu = nullptr;
    vantor::UINode* m_items[kMenuItems] = {};
    vantor::UINode* m_line = nullptr;
    float m_itemY[kMenuItems] = {};
    UtilMove<float> m_lineTween;
    std::int32_t m_highlighted = 0;
    vantor::VNPadController m_pad;
    TitleLoadStep* m_loader = nullptr;
    Contrast* m_contrast = nullptr;
    SaveDataManager* m_saveManager = nullptr;
    Steps* m_steps = nullptr;
    bool m_anySave = false;
    bool m_clearData = false;
    bool m_changingRoom = false;
    float m_timer = 0.0f;
    std::int32_t m_demoIndex = 0;
    std::int32_t m_previousStep = -1;
    bool m_newGameSetUp = false;
    bool m_pressStartWaits = false;
    bool m_inert = false;
    TitleScene m_scene;
};

// The live title, or null.
Title* currentTitle();

// Receives one line per step change of a title ("step 3") and per call of its new-game set-up,
// in order, for tests and headless runs; null (the default) reports nothing.
using TitleTraceHook = void (*)(const char* line);
void setTitleTraceHook(TitleTraceHook hook);
