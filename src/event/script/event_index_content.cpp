// Our own content behind the event index tables; a content set replaces this file alone.
#include "event/script/event_index_content.h"

#include <cstdio>
#include <cstring>

namespace {

// Indexed by the running number of the companion missions, so the order fixes which group code and
// folder a mission gets.
constexpr const char* kIndexCompanionCodes[12] = {"ALB", "BRI", "COR", "DAN", "ELM", "FIN",
                                                  "GWE", "HAL", "IRI", "JOR", "KES", "LIA"};

struct IndexFamilyTitle {
    const char* family;
    const char* title;
};
constexpr IndexFamilyTitle kIndexFamilyTitles[] = {
    {"AA", "Prologue"},  {"MM", "Main story"}, {"MS", "Side story"},
    {"QC", "Companion"}, {"XF", "Errand F"},   {"XG", "Errand G"},
    {"XH", "Errand H"},  {"YY", "Season"},     {"ZZ", "Epilogue"},
};

// Voiced events: the main and side stories, then the first 212 companion events.
constexpr int kLastVoicedEvent = 502;
// Equals the number of events in the families before the companions, 1 + 136 + 154 = 291, so it
// has to move with those counts.
constexpr int kFirstCompanionEvent = 291;

}  // namespace

const char* eventIndexCompanionCode(int k) {
    // The result is formatted with %s when the tables are built, so callers must stay within 0 to
    // 11.
    if (k < 0 || k >= 12) return nullptr;
    return kIndexCompanionCodes[k];
}

const char* eventIndexMusicFlagMember() { return "ALBA"; }

void eventIndexMissionTitle(const char* family, int number, char* out, int size) {
    if (out == nullptr || size <= 0) return;
    const char* title = "Mission";
    // Just the first two letters are compared; a null or unknown family keeps "Mission". "MM" with
    // 4 gives "Main story 4", truncated to fit if need be.
    for (const IndexFamilyTitle& f : kIndexFamilyTitles) {
        if (family != nullptr && std::strncmp(f.family, family, 2) == 0) title = f.title;
    }
    std::snprintf(out, static_cast<std::size_t>(size), "%s %d", title, number);
}

void eventIndexEventTitle(const char* missionTitle, int eventNumber, char* out, int size) {
    if (out == nullptr || size <= 0) return;
    std::snprintf(out, static_cast<std::size_t>(size), "%s, scene %03d",
                  missionTitle != nullptr ? missionTitle : "", eventNumber);
}

std::int32_t eventIndexVoiceBase(int eventIndex) {
    if (eventIndex < 1 || eventIndex > kLastVoicedEvent) return -1;
    // The first five events are one number apart, later stories ten and companions 25: event 6
    // gives 40, 290 gives 2880, 291 gives 3500 and 502 gives 8775.
    if (eventIndex < 6) return eventIndex - 1;
    if (eventIndex < kFirstCompanionEvent) return 40 + (eventIndex - 6) * 10;
    return 3500 + (eventIndex - kFirstCompanionEvent) * 25;
}
