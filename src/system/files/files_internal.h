// Private helpers shared by the parts of the engine file layer.
#pragma once

#include "system/fs/file_system.h"

namespace vantor::files_detail {

// Empties the alias table (start and shut-down of the layer).
void clearPathAliases();

}  // namespace vantor::files_detail
