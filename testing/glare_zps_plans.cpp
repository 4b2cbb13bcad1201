// Post-effect plans of the glare functors.
#include "testing/glare_zps_plans.h"

namespace z64test {

void addGlowGlarePasses(ZpsPlan& plan) { static_cast<void>(plan); }

std::vector<ZpsCorpusFile> zpsGlareCorpus() { return {}; }

}  // namespace z64test
