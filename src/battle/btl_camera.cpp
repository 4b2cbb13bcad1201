// The battle camera's controller switch.
#include "battle/btl_camera.h"

#include "battle/chara/btl_chara_mgr.h"
#include "camera/camera/camera_c_battle.h"
#include "camera/camera/camera_c_preset.h"

void BtlCamera::setControllerKind(std::int32_t kind) {
    CameraC* before = controller();
    Camera::setControllerKind(kind);
    CameraC* now = controller();
    if (now == nullptr || now == before) return;
    // Kinds 4 and 6 are both presets (6 reports 4); 5 is the battle player.
    if (auto* preset = dynamic_cast<CameraCPreset*>(now)) {
        preset->setBattleScene(m_charas, m_field);
    } else if (auto* player = dynamic_cast<CameraCBattlePlayer*>(now)) {
        player->scene = m_charas;
    }
}
