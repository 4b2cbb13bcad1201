// The character registry calls the game modes make (empty list 0 or 1, or build it) with their
// call log, and the player character list: the characters events placed for the player. Game
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Character registry lists 0 and 1: empty one, or build it (at once when defer is 0).
void emptyCharaRegistry(int list);
void prepareCharaRegistry(int list, int defer);

// What the registry functions were asked, in order ("empty 1", "prepare 1 0"); for tests.
std::vector<std::string>& charaRegistryLog();
void clearCharaRegistryLog();

// The player character list: the characters events placed for the player, each with whether its
// attachments are already set up. Provisional: ids only, without the characters themselves.
void addPlayerChara(std::int32_t id, bool attachmentsSetUp);
std::size_t playerCharaCount();
// Empties the list; the characters whose attachments are not set up yet are deleted, the others
// stay with their owners. Answers how many were deleted.
std::size_t resetPlayerCharaList();
