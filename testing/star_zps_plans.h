// Post-effect plans of the star functors for tests, the fuzz corpus and sample-data.
#pragma once

#include <vector>

#include "testing/zps_writer.h"

namespace z64test {

// Star and anamorphic star effects of the post-effect fuzz corpus.
std::vector<ZpsCorpusFile> zpsStarCorpus();

}  // namespace z64test
