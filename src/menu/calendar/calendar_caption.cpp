// The one calendar caption.
#include "menu/calendar/calendar_caption.h"

namespace {
// Owns the caption through one pointer, which the functions below fill, replace and clear.
CalendarCaption* g_calendarCaption = nullptr;
}

CalendarCaption* createCalendarCaption() {
    if (g_calendarCaption == nullptr) g_calendarCaption = new CalendarCaption();
    return g_calendarCaption;
}

void setCalendarCaption(CalendarCaption* caption) {
    // Without this return, setting the current caption again would delete it and then store the
    // dangling pointer.
    if (caption == g_calendarCaption) return;
    destroyCalendarCaption();
    g_calendarCaption = caption;
}

CalendarCaption* getCalendarCaption() { return g_calendarCaption; }

void destroyCalendarCaption() {
    CalendarCaption* caption = g_calendarCaption;
    if (caption == nullptr) return;
    // Cleared first, so a lookup made from the caption's destructor finds null.
    g_calendarCaption = nullptr;
    caption->release();
    delete caption;
}
