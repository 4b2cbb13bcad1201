// The cameras' game-mode services over the live-object registry.
#include "app/entry/camera_mode_services.h"

#include "app/framework/active_object_registry.h"
#include "app/modes/game_mode_manager.h"
#include "camera/posteffect/post_effect_manager.h"

namespace {
// The list the post-effect command draws into by default, after the modes.
constexpr std::int32_t kRequestList = 1;
}  // namespace

bool GameCameraModeServices::hasGameMode() { return currentSequence() != nullptr; }

void GameCameraModeServices::requestPostEffect(std::int32_t kind, std::int32_t first,
                                               float seconds) {
    GameModeManager* manager = currentSequence();
    if (manager == nullptr) return;
    PostEffectManager* effects = manager->getPostEffectManager();
    if (effects == nullptr) return;
    effects->createPostEffect(kind, first, seconds, kRequestList, nullptr, nullptr);
}

GameCameraModeServices& gameCameraModeServices() {
    static GameCameraModeServices services;
    return services;
}
