// The field's answers to the cameras and post effects.
#include "field/chara/field_camera_services.h"

#include "app/modes/core/object_heap.h"
#include "camera/camera/camera.h"
#include "field/chara/fm_camera.h"
#include "field/chara/fm_camera_npc_talk.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_player.h"
#include "field/env/field_camera_settings.h"
#include "field/state/fm_state_core.h"
#include "field/world/current_field_map.h"
#include "field/world/fm_portal_core.h"

namespace {

// Answers the camera code's questions about the field by passing them on to the field object that
// knows. Those objects are looked up anew at each call, so the answers follow them as they come
// and go; where the camera holder, talk camera, state core or stage core is absent, the answer is
// null or false, or the call does nothing. The class has no data of its own, so one instance
// serves all callers.
class FieldCameraServices final : public CameraFieldServices {
public:
    const mgfx::CCamera* fieldCamera() override {
        const FMCamera* holder = FMCamera::instance();
        return holder != nullptr ? holder->camera() : nullptr;
    }
    // The map's settings, its file loaded into the field.
    CameraMapSettings* createCameraSettings(std::int32_t mapId) override {
        return vantor::newObject<FieldCameraSettings>(mapId);
    }
    std::int32_t currentFieldMapId() override {
        const CurrentFieldMap& map = currentFieldMap();
        // The index counts only while a map exists; otherwise the answer is -1.
        return map.exists ? map.mapIndex : -1;
    }
    CameraFieldChara* findFieldCharacter(std::int32_t eventId) override {
        // The leading :: picks the free function; without it the call would find this member and
        // recurse without end.
        return ::findFieldCharacter(eventId);
    }
    CameraFieldChara* player() override { return FMPlayer::instance(); }
    void registerTalkCamera(CameraC* controller) override {
        if (FMCameraNpcTalk* talk = FMCameraNpcTalk::instance())
            talk->registerController(controller);
    }
    void unregisterTalkCamera(CameraC* controller) override {
        if (FMCameraNpcTalk* talk = FMCameraNpcTalk::instance())
            talk->unregisterController(controller);
    }
    bool currentStateType(std::int32_t& type) override {
        const FMStateCore* core = FMStateCore::instance();
        if (core == nullptr) return false;
        // Written only when a state core exists, so on false the caller's variable keeps its
        // value.
        type = core->getCurrentStateType();
        return true;
    }
    // The scene the holder was given, else the stage core's.
    vantor::VNCollisionScene* collisionScene() override {
        const FMCamera* holder = FMCamera::instance();
        // The stage is a fallback for a holder that has no scene, not for a missing holder.
        if (holder == nullptr) return nullptr;
        if (holder->collisionScene() != nullptr) return holder->collisionScene();
        const FMPortalCore* stage = FMPortalCore::instance();
        return stage != nullptr ? stage->collisionScene() : nullptr;
    }
};

}  // namespace

CameraFieldServices& fieldCameraServices() {
    // Built at the first call and kept until the program ends, so the returned reference may be
    // held.
    static FieldCameraServices services;
    return services;
}
