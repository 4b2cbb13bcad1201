// The installed item services and the neutral ones.
#include "data/items/item_services.h"

namespace vantor {
namespace {

ItemSaveServices neutralSave;
ItemWorldServices neutralWorld;
// Both pointers start at the neutral objects above, and the setters swap null for those same
// objects, so the pointers are never null and the getters dereference them without a check.
ItemSaveServices* installedSave = &neutralSave;
ItemWorldServices* installedWorld = &neutralWorld;

}  // namespace

ItemSaveServices& itemSaveServices() { return *installedSave; }
ItemWorldServices& itemWorldServices() { return *installedWorld; }

void setItemSaveServices(ItemSaveServices* services) {
    installedSave = services != nullptr ? services : &neutralSave;
}

void setItemWorldServices(ItemWorldServices* services) {
    installedWorld = services != nullptr ? services : &neutralWorld;
}

}  // namespace vantor
