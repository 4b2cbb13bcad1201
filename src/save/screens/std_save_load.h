// The save-slot screen (game mode 34): lists the 100 slot files, asks, and moves the user image
// between the chosen file and the save-data manager's buffer, reporting through the manager's
// result flags. Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/game_mode.h"

class ByteBuffer;

class StdSaveLoad : public GameModeBase {
public:
    // load: true for the load direction; image: the manager's user image (not owned);
    // requester: the request's third value, carried and not used.
    StdSaveLoad(GameModeManager* manager, bool load, ByteBuffer* image, std::intptr_t requester);
    ~StdSaveLoad() override;

    bool preUpdate(float dt) override;
    bool update(float dt) override;
    bool postUpdate(float dt) override;
    bool draw() override;
    void onPushed() override;

    bool isLoad() const { return m_load; }
    ByteBuffer* image() const { return m_image; }
    std::intptr_t requester() const { return m_requester; }

private:
    bool m_load;
    ByteBuffer* m_image;
    std::intptr_t m_requester;
};
