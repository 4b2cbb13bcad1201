// The clear-data save mode (game mode 10): after the ending, the event script runs it to ask
// whether to save clear data and to save it.
//
// Command words: kCommandStart begins the flow (clear data marked, work flag 1 at 2, the first
// question); kCommandWaitFinished keeps the event waiting until the flow is over; the wait query
// accepts kCommandWaitAccepted at once. The flow: Q1; "No" asks Q2; "Yes" to Q1 or "No" to Q2 or
// Q3 saves through the save-slot screen; a cancelled slot screen asks Q3; "Yes" to Q2 or Q3
// leaves without saving, the clear-data byte as it was and work flag 1 at 1. balloonContrastHidden
// is 1 while a question or the save-slot screen is up, 0 once the save ended, was cancelled or
// the player left.
//
// While the mode lives it is in list 5 of the object registry. Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/game_mode.h"

class IpuManager;
class SaveDataManager;

// The step of the flow, 0..9: 1/3/5 show Q1/Q2/Q3, 2/4/6 wait for the answer, 7 starts the
// save, 8 polls it, 9 done. Process-wide.
extern std::int32_t clearSaveStep;

class ClearSaveGameMode : public EventExecGameModeBase {
public:
    static constexpr std::int32_t kCommandStart = 0x75000033;
    static constexpr std::int32_t kCommandWaitFinished = 0x75000034;
    static constexpr std::int32_t kCommandWaitAccepted = 0x75000035;
    // The full-screen picture behind the questions.
    static constexpr std::int32_t kPicture = 2;
    // The registry list the mode keeps itself in.
    static constexpr int kRegistryList = 5;
    // The global word that counts clear-data saves.
    static constexpr std::int32_t kGlobalClearSaveCount = 11;

    static const char* const kQuestion1;
    static const char* const kQuestion2;
    static const char* const kQuestion3;

    explicit ClearSaveGameMode(GameModeManager* manager);
    ~ClearSaveGameMode() override;

    bool preUpdate(float dt) override;
    bool update(float dt) override;
    // The picture layer, one step of the flow while a save-data manager exists, the dialog.
    bool postUpdate(float dt) override;
    bool draw() override;
    std::int32_t drawPriority() override { return 1000; }

    // Takes the start and finish words, storing an empty field save point first.
    bool acceptsEventCommand(const EventCommand& cmd) override;
    bool waitsOnCommand(const EventCommand& cmd) override;
    // Every word is handled; only the start word has an effect.
    bool execute(const EventCommand& cmd) override;
    // The finish word is not finished while the flow runs; once over, the save-data manager is
    // released. Every other word is finished.
    bool isFinished(float dt, const EventCommand& cmd) override;

    bool isBusy() const { return m_busy; }
    SaveDataManager* saveManager() const { return m_saveManager; }
    IpuManager* pictures() const { return m_pictures; }

private:
    void runStep();
    void showQuestion(const char* text, std::int32_t next);
    // Steps 4 and 6: "Yes" leaves without saving, "No" saves.
    void answerLeaveQuestion();
    void startSave();
    void endWithoutSaving();

    bool m_busy = false;
    SaveDataManager* m_saveManager = nullptr;  // owned
    IpuManager* m_pictures = nullptr;          // owned
};
