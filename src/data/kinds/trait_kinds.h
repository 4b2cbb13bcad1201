// The trait sub-entry kinds that feed each party parameter, shared by the doll's parameters and
// the items' equipment parameters. Pure; any thread.
#pragma once

#include <cstdint>
#include <vector>

namespace vantor {

// Appends the kinds of parameter 0..30 in list order; nothing above 30 or below 0.
void traitKindsForParam(std::int32_t parameter, std::vector<std::int32_t>& list);

}  // namespace vantor
