// The trait sub-entry kinds of each party parameter.
#include "data/kinds/trait_kinds.h"

#include <cstdint>
#include <vector>

namespace vantor {

namespace {

constexpr std::int32_t kTraitKindAllParam = 15;  // ITEM_SUB_EQI_ADD_ALLPARAM
constexpr std::int32_t kTraitKindUseEffect = 7;  // ITEM_SUB_BTL_ADD_USEEFFECT
constexpr std::int32_t kTraitKindEvolve = 36;    // ITEM_SUB_EVOLVE_STATUS
constexpr std::int32_t kTraitKindLastParam = 30;

// The own kind of parameters 0..5: max HP, max MP, max LP, attack, defence, speed.
constexpr std::int32_t kTraitKindOwnStat[6] = {10, 11, 40, 12, 13, 14};

}  // namespace

void traitKindsForParam(std::int32_t parameter, std::vector<std::int32_t>& list) {
    if (parameter < 0 || parameter > kTraitKindLastParam) return;
    if (parameter <= 5) {
        list.push_back(kTraitKindOwnStat[parameter]);
        list.push_back(kTraitKindAllParam);
        list.push_back(kTraitKindUseEffect);
        list.push_back(kTraitKindEvolve);
        return;
    }
    switch (parameter) {
        case 6:
        case 7:
            return;
        case 8:
            list.push_back(16);  // ITEM_SUB_RESIST_BADSTATUS
            break;
        case 11:
            list.push_back(20);  // ITEM_SUB_EQI_ADD_SKILLPOWER
            break;
        case 13:
            list.push_back(19);  // ITEM_SUB_EQI_REDUCE_SKILLCOST
            break;
        default:
            break;
    }
    list.push_back(kTraitKindUseEffect);
}

}  // namespace vantor
