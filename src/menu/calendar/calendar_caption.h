// The calendar caption: the date banner of the main menu's calendar screens, one for the process.
//
// Provisional: it keeps whether it was released and draws nothing; its layout comes with the
// calendar screens, which create it. The application's finalise deletes it (release, then
// delete) with destroyCalendarCaption. Game thread, and the entry thread at shut-down.
#pragma once

class CalendarCaption {
public:
    CalendarCaption() = default;
    virtual ~CalendarCaption() = default;
    CalendarCaption(const CalendarCaption&) = delete;
    CalendarCaption& operator=(const CalendarCaption&) = delete;

    // Lets go of what the caption holds.
    void release() { ++m_releases; }
    int releases() const { return m_releases; }

private:
    int m_releases = 0;
};

// The caption, made on the first call.
CalendarCaption* createCalendarCaption();
// Takes a caption made by its screen as the one caption (null: none); one already there is
// destroyed first.
void setCalendarCaption(CalendarCaption* caption);
// The caption, or null when there is none.
CalendarCaption* getCalendarCaption();
// Releases and deletes the caption and clears its pointer; nothing when there is none.
void destroyCalendarCaption();
