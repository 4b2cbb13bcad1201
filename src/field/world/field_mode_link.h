// What the field world and its states ask of the field game mode that owns them: its event
// runner, its post-effect manager, its repeat-pass flag, the manager's settle flag and fixed
// step, the mode's command flag and whether the application is quitting. The mode lives above
// this library, so it installs the link while it lives; without one a neutral link answers
// (no runner, no post effects, nothing recorded). Game thread only.
#pragma once

class EventRunner;
class PostEffectManager;

class FieldModeLink {
public:
    virtual ~FieldModeLink() = default;
    // The game mode's event runner; null without one.
    virtual EventRunner* eventRunner() { return nullptr; }
    virtual PostEffectManager* postEffectManager() { return nullptr; }
    // The mode's repeat-pass flag (interface slots 23 and 24).
    virtual void setRepeatPass(bool /*flag*/) {}
    virtual bool repeatPass() { return false; }
    // The manager runs its whole update loop once more in this frame.
    virtual void requestSettle() {}
    // The manager's next update runs with the fixed step of 1/60 s for one frame.
    virtual void requestFixedStep() {}
    // Event command 0x7800000d; while it is set the gimmicks are not triggered.
    virtual void setCommandFlag() {}
    virtual bool commandFlag() { return false; }
    // The application is quitting (loads stop early).
    virtual bool isQuitting() { return false; }
};

// The installed link, else the neutral one; never null.
FieldModeLink& fieldModeLink();
// The link must outlive its install; null installs the neutral one.
void setFieldModeLink(FieldModeLink* link);
// The event runner of the link, and whether it runs an event / has a current event id.
EventRunner* fieldEventRunner();
bool isFieldEventRunning();
bool fieldHasCurrentEventId();
