// The end-game confirmation (type 40): system message 911 in a message balloon with a "Yes"/"No"
// choice list, the cursor on "No". "Yes" asks the framework to exit; "No" or cancel closes it and
// the game goes on where it was. The manager opens it on layer 0 when Escape is pressed; at most
// one exists at a time (the factory builds none while one is open). Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/game_mode.h"

template <class T>
class UtilMode;
class BalloonSelect;
class TalkMessage;

class EndGame : public GameModeBase {
public:
    static constexpr std::int32_t kMessage = 911;
    static constexpr std::int32_t kPlacement = 2;
    static constexpr std::int32_t kChoiceYes = 0;
    static constexpr std::int32_t kChoiceNo = 1;

    // Marks the confirmation open.
    explicit EndGame(GameModeManager* manager);
    // Marks it closed.
    ~EndGame() override;

    bool preUpdate(float dt) override;
    // Runs the choice step; once it has ended, asks for the pop of its own group.
    bool postUpdate(float dt) override;
    // The choice list, then the message.
    bool draw() override;
    // Starts the choice step and shows the message, whose balloon ignores the decide button.
    void onPushed() override;

    BalloonSelect* choiceList() const { return m_choice; }
    TalkMessage* message() const { return m_message; }
    // Whether the choice step has ended (false before onPushed).
    bool isClosing() const;

private:
    void enterChoice();
    std::int32_t updateChoice(float dt);

    BalloonSelect* m_choice = nullptr;
    UtilMode<EndGame>* m_steps = nullptr;
    TalkMessage* m_message = nullptr;
};

// True while an end-game confirmation exists.
bool isEndGameOpen();
