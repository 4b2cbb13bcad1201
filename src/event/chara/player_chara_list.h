// The player character list (registry list 0) as the save data and the main menu see it, and
// the registry calls the game modes make. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "event/chara/chara_registry.h"

// Appends a new Chara of the id (no first update) to list 0 with its attachments marked set up
// or not; nothing while the registry does not exist. For tests of the list's release.
void addPlayerChara(std::int32_t id, bool attachmentsSetUp);
// Charas in list 0 (0 while the registry does not exist).
std::size_t playerCharaCount();
