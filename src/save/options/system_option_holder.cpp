// The option holder of loader step 13 and the preparation of the options.
#include "save/options/system_option_holder.h"

#include <cstdint>
#include <memory>

#include "save/options/system_options.h"

namespace {

std::unique_ptr<SystemDataOptionHolder> g_optionHolder;
bool g_optionsPrepared = false;
// The one difficulty value outside 0..3 that the preparation turns back into normal.
constexpr std::int16_t kOptionHolderStrayDifficulty = 4;

}  // namespace

SystemDataOptionHolder& SystemDataOptionHolder::instance() {
    if (!g_optionHolder) g_optionHolder = std::make_unique<SystemDataOptionHolder>();
    return *g_optionHolder;
}

bool SystemDataOptionHolder::exists() { return g_optionHolder != nullptr; }

void SystemDataOptionHolder::destroy() { g_optionHolder.reset(); }

bool loadSystemDataOptionStep() {
    SystemDataOptionHolder& holder = SystemDataOptionHolder::instance();
    const bool table = holder.loadTable();
    const bool values = holder.loadValues();
    return table && values;
}

void loadSystemDataDefaults() {
    SystemDataOptionHolder::instance();
    ensureSystemOptionDefaults();
    if (!wereSystemOptionsRead() &&
        getOptionValue(kOptionDifficulty) == kOptionHolderStrayDifficulty)
        setOptionValue(kOptionDifficulty, 1);
    g_optionsPrepared = true;
}

bool areSystemOptionsPrepared() { return g_optionsPrepared; }
