// Private helpers shared by the parts of the engine file layer.
#pragma once

#include <cstdint>

#include "system/fs/file_system.h"

namespace vantor::files_detail {

// Empties the alias table (start and shut-down of the layer).
void clearPathAliases();
// Counts the changes of the alias table: a directory read between two equal readings is
// current.
std::uint64_t pathAliasesVersion();

}  // namespace vantor::files_detail
