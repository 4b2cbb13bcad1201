// The trigger groups: a moment of the game (a map change, a talk, an event's end ...) raises its
// group's check, which tests the group's candidates from the event check table and picks one
// event at random among those that pass at the highest passing priority; the entry functions
// start it on the current manager's runner when asked to. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "event/script/event.h"
#include "event/trigger/event_condition_evaluator.h"

struct GameDate;

// The chosen candidate, or the default record (eventIndex -1): never starts anything. Nothing is
// chosen while checks are suppressed or an event runs on the current manager's runner.
EventStartParam checkEventTriggerGroup(const EventTriggerParam& param);
// Appends every candidate the check would choose from, in list order; no pick, no start.
void collectEventTriggerCandidates(std::vector<EventStartParam>& out,
                                   const EventTriggerParam& param);
// Whether the candidate passes: its record's gates (main-story flag, executed and repeatable,
// needs clear, date window), list 0 and list variant.
bool evaluateEventCheck(const EventTriggerParam& param, std::int32_t eventIndex,
                        std::int32_t variant);
// Starts the chosen event on the current manager's runner when start is true and one was
// chosen; answers the record either way.
EventStartParam startEventIfChosen(bool start, const EventStartParam& chosen);

// Set while the extras replay an event: no event starts by itself meanwhile.
void setEventCheckSuppressed(bool suppressed);
bool isEventCheckSuppressed();

// ---- The groups' entry functions --------------------------------------------------------------
EventStartParam checkEventTriggerMapChangeBefore(std::int32_t fromKind, std::int32_t fromId,
                                                 std::int32_t toKind, std::int32_t toId,
                                                 bool start);
EventStartParam checkEventTriggerMapChangeAfter(std::int32_t fromKind, std::int32_t fromId,
                                                std::int32_t toKind, std::int32_t toId, bool start);
EventStartParam checkEventTriggerField(std::int32_t fieldMapId,
                                       const EventTriggerParam::Position& playerPosition,
                                       bool start);
EventStartParam checkEventTriggerWorld(std::int32_t pointId, bool start);
EventStartParam checkEventTriggerCollect(std::int32_t value, bool start);
EventStartParam checkEventTriggerFieldEnemy(bool start);
EventStartParam checkEventTriggerItemGet(std::int32_t itemId, bool start);
EventStartParam checkEventTriggerMixSuccess(std::int32_t itemId, bool start);
EventStartParam checkEventTriggerMixFailed(std::int32_t value, bool start);
EventStartParam checkEventTriggerMixHpEmpty(bool start);
EventStartParam checkEventTriggerMixAccess(bool start);
EventStartParam checkEventTriggerEventEnd(std::int32_t eventIndex, bool start);
EventStartParam checkEventTriggerCharaTalkBefore(std::int32_t charaId, bool start);
EventStartParam checkEventTriggerCharaTalkAfter(std::int32_t charaId, bool start);
EventStartParam checkEventTriggerCharaAction(std::int32_t value, bool start);
EventStartParam checkEventTriggerGimmickAccessBefore(std::int32_t gimmickId, bool start);
EventStartParam checkEventTriggerGimmickAccessAfter(std::int32_t gimmickId, bool start);
EventStartParam checkEventTriggerSleepDateOver(const GameDate& date, bool start);
EventStartParam checkEventTriggerMixDateOver(const GameDate& date, bool start);
EventStartParam checkEventTriggerWorldDateOver(const GameDate& date, bool start);
EventStartParam checkEventTriggerAnnihilation(bool start);
EventStartParam checkEventTriggerAnnihilationReturn(bool start);
EventStartParam checkEventTriggerEnemyKill(std::int32_t enemyValue, bool start);
EventStartParam checkEventTriggerCorvellReturn(bool start);
EventStartParam checkEventTriggerCorvellItemReturn(bool start);
EventStartParam checkEventTriggerCorvellSleepMix(bool start);
EventStartParam checkEventTriggerProgram(std::int32_t eventIndex, bool start);
EventStartParam checkEventTriggerWorldRoute(bool start);
EventStartParam checkEventTriggerOnWmPointer(bool start);
EventStartParam checkEventTriggerEnvChangeReport(bool start);
EventStartParam checkEventTriggerLifetaskClear(std::int32_t value, bool start);
EventStartParam checkEventTriggerBattleLose(std::int32_t enemyValue, bool start);
EventStartParam checkEventTriggerBattleDraw(std::int32_t enemyValue, bool start);
EventStartParam checkEventTriggerAfterRecipeIdeaResult(bool start);

// The collect variants of groups 0, 1, 12, 13 and 28.
void collectEventTriggerMapChangeBefore(std::vector<EventStartParam>& out, std::int32_t fromKind,
                                        std::int32_t fromId, std::int32_t toKind,
                                        std::int32_t toId);
void collectEventTriggerMapChangeAfter(std::vector<EventStartParam>& out, std::int32_t fromKind,
                                       std::int32_t fromId, std::int32_t toKind, std::int32_t toId);
void collectEventTriggerCharaTalkBefore(std::vector<EventStartParam>& out, std::int32_t charaId);
void collectEventTriggerCharaTalkAfter(std::vector<EventStartParam>& out, std::int32_t charaId);
void collectEventTriggerCorvellSleepMix(std::vector<EventStartParam>& out);
