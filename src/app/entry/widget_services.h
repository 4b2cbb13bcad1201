// The widgets' event services for the run: the event area's answers, those that need the live
// game modes (whether an event runs, the event-balloon mode's selector and co-speakers), and the
// item windows' bookmark window.
// The program's entry installs them for the run. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "event/widget_services.h"
#include "library/clip/clip_window.h"

class GameWidgetServices : public vantor::EventWidgetServices {
public:
    // The field mode's runner (the live-object registry's field slot) when a field mode with a
    // runner exists, otherwise the title's manager's runner, otherwise the current sequence's.
    bool isEventRunning() override;
    // The start parameter of the event running in the event-balloon mode's (type 2) manager; 0
    // when that mode, its runner or its event is missing.
    std::int32_t balloonModeSelector() override;
    // Appends to the co-speakers of the active event-balloon mode; nothing without one.
    void appendBalloonCoSpeaker(std::int32_t value) override;
    // The active event-balloon mode's co-speakers; empty without one.
    std::vector<std::int32_t> balloonCoSpeakers() override;
    void clearBalloonCoSpeakers() override;
    // The field world's current map (current_field_map.h).
    std::int32_t getDefaultPictureForMap() override;
    // CalendarHud::existing.
    void setCalendarCaptionFlags(bool set) override;
    // The doll making's costume table.
    bool isWearingDefaultCostume(std::int32_t character) override;
    // An ItemClipWindow over the item's bookmark targets.
    std::unique_ptr<WidgetClipWindow> createItemClipWindow(
        const vantor::ItemInstance& item) override;
};

// The encyclopedia's bookmark window for a caller, as the item windows drive it: a
// ClipWindowCallOther over its own target list; a chosen page comes out as a library page
// request's four words (the bookmark's 16 bytes).
class ItemClipWindow : public WidgetClipWindow {
public:
    // Lists the item's bookmark targets (appendItemClipTargets).
    explicit ItemClipWindow(const vantor::ItemInstance& item);
    bool handleInput(float frameTime) override;
    void update(float frameTime) override;
    void render() override;
    bool getSelectedEntry(std::int32_t words[4]) override;
    void close() override;

    ClipWindowCallOther& window() { return m_window; }

private:
    ClipWindowCallOther m_window;
    std::vector<LibraryBookmark> m_targets;
};

// The process's services (installed by the entry with ScopedWidgetEventServices).
GameWidgetServices& gameWidgetServices();
