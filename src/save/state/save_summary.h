// The summary of a save that the save-slot screen lists: place text, play-time text, save date
// text and the save time, as one 3,088-byte record. The save-data manager fills it just before a
// save. Texts are cut to fit and always end with a NUL. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kSummaryTextSize = 1024;

// A local system time: year, month, weekday, day, hour, minute, second, milliseconds.
struct SaveTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t weekday = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;
};

struct SaveSummary {
    char place[kSummaryTextSize];
    char playTime[kSummaryTextSize];
    char saveDate[kSummaryTextSize];
    SaveTime saveTime;
};
static_assert(sizeof(SaveSummary) == 3088);

SaveSummary& saveSummary();

void setInfoPlace(const char* text);
void setInfoPlayTime(const char* text);
// Stores the time and formats the date text "%04d/%02d/%02d/ %02d:%02d:%02d".
void setInfoSaveTime(const SaveTime& time);
const char* infoPlace();
const char* infoPlayTime();
const char* infoSaveDateText();
SaveTime infoSaveTime();
// Zeroes the whole record.
void clearInfo();
