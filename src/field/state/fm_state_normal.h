// The default field state (type 0): free walking. It stays at the bottom of the field state
// stack for the whole visit. Each frame on top its input lets the field camera and the player
// read the pad and opens the main menu (button 3), the town map (button 4) or the clip list
// (button 7); its update runs the field world and then asks, in a fixed order, whether anything
// is waiting (the first answer that pushes a state ends the search); its draw draws the world.
//
// Every step goes through a link (FMStateNormalLink): the default one calls the field world and
// its parts (a part that does not exist answers false); tests install one that records the steps
// and scripts the answers. Game thread only.
#pragma once

#include <cstdint>

#include "field/state/fm_state_core.h"

// The steps of the default state, in the order of their first use.
enum class FMNormalStep : std::int32_t {
    kCameraInput,      // the field camera reads the pad
    kPlayerInput,      // the player walks
    kIsFading,         // the world's screen fade runs
    kCanAct,           // the player may take a pad command
    kMenuButton,       // button 3 pressed
    kTownMapUnlocked,  // event 921 executed and the map's area kind 19..21
    kTownMapButton,    // button 4 pressed
    kClipAvailable,    // the clip list is available
    kClipButton,       // button 7 pressed
    kUpdateWorld,
    kIsQuitting,
    kHasEventId,    // the field mode's runner has a current event with an id
    kPendingEvent,  // the player waits and the event state is pushed
    kBattleLost,    // the battle request kind is 0
    kPollEncount,
    kPollReadBook,
    kPollThrowContainer,
    kPollShopAutoRep,
    kPollUseItem,
    kPollPresentReturn,
    kCheckTalk,
    kCheckGimmicks,
    kCheckEnemyContact,
    kRunProgramEvent,
    kPollCalendar,
    kPollRecipeIdea,
    kPollRecipeIdeaState,
    kFlushBgm,
    kEnableSound,
    kMarkAway,  // the workshop flag from the current map
    kDrawWorld,
};

// The step's name ("pollEncount"); "?" for no step.
const char* fmNormalStepName(FMNormalStep step);

class FMStateNormalLink {
public:
    virtual ~FMStateNormalLink() = default;
    // Runs the step; the answer of a query or poll (true for the other steps).
    virtual bool run(FMNormalStep step, float dt);
};

// The installed link, else the default one; never null.
FMStateNormalLink& fmStateNormalLink();
// The link must outlive its install; null installs the default one.
void setFMStateNormalLink(FMStateNormalLink* link);

class FMStateNormal : public FMIState {
public:
    FMStateNormal() : FMIState("FMStateNormal") {}

    void begin() override { stateType = FMStateCore::kTypeNormal; }

    // Camera and player input, then the pad commands; skipped once after a state left the stack
    // (or a map was entered) and while the talk camera returns.
    bool input(float dt) override;
    // The world's frame, then the pending event, the lost battle or the polls in their order;
    // nothing after the world's frame while the application quits.
    bool update(float dt) override;
    bool draw() override;
};
