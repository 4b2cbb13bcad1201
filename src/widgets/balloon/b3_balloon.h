// The event scene's message balloon and its manager. B3Balloon is the message balloon with the
// talk acting of the speaker and its co-speakers, face changes queued for the end of a page and
// a mouth that follows the voice; B3BalloonManager owns it with the cinema letterbox and the
// talk-acting player, passes event commands to both and runs the balloon in three steps
// (0 start, 1 show, 2 advance): one step runs per frame and moves on only by requesting another.
//
// The balloon reaches the event side only through widgetEventServices(): the runner is kept as
// an opaque pointer. Without a runner the balloon works as a plain Balloon. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/modes/core/event_exec.h"
#include "app/modes/core/util_mode.h"
#include "widgets/balloon/balloon.h"

class B3BalloonManager;
class BalloonActing;
class BalloonMouthTracker;
class BucFrameGp;
class EventRunner;

class B3Balloon : public Balloon {
public:
    static constexpr std::int32_t CMD_SUPPRESS_MOTIONS = 0x7500008c;  // flag (0)
    static constexpr std::int32_t CMD_SUPPRESS_ACTING = 0x75000090;   // flag (0)
    static constexpr std::int32_t CMD_QUEUE_FACE = 0x75000097;  // actor, brow, eye, blend (-1)
    // Face changes that fit one pushed event (five words each and the end marker in 1000).
    static constexpr std::size_t kMaxPendingFaces = 199;

    struct FaceChange {
        std::int32_t actor;
        std::int32_t brow;
        std::int32_t eye;
        std::int32_t blend;
    };

    B3Balloon(EventRunner* runner, B3BalloonManager* manager);
    ~B3Balloon() override;

    void onPageShown(std::int32_t page) override;
    // Ends the running acting, sends the pending faces and ends and empties the co-speakers.
    void resetSpeakerMouth() override;
    bool playVoice() override;
    bool stopVoice() override;
    bool acceptsExtraCommand(const EventCommand& cmd) override;
    bool executeExtraCommand(const EventCommand& cmd) override;

    void updateMouthTracker();
    // Pushes the pending face changes as one event and empties them; nothing without a runner
    // or without changes.
    void flushPendingFaces();

    EventRunner* runner() const { return m_runner; }
    B3BalloonManager* manager() const { return m_manager; }
    std::int32_t actingActor() const { return m_actingActor; }
    std::int32_t actingMotion() const { return m_actingMotion; }
    std::int32_t actingExpression() const { return m_actingExpression; }
    const std::vector<FaceChange>& pendingFaces() const { return m_pendingFaces; }
    BalloonMouthTracker* mouthTracker() const { return m_tracker.get(); }

private:
    void startPageActing(const BalloonMessage& page);
    BalloonActing* acting() const;

    EventRunner* m_runner;
    B3BalloonManager* m_manager;
    std::int32_t m_actingActor = -1;
    std::int32_t m_actingMotion = -1;
    std::int32_t m_actingExpression = -1;
    std::vector<FaceChange> m_pendingFaces;
    std::unique_ptr<BalloonMouthTracker> m_tracker;
};

class B3BalloonManager : public EventExec {
public:
    static constexpr std::int32_t STEP_START = 0;
    static constexpr std::int32_t STEP_SHOW = 1;
    static constexpr std::int32_t STEP_ADVANCE = 2;

    explicit B3BalloonManager(EventRunner* runner);
    ~B3BalloonManager() override;

    // Both the balloon and the letterbox are asked, called or polled.
    bool acceptsCommand(const EventCommand& cmd) override;
    bool waitsOnCommand(const EventCommand& cmd) override;
    bool executeNow(const EventCommand& cmd) override;
    bool execute(const EventCommand& cmd) override;
    // True only when both report finished.
    bool isFinished(float dt, const EventCommand& cmd) override;

    // Runs a step while the balloon has a current page, then the mouth and the letterbox.
    bool update(float dt);
    // The letterbox, and the balloon unless step 0 ran last or is current.
    bool draw();

    B3Balloon* getBalloon() const { return m_balloon.get(); }
    BucFrameGp* frame() const { return m_frame.get(); }
    BalloonActing* acting() const { return m_acting.get(); }
    // The step that runs next (-1 without one).
    std::int32_t currentStep() const;
    // The step that ran last, -1 before the first.
    std::int32_t lastStep() const;
    // Whether the last draw drew the balloon (the letterbox is always drawn).
    bool drewBalloon() const { return m_drewBalloon; }

private:
    std::int32_t stepStart(float dt);
    std::int32_t stepShow(float dt);
    std::int32_t stepAdvance(float dt);
    void drawSteps();

    std::unique_ptr<UtilMode<B3BalloonManager>> m_steps;
    std::unique_ptr<B3Balloon> m_balloon;
    std::unique_ptr<BucFrameGp> m_frame;
    bool m_advanceReady = true;
    std::unique_ptr<BalloonActing> m_acting;
    bool m_drewBalloon = false;
};
