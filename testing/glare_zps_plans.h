// Post-effect plans of the glare functors for tests, the fuzz corpus and sample-data.
#pragma once

#include <vector>

#include "testing/zps_writer.h"

namespace z64test {

// The permanent glow's glare: a pass "PostEffectFunctorMGF" and its three linked passes added
// to the glow effect of sample-data.
void addGlowGlarePasses(ZpsPlan& plan);

// Glare effects of the post-effect fuzz corpus.
std::vector<ZpsCorpusFile> zpsGlareCorpus();

}  // namespace z64test
