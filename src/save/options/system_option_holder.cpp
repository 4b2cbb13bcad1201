// The option holder of loader step 13 and the preparation of the options.
#include "save/options/system_option_holder.h"

#include <cstdint>

#include "app/memory/lazy_object.h"
#include "save/options/system_options.h"

namespace {

// Made once whichever thread comes first: the boot applies the system data on the game thread
// while loader step 13 may be making the holder.
vantor::LazyObject<SystemDataOptionHolder> g_optionHolder;
bool g_optionsPrepared = false;
// The one difficulty value outside 0..3 that the preparation turns back into normal.
constexpr std::int16_t kOptionHolderStrayDifficulty = 4;

}  // namespace

SystemDataOptionHolder& SystemDataOptionHolder::instance() {
    if (SystemDataOptionHolder* holder = g_optionHolder.get()) return *holder;
    // Out of memory: the holder has no state, a stand-in serves.
    static SystemDataOptionHolder none;
    return none;
}

bool SystemDataOptionHolder::exists() { return g_optionHolder.existing() != nullptr; }

void SystemDataOptionHolder::destroy() { g_optionHolder.destroy(); }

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
