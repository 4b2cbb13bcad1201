// The per-achievement records and the NPC message set.
#include "save/achievement/achievement_records.h"

#include <bit>
#include <cstring>

namespace {
// Zeroed at start, so each achievement begins open with no progress. The event kind is 0 too until
// it is set, and 0 is a real kind.
AchievementBlock g_achievements{};

bool achievementIdValid(std::int32_t id) { return id >= 0 && id < kAchievementCount; }

// The one place where index and field meet: 0 work0, 1 work1, 2 state, 3 progress, 4 eventKind.
// Null for a bad id or index, which the getter turns into 0 and the setter ignores.
std::int32_t* recordValue(std::int32_t id, std::int32_t i) {
    if (!achievementIdValid(id) || i < 0 || i > 4) return nullptr;
    AchievementRecord& r = g_achievements.records[id];
    std::int32_t* values[5] = {&r.work0, &r.work1, &r.state, &r.progress, &r.eventKind};
    return values[i];
}
}  // namespace

AchievementBlock& achievementBlock() { return g_achievements; }

std::int32_t getAchievementState(std::int32_t id) { return getAchievementValue(id, 2); }
void setAchievementState(std::int32_t id, std::int32_t state) { setAchievementValue(id, 2, state); }
std::int32_t getAchievementProgress(std::int32_t id) { return getAchievementValue(id, 3); }
void setAchievementProgress(std::int32_t id, std::int32_t progress) {
    setAchievementValue(id, 3, progress);
}

std::int32_t getAchievementValue(std::int32_t id, std::int32_t i) {
    const std::int32_t* v = recordValue(id, i);
    // For a state, this 0 looks the same as kAchievementOpen, so callers cannot tell a bad id from
    // an open achievement.
    return v != nullptr ? *v : 0;
}

void setAchievementValue(std::int32_t id, std::int32_t i, std::int32_t value) {
    if (std::int32_t* v = recordValue(id, i)) *v = value;
}

void setAchievementValue4(std::int32_t id, std::int32_t kind) {
    if (getAchievementValue(id, 4) != kind) setAchievementValue(id, 4, kind);
}

void resetAchievementRecord(std::int32_t id) {
    // Stops before index 4, because the event kind belongs to the built manager and not to the
    // player's progress.
    for (std::int32_t i = 0; i < 4; ++i) setAchievementValue(id, i, 0);
}

void clearAchievementRecords() {
    for (std::int32_t id = 0; id < kAchievementCount; ++id) resetAchievementRecord(id);
    std::memset(g_achievements.messages, 0, sizeof(g_achievements.messages));
}

void setAchievementMessageShown(std::int32_t message) {
    if (message < 0 || message >= kAchievementMessages) return;
    // One bit per message, lowest bit first: message 10 is byte 1, bit 2, mask 0x04.
    g_achievements.messages[message / 8] |= static_cast<std::uint8_t>(1u << (message % 8));
}

bool isAchievementMessageShown(std::int32_t message) {
    if (message < 0 || message >= kAchievementMessages) return false;
    return (g_achievements.messages[message / 8] >> (message % 8) & 1u) != 0;
}

std::int32_t countAchievementMessages() {
    std::int32_t count = 0;
    // Counts whole bytes, 640 bits for 633 messages. The setter never sets the last seven.
    for (std::uint8_t byte : g_achievements.messages) count += std::popcount(byte);
    return count;
}
