// The least get-item step: found items into the basket, the ones that do not fit recorded.
#include "field/state/fm_state_get_item.h"

#include <string>

#include "data/items/item_box.h"
#include "field/state/fm_state_core.h"
#include "field/world/field_trace.h"

bool fmGetItemStep(const std::vector<vantor::ItemInstance>& items,
                   std::vector<vantor::ItemInstance>& obtained) {
    FMStateCore* states = FMStateCore::instance();
    if (states != nullptr) states->droppedItems.clear();
    bool any = false;
    for (const vantor::ItemInstance& item : items) {
        if (vantor::itemBasket().add(item, 1, true) < 0) {
            if (states != nullptr) states->droppedItems.push_back(item);
            continue;
        }
        obtained.push_back(item);
        any = true;
    }
    fieldTrace("field basket " + std::to_string(vantor::itemBasket().usedCount()));
    return any;
}
