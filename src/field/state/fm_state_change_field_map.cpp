// The least field map change: the world enters the map at the state's first update.
#include "field/state/fm_state_change_field_map.h"

#include "field/world/fm_world.h"

FMStateChangeFieldMap::FMStateChangeFieldMap(const FMEntryRecord& entry)
    : FMIState("FMStateChangeFieldMap"), m_entry(entry) {}

bool FMStateChangeFieldMap::update(float dt) {
    FMWorld* world = FMWorld::instance();
    if (world != nullptr) {
        world->update(dt);
        static_cast<void>(world->enterMap(m_entry));
    }
    finished = true;
    return true;
}

bool FMStateChangeFieldMap::draw() {
    if (FMWorld* world = FMWorld::instance()) world->draw();
    return true;
}
