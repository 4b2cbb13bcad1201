// Post-effect plans of the star functors.
#include "testing/star_zps_plans.h"

namespace z64test {

std::vector<ZpsCorpusFile> zpsStarCorpus() { return {}; }

}  // namespace z64test
