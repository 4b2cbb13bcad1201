// The least player singleton and the engine character it holds.
#include "field/chara/fm_player.h"

#include "event/chara/chara.h"
#include "event/chara/chara_services.h"
#include "field/world/fm_portal_core.h"
#include "scene/manager/scene_manager.h"

namespace fm_player_detail {
FMPlayer* g_fieldPlayer = nullptr;
}  // namespace fm_player_detail

FMPlayer::FMPlayer() : FMPlayer(-1) {}

FMPlayer::FMPlayer(std::int32_t charaId) : FMICharacter(charaId, -1, -1, kBrainKindUser) {
    fm_player_detail::g_fieldPlayer = this;
}

FMPlayer::~FMPlayer() {
    dropEngineChara();
    if (fm_player_detail::g_fieldPlayer == this) fm_player_detail::g_fieldPlayer = nullptr;
}

FMPlayer* FMPlayer::instance() { return fm_player_detail::g_fieldPlayer; }

void FMPlayer::holdEngineChara(Chara* held, vantor::VNSceneManager* scene) {
    dropEngineChara();
    if (held == nullptr) return;
    m_held = held;
    m_scene = scene;
    chara = held;
    if (m_scene != nullptr) m_scene->addObject(held, 0);
}

void FMPlayer::dropEngineChara() {
    if (m_held == nullptr) return;
    // The stage core's scene may have gone first: only a manager still in use is touched.
    const FMPortalCore* stage = FMPortalCore::instance();
    if (m_scene != nullptr && stage != nullptr && stage->sceneManager() == m_scene) {
        m_scene->removeObject(m_held);
    }
    if (chara == m_held) chara = nullptr;
    releaseChara(m_held);
    m_scene = nullptr;
}
