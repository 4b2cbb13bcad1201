// The save-slot screen.
#include "save/screens/std_save_load.h"

// Keeps the direction, image pointer and requester value for the accessors to hand back. The image
// is neither read nor freed here, and the per-frame hooks simply return true.
StdSaveLoad::StdSaveLoad(GameModeManager* manager, bool load, ByteBuffer* image,
                         std::intptr_t requester)
    : GameModeBase(manager, GAME_MODE_TYPE_INFO_STDSAVELOAD),
      m_load(load),
      m_image(image),
      m_requester(requester) {}

StdSaveLoad::~StdSaveLoad() = default;

bool StdSaveLoad::preUpdate(float) { return true; }
bool StdSaveLoad::update(float) { return true; }
bool StdSaveLoad::postUpdate(float) { return true; }
bool StdSaveLoad::draw() { return true; }
void StdSaveLoad::onPushed() {}
