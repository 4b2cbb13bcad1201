// The save summary record and its accessors.
#include "save/state/save_summary.h"

#include <cstdio>

namespace {
// Keeps one process-wide summary that the setters fill and the getters read. The text getters
// return pointers into it, so a later setter or clearInfo() changes the text behind a pointer
// already handed out.
SaveSummary g_summary{};

// The array reference keeps sizeof at the full 1024 bytes, where a plain pointer would give the
// pointer's size. Null becomes an empty text.
void copySummaryText(char (&field)[kSummaryTextSize], const char* text) {
    std::snprintf(field, sizeof(field), "%s", text != nullptr ? text : "");
}
}  // namespace

SaveSummary& saveSummary() { return g_summary; }

void setInfoPlace(const char* text) { copySummaryText(g_summary.place, text); }

void setInfoPlayTime(const char* text) { copySummaryText(g_summary.playTime, text); }

void setInfoSaveTime(const SaveTime& time) {
    g_summary.saveTime = time;
    // The weekday and milliseconds are kept in the stored time only.
    std::snprintf(g_summary.saveDate, sizeof(g_summary.saveDate), "%04d/%02d/%02d/ %02d:%02d:%02d",
                  time.year, time.month, time.day, time.hour, time.minute, time.second);
}

const char* infoPlace() { return g_summary.place; }
const char* infoPlayTime() { return g_summary.playTime; }
const char* infoSaveDateText() { return g_summary.saveDate; }
SaveTime infoSaveTime() { return g_summary.saveTime; }

void clearInfo() { g_summary = SaveSummary{}; }
