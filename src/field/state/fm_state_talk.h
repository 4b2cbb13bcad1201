// Provisional: the least talk state (type 41), pushed when the player talks to a person whose
// talk kind is a plain talk. Its first update asks for the person's talk-before event; when one
// starts, the event state goes on top and the talk shows no pages. Otherwise the person's pages
// (today's entry of the person, else its own record) show in a balloon that the decide button
// turns and closes. Then the talk-after event is asked for, and the state finishes (it leaves
// when it is on top again after such an event). There is no turning to face each other, no
// paused brains and no delivery after the talk yet.
//
// Traces "field talk <id> begin", "field talk <id> page <index>" for each page shown and
// "field talk <id> end" when the talk is over. Game thread only.
#pragma once

#include <cstdint>

#include "field/state/fm_state_core.h"

class Balloon;
struct EventStartParam;

class FMStateTalk : public FMIState {
public:
    enum class Step : std::int32_t {
        kTalkBefore,  // the talk-before event, or the pages
        kBalloon,     // the pages show until the balloon closes
        kAfter,       // the talk-after event, then finished
        kDone,
    };

    explicit FMStateTalk(std::int32_t npcId);
    ~FMStateTalk() override;

    // Traces the talk and makes the balloon.
    void begin() override;
    // The field world's frame, then the step.
    bool update(float dt) override;
    // The field world, and the balloon while its pages show.
    bool draw() override;

    std::int32_t npcId() const { return m_npcId; }
    Step step() const { return m_step; }
    // Null before begin (or without memory).
    const Balloon* balloon() const { return m_balloon; }
    // A talk event (before or after) was started.
    bool eventStarted() const { return m_eventStarted; }

private:
    // Starts the chosen event and puts the event state on top; false when none was chosen or
    // it did not start.
    bool requestTalkEvent(const EventStartParam& chosen);
    // The pages in the balloon; false when the person has none.
    bool showPages();
    void tracePage();
    void finishTalk();

    std::int32_t m_npcId;
    Step m_step = Step::kTalkBefore;
    Balloon* m_balloon = nullptr;  // owned (vantor::newObject)
    std::int32_t m_tracedPage = -1;
    bool m_eventStarted = false;
};
