// The event state (type 8): it holds the field while an event script runs. The field world keeps
// updating and drawing, nothing else of the field acts, and the pad is not read. It never ends by
// itself: the field mode removes it when the events have ended, or the core deletes it with the
// field. Its begin (with startIt) starts the event through the field mode's runner and calms the
// field; its destructor repairs what an event may have changed.
//
// The steps of begin and of the destructor go through a link (FMStateEventLink): the default one
// calls the field's parts (a part that does not exist is skipped); tests install one that records
// the steps. Game thread only.
#pragma once

#include <cstdint>

#include "field/state/fm_state_core.h"

namespace mgfx {
class IMemoryAllocator;
}
template <class T>
class UtilMode;

// The steps of begin and of the destructor, in their order.
enum class FMEventStep : std::int32_t {
    kStartEvent,         // the event by index with the parameter, through the field's runner
    kClearPlayerMotion,  // the player's pending motion words
    kFinishColorFades,   // every running colour fade of the field's objects ends at once
    kHidePromptIcon,     // the player's prompt icon, forced off
    kResetGuide,
    kRefreshGimmicks,  // the gimmicks whose state the data keeps
    kRecipeIdeas,      // the recipe ideas evaluated again
    kEventManagement,  // the running event-management entries collected
    kRecalcParams,     // every present roster member's parameters recomputed
};

// The step's name ("startEvent"); "?" for no step.
const char* fmEventStepName(FMEventStep step);

class FMStateEvent;

class FMStateEventLink {
public:
    virtual ~FMStateEventLink() = default;
    virtual void run(FMEventStep step, const FMStateEvent& state);
};

// The installed link, else the default one; never null.
FMStateEventLink& fmStateEventLink();
// The link must outlive its install; null installs the default one.
void setFMStateEventLink(FMStateEventLink* link);

class FMStateEvent : public FMIState {
public:
    // The events after which the party's parameters are recomputed.
    static bool recomputesParams(std::int32_t eventId);

    FMStateEvent(std::int32_t eventId, bool startIt, std::int32_t parameter);
    ~FMStateEvent() override;

    void begin() override;
    bool update(float dt) override;
    bool draw() override;

    bool startIt() const { return m_startIt; }
    std::int32_t parameter() const { return m_parameter; }

private:
    std::int32_t stepWait(float dt);
    void drawWorld();

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateEvent>* m_mode = nullptr;  // owned; default heap, object tag
    bool m_startIt;
    bool m_refreshGimmicks = true;
    std::int32_t m_parameter;
};
