// The cameras' game-mode services over the newest live game-mode manager: whether one exists,
// and post effects made by its post-effect manager (list 1, no command arguments). The program's
// entry installs them for the run. Game thread only.
#pragma once

#include <cstdint>

#include "camera/camera_mode_services.h"

class GameCameraModeServices : public CameraModeServices {
public:
    bool hasGameMode() override;
    void requestPostEffect(std::int32_t kind, std::int32_t first, float seconds) override;
};

// The process's services (installed by the entry with ScopedCameraModeServices).
GameCameraModeServices& gameCameraModeServices();
