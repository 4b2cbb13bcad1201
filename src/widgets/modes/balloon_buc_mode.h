// The event balloon mode (type 2): shows a running event's message balloons with the cinema
// letterbox and a full-screen colour overlay (id 1), and lets the player fast-forward a scene
// already seen in an earlier playthrough. Event commands go to both the balloon manager and the
// overlay; while a command of the mode runs, the button-help bar is held visible, and the
// bar's earlier visibility comes back when the command ends or the mode dies.
// Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/modes/game_mode.h"

namespace mgfx {
class IMemoryAllocator;
}

class B3Balloon;
class B3BalloonManager;
class Contrast;

class BalloonBucMode : public EventExecGameModeBase {
public:
    static constexpr std::int32_t kDrawPriority = 200;
    static constexpr std::int32_t kContrastId = 1;
    static constexpr float kFastFactor = 3.0f;
    static constexpr std::uint32_t kSkipButton = 0;

    // Skipping is allowed once, here: the running event was executed in an earlier
    // playthrough and clear data was saved.
    explicit BalloonBucMode(GameModeManager* owner);
    ~BalloonBucMode() override;

    // The fast-forward toggle (button 0, "Skip" / "Stop").
    bool preUpdate(float dt) override;
    // The overlay, then the balloon manager at three times dt while fast and not holding.
    bool postUpdate(float dt) override;
    // The balloon manager, then the overlay unless balloonContrastHidden is set.
    bool draw() override;
    std::int32_t drawPriority() override { return kDrawPriority; }

    bool acceptsEventCommand(const EventCommand& cmd) override;
    bool waitsOnCommand(const EventCommand& cmd) override;
    bool answersQuery(const EventCommand& cmd) override;
    bool answerQuery(const EventCommand& cmd, EventQueryResult* result) override;
    bool execute(const EventCommand& cmd) override;
    bool isFinished(float dt, const EventCommand& cmd) override;

    // The manager's event balloon; null when the manager could not be made.
    B3Balloon* getBalloon() const;
    Balloon* getEventBalloon() override;
    B3BalloonManager* manager() const { return m_manager; }
    Contrast* contrast() const { return m_contrast; }
    bool isFast() const { return m_fast; }
    bool skipAllowed() const { return m_skipAllowed; }
    bool helpForced() const { return m_helpForced; }

    // The characters who speak along with the page's speaker, in the order added.
    void addCoSpeaker(std::int32_t character) { m_coSpeakers.push_back(character); }
    const std::vector<std::int32_t>& coSpeakers() const { return m_coSpeakers; }
    void clearCoSpeakers() { m_coSpeakers.clear(); }

    // Whether the last draw skipped the overlay.
    bool contrastSkipped() const { return m_contrastSkipped; }

private:
    // A type-23 mode of layer 1 still deciding, or an open choice list of a type-4 mode.
    bool toggleBlocked() const;
    void releaseHelp();

    B3BalloonManager* m_manager = nullptr;  // owned
    Contrast* m_contrast = nullptr;         // owned
    mgfx::IMemoryAllocator* m_managerHeap = nullptr;
    mgfx::IMemoryAllocator* m_contrastHeap = nullptr;
    bool m_fast = false;
    bool m_skipAllowed = false;
    bool m_helpForced = false;
    bool m_helpWasVisible = false;
    std::vector<std::int32_t> m_coSpeakers;
    bool m_contrastSkipped = false;
};
