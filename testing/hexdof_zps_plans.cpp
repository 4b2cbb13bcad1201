// Post-effect plans of the hexdof functors.
#include "testing/hexdof_zps_plans.h"

namespace z64test {

void addDofHexPass(ZpsPlan& plan) { static_cast<void>(plan); }

std::vector<ZpsCorpusFile> zpsHexDofCorpus() { return {}; }

}  // namespace z64test
