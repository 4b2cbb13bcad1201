// Post-effect plans of the hexdof functors for tests, the fuzz corpus and sample-data.
#pragma once

#include <vector>

#include "testing/zps_writer.h"

namespace z64test {

// The soft depth of field's hexagon: a pass "PostEffectFunctorRenderHexDOF" added to the
// depth-of-field effect of sample-data.
void addDofHexPass(ZpsPlan& plan);

// Hexagonal depth-of-field and lens-flare effects of the post-effect fuzz corpus.
std::vector<ZpsCorpusFile> zpsHexDofCorpus();

}  // namespace z64test
