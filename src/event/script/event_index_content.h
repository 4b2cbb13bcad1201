// The replaceable content behind the event index tables: the cast codes of the twelve companion
// missions, the debug titles, the voice number bases and the cast member named by work flag 15.
#pragma once

#include <cstdint>

// Three capital letters naming the cast member of companion mission k (0..11); the event data
// folders of those missions carry it after the group code.
const char* eventIndexCompanionCode(int k);

// The cast member whose music work flag 15 names ("BGM_" followed by it).
const char* eventIndexMusicFlagMember();

// The debug title of a mission, given its family's two letters ("AA", "MM", ...) and its number
// within its family (1 for AA01, MM01, ...). Writes at most size bytes, NUL included.
void eventIndexMissionTitle(const char* family, int number, char* out, int size);

// The debug title of an event, given its mission's title and its three-digit number.
void eventIndexEventTitle(const char* missionTitle, int eventNumber, char* out, int size);

// The voice number base of an event that the fixed examples do not cover: -1 when the event has
// no voiced message, else 0..8881.
std::int32_t eventIndexVoiceBase(int eventIndex);
