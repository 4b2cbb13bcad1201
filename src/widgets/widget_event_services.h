// What the widgets ask of the areas above them: message files, voice bases, speaker names and
// groups, whether an event runs, the event-balloon mode's selector and co-speakers (event
// scripts and game modes); the field map's default picture, the calendar HUD's caption flags
// and whether a character wears its default costume. The program's entry installs the real
// services; tests install their own. Until then, and after a null install, the neutral services
// answer: no file, no voice, no name, the id itself as its group, no event, selector 0, picture
// 5 (no field world), no calendar HUD, the default costume.
// Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct BalloonMessage;
class EventRunner;

namespace vantor {
struct ItemInstance;
}

// The encyclopedia's bookmark window as the item windows drive it: it lists the pages of one
// item; the player picks a page or closes it. Made by the services above.
class WidgetClipWindow {
public:
    virtual ~WidgetClipWindow() = default;
    // The frame's input; true once the window has closed.
    virtual bool handleInput(float frameTime) = 0;
    virtual void update(float frameTime) = 0;
    virtual void render() = 0;
    // The chosen page's request words (a library page request); false when none is chosen.
    virtual bool getSelectedEntry(std::int32_t words[4]) = 0;
    // Resets the window for further use (the chosen page is forgotten).
    virtual void close() = 0;
};

class WidgetEventServices {
public:
    virtual ~WidgetEventServices() = default;

    // The event's message file, relative to "ROOT:Event/"; null outside 0..1314.
    virtual const char* getEventMessagePath(std::int32_t /*eventIndex*/) { return nullptr; }
    // Empties pages and reads the file's records; false (pages empty) when it cannot.
    virtual bool loadEventMessages(const char* /*path*/, std::vector<BalloonMessage>& pages);
    // The voice base of the event's messages; -1 none.
    virtual std::int32_t getEventVoiceBase(std::int32_t /*eventIndex*/) { return -1; }
    // The speaker's display name (code page 932); null outside 0..95.
    virtual const char* speakerNameOf(std::int32_t /*nameId*/) { return nullptr; }
    // out := the members of the speaker group, or the id itself.
    virtual void expandSpeakerGroup(std::int32_t speakerId, std::vector<std::int32_t>& out) {
        out.assign(1, speakerId);
    }
    // Whether an event runs (the field mode's runner, else the title's manager's runner).
    virtual bool isEventRunning() { return false; }
    // The start parameter of the event running in the event-balloon mode (type 2); 0 when that
    // mode, its runner or its event is missing.
    virtual std::int32_t balloonModeSelector() { return 0; }
    // Appends to the event-balloon mode's co-speakers when that mode is active.
    virtual void appendBalloonCoSpeaker(std::int32_t /*value*/) {}
    // The event-balloon mode's co-speakers in the order appended; empty without that mode.
    virtual std::vector<std::int32_t> balloonCoSpeakers() { return {}; }
    // Empties the event-balloon mode's co-speakers.
    virtual void clearBalloonCoSpeakers() {}
    // Builds an event in code with the words (ending with 0x7f000000) as its command sequence 0
    // and pushes it on the runner; false when there is no runner or nothing was pushed.
    virtual bool pushEvent(EventRunner* /*runner*/, const std::vector<std::int32_t>& /*words*/) {
        return false;
    }
    // The character-data row of a character (the costume row when a costume is chosen);
    // negative when it has none.
    virtual std::int32_t charaModelIdOf(std::int32_t /*characterId*/) { return -1; }
    // The event cast table: the character assigned to a cast id (any other id answers itself),
    // the first cast id assigned to a character (-1 none), and a cast id's 4-float value (zero
    // when it has none).
    virtual std::int32_t castMappedId(std::int32_t id) { return id; }
    virtual std::int32_t castFindId(std::int32_t /*characterId*/) { return -1; }
    virtual void castValue(std::int32_t /*castId*/, float out[4]) {
        for (int i = 0; i < 4; ++i) out[i] = 0.0f;
    }
    // The picture of the field's current map (command 0x75300009): 5 when no field world
    // exists or its map is number 228, otherwise -1.
    virtual std::int32_t getDefaultPictureForMap() { return 5; }
    // Sets (true) or clears the calendar HUD's two caption flags when that HUD exists.
    virtual void setCalendarCaptionFlags(bool /*set*/) {}
    // False when the character wears a costume other than its default.
    virtual bool isWearingDefaultCostume(std::int32_t /*character*/) { return true; }
    // A bookmark window over the encyclopedia pages of the item; null when there is no
    // encyclopedia (the neutral answer).
    virtual std::unique_ptr<WidgetClipWindow> createItemClipWindow(
        const vantor::ItemInstance& /*item*/) {
        return nullptr;
    }
};

WidgetEventServices& widgetEventServices();
// Installs services that outlive their use; null restores the neutral ones. Answers the
// services installed before (null for the neutral ones).
WidgetEventServices* setWidgetEventServices(WidgetEventServices* services);

class ScopedWidgetEventServices {
public:
    explicit ScopedWidgetEventServices(WidgetEventServices* services)
        : m_previous(setWidgetEventServices(services)) {}
    ~ScopedWidgetEventServices() { setWidgetEventServices(m_previous); }
    ScopedWidgetEventServices(const ScopedWidgetEventServices&) = delete;
    ScopedWidgetEventServices& operator=(const ScopedWidgetEventServices&) = delete;

private:
    WidgetEventServices* m_previous;
};
