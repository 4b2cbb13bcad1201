// The event index tables: per event index 0..1314 the paths of its script and message files, its
// identifier name, debug title, voice number base and mission; the names and titles of the 68
// missions; the names of the 151 event work flags.
//
// The tables are built once, on first use from any thread, and only read afterwards. Every
// accessor checks its range: outside it a text is null and a number -1. Paths are relative to
// "ROOT:Event/".
#pragma once

#include <cstdint>

constexpr int kEventIndexTableCount = 1315;  // events 0..1314
constexpr int kEventMissionCount = 68;       // missions 0..67
constexpr int kEventWorkFlagCount = 151;     // flags 0..150

// "event/" G "/EVENT_" G "_" NNN ".ebd", G the mission's group code, NNN the event's number.
const char* getEventScriptPath(int eventIndex);
// "event/" G "/EVENT_MESSAGE_" G "_" NNN ".ebm".
const char* getEventMessagePath(int eventIndex);
// "EVENT_" G "_" NNN.
const char* getEventIdName(int eventIndex);
// The debug menu's title of the event (code page 932).
const char* getEventTitle(int eventIndex);
// The first voice number of the event's messages; -1 when it has no voiced message.
std::int32_t getEventVoiceBase(int eventIndex);
// The mission (0..67) the event belongs to.
std::int32_t getEventMission(int eventIndex);

// "MISSION_" G.
const char* getMissionName(int mission);
// The debug menu's title of the mission (code page 932).
const char* getMissionTitle(int mission);

// "EVENT_FLAG_" and the flag's name.
const char* getEventFlagName(int flag);
