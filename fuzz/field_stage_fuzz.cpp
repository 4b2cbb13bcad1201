// Fuzz target of the field stage core: the bytes are map 20's map package and object package
// (a four-byte little-endian length of the map package first, the object package after it),
// loaded through FMPortalCore::loadMap with the engine's loaders onto a headless device, a
// collision world and the field camera. Whatever the packages hold, the load ends with a scene,
// every listed part is a part of the stage, a few frames run and the release leaves nothing.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "field/chara/fm_camera.h"
#include "field/data/fm_data_infomation.h"
#include "field/world/fm_portal_core.h"
#include "fuzz_decode.h"
#include "fuzz_device.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/model_resources.h"
#include "gfx/shader/shader_state_manager.h"
#include "gfx/shader/terrain/terrain.h"
#include "gfx/shader/terrain/terrain_loader.h"
#include "gfx/shader/terrain_shader.h"
#include "scene/collision/collision_engine_world.h"
#include "scene/collision/collision_scene.h"
#include "scene/manager/scene_manager.h"
#include "scene/shader_list/shader_list.h"
#include "scene/stage/field_stage.h"
#include "scene/stage/map_parts.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_service.h"
#include "system/mgfx/system.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_engine_folder.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_field_stage {

namespace {

constexpr std::size_t kMaxInput = 1 << 16;
constexpr std::int32_t kStageMap = 20;
constexpr const char* kStageFolder = "Data/Win32/Field/S01_PLAIN_01";
constexpr const char* kStageMapFile = "Data/Win32/Field/S01_PLAIN_01/S01_PLAIN_01.vantor.gz";
constexpr const char* kStageObjectFile = "Data/Win32/Field/S01_PLAIN_01/S01_PLAIN_01_Obj.vantor.gz";

using z64test::fuzzCheck;

// The engine files, a device with its shader state manager, the loaders of the stage's entries,
// the resource service, the engine's collision world, an empty shader list, the field-map table
// and the field camera.
struct FieldStageFuzzSetup {
    FieldStageFuzzSetup() {
        std::filesystem::create_directories(engine.folder() / kStageFolder);
        states = mgfx::CShaderStateManager::getInstance(headless.device, nullptr);
        fuzzCheck(states != nullptr);
        mgfx::registerTextureLoader();
        mgfx::registerModelLoader();
        vantor::registerTerrainShaderLoader();
        mgfx::registerTerrainLoader();
        mgfx::CTerrain::setHeightFieldReader(&mgfx::CCollisionHeightFieldData::load);
        fuzzCheck(vantor::startResourceService(engine.system()->getAllocator(), 5, 64));
        fuzzCheck(vantor::acquireEngineCollisionWorld(&collisionMemory) != nullptr);
        vantor::initShaderList();
        table.load();
        fuzzCheck(camera.createCamera());
    }
    ~FieldStageFuzzSetup() {
        camera.destroyCamera();
        vantor::releaseShaderList();
        vantor::releaseEngineCollisionWorld();
        vantor::shutdownResourceService();
        mgfx::CTerrain::setHeightFieldReader(nullptr);
        vantor::setTerrainLoader(nullptr);
        vantor::setTerrainShaderLoader(nullptr);
        vantor::setModelLoader(nullptr);
        vantor::setTextureLoader(nullptr);
        states->release();
    }
    FieldStageFuzzSetup(const FieldStageFuzzSetup&) = delete;
    FieldStageFuzzSetup& operator=(const FieldStageFuzzSetup&) = delete;

    z64test::FuzzEngineFolder engine{"field-stage", 8u << 20};
    z64test::FailingAllocator collisionMemory;  // the world's pools are larger than the system
    z64fuzz::HeadlessDevice headless;
    mgfx::CShaderStateManager* states = nullptr;
    FMDataInfomation table;
    FMCamera camera;
};

FieldStageFuzzSetup& fieldStageFuzzSetup() {
    static FieldStageFuzzSetup setup;
    return setup;
}

bool fieldStageFuzzHasPart(const vantor::VNFieldStage& stage, const vantor::VNFieldObject* part) {
    for (const vantor::VNFieldObject* p : stage.parts().parts())
        if (p == part) return true;
    return false;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(field_stage)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    FieldStageFuzzSetup& setup = fieldStageFuzzSetup();
    std::uint32_t split = 0;
    if (size >= 4) std::memcpy(&split, data, 4);
    const std::size_t rest = size >= 4 ? size - 4 : 0;
    const std::size_t mapBytes = split < rest ? split : rest;
    const std::uint8_t* map = data + (size - rest);
    setup.engine.write(kStageMapFile, map, mapBytes);
    setup.engine.write(kStageObjectFile, map + mapBytes, rest - mapBytes);

    {
        FMPortalCore core;
        core.initialize();
        fuzzCheck(core.loadMap(kStageMap));
        fuzzCheck(core.sceneManager() != nullptr && core.collisionScene() != nullptr);
        fuzzCheck(core.sky() != nullptr);
        const vantor::VNFieldStage* stage = core.fieldStage();
        fuzzCheck(core.sceneManager()->fieldStage == stage);
        if (stage != nullptr) {
            fuzzCheck(stage->isLoaded());
            for (int i = 0; i < 3; ++i) {
                for (const vantor::VNFieldObject* part : core.occlusionList(i))
                    fuzzCheck(fieldStageFuzzHasPart(*stage, part));
            }
            for (int i = 0; i < 2; ++i) {
                for (const vantor::VNFieldObject* part : core.distanceList(i))
                    fuzzCheck(fieldStageFuzzHasPart(*stage, part));
            }
        } else {
            fuzzCheck(core.occlusionList(0).empty() && core.distanceList(0).empty());
        }
        core.prefetchPackages();
        for (int frame = 0; frame < 3; ++frame) {
            fuzzCheck(core.preUpdate(1.0f / 60.0f));
            fuzzCheck(core.update(1.0f / 60.0f));
            core.fadeDistantParts(100.0f, 0.0f);
        }
        core.release();
        fuzzCheck(core.sceneManager() == nullptr && core.collisionScene() == nullptr);
        fuzzCheck(core.fieldStage() == nullptr && core.sky() == nullptr);
        fuzzCheck(core.prefetchHandle(0) == nullptr && core.prefetchHandle(1) == nullptr);
    }
    return 0;
}

bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_field_stage
