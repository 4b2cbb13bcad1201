// The per-achievement records of the game state (work counters, state, progress and the event
// kind listened to, five ints per achievement) and the set of NPC messages shown. The save's
// "achievement" kind carries both. Ids outside 0..1022 read 0 and are ignored by the setters;
// message indices outside 0..632 read as not shown. Game thread only.
#pragma once

#include <cstdint>

constexpr std::int32_t kAchievementCount = 1023;
constexpr std::int32_t kAchievementMessageBytes = 80;
constexpr std::int32_t kAchievementMessages = 633;

// Achievement states.
constexpr std::int32_t kAchievementSuspended = -1;
constexpr std::int32_t kAchievementOpen = 0;
constexpr std::int32_t kAchievementPending = 1;
constexpr std::int32_t kAchievementUnlocked = 2;
constexpr std::int32_t kAchievementOpenAgain = 3;
constexpr std::int32_t kAchievementClosed = 4;

struct AchievementRecord {
    std::int32_t work0;
    std::int32_t work1;
    std::int32_t state;
    std::int32_t progress;
    std::int32_t eventKind;
};

struct AchievementBlock {
    AchievementRecord records[kAchievementCount];
    std::uint8_t messages[kAchievementMessageBytes];
};

AchievementBlock& achievementBlock();

std::int32_t getAchievementState(std::int32_t id);
void setAchievementState(std::int32_t id, std::int32_t state);
std::int32_t getAchievementProgress(std::int32_t id);
void setAchievementProgress(std::int32_t id, std::int32_t progress);
// Value i (0..4) of the record: work0, work1, state, progress, eventKind.
std::int32_t getAchievementValue(std::int32_t id, std::int32_t i);
void setAchievementValue(std::int32_t id, std::int32_t i, std::int32_t value);
// Writes eventKind only when it differs.
void setAchievementValue4(std::int32_t id, std::int32_t kind);
// work0, work1, state and progress := 0.
void resetAchievementRecord(std::int32_t id);
// Every record's work0, work1, state and progress := 0 (eventKind kept); no message shown.
void clearAchievementRecords();

void setAchievementMessageShown(std::int32_t message);
bool isAchievementMessageShown(std::int32_t message);
std::int32_t countAchievementMessages();
