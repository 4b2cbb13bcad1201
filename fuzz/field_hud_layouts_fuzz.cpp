// Fuzz target of the field HUD's layouts: the text is written as each of the five HUD layouts in
// turn (the four of the HUD manager and the minimap's), the other four being the sample data's,
// on a headless device with the resource service and the HUD's textures. For each, the state
// stack, a character manager (the player, a person and an enemy symbol) and the field camera are
// made; the HUD manager and the minimap are initialised; emotion, gimmick and prompt icons and a
// guide text are registered from the input's bytes; the minimap takes the map, its symbols and a
// lit part; 30 frames run (one of them long) with updates, transforms and draws, icons changed
// and removed between them; then everything is finalised. Every node the HUD holds hangs in its
// own layout's tree, and the engine heaps get back every byte they gave.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "camera/camera_field_services.h"
#include "event/chara/chara_data_table.h"
#include "field/chara/field_camera_services.h"
#include "field/chara/fm_camera.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_enemy.h"
#include "field/chara/fm_npc.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_infomation.h"
#include "field/data/fm_data_npc_xml.h"
#include "field/hud/fm_advertise_core.h"
#include "field/hud/fm_icon.h"
#include "field/hud/fm_minimap.h"
#include "field/script/fm_brain.h"
#include "field/state/fm_state_core.h"
#include "field/world/current_field_map.h"
#include "fuzz_decode.h"
#include "fuzz_device.h"
#include "gfx/shader/shader_state_manager.h"
#include "save/state/event_state.h"
#include "scene/prim2d/prim2d.h"
#include "scene/prim2d/prim2d_vertex_pool.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_service.h"
#include "system/mgfx/system.h"
#include "testing/fuzz_engine_folder.h"
#include "testing/fuzz_support.h"
#include "testing/known_answer.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"

namespace z64fuzz_field_hud_layouts {

namespace {

namespace fs = std::filesystem;
using z64test::fuzzCheck;

constexpr std::size_t kMaxInput = 1 << 14;
// Each engine heap: the sample HUD and what a layout may add to it.
constexpr std::size_t kHudFuzzHeapBytes = 4u << 20;
constexpr int kHudFuzzFrames = 30;
constexpr float kHudFuzzStep = 1.0f / 60.0f;
// The map the sample minimap has a terrain picture for.
constexpr std::int32_t kHudFuzzMap = 20;
constexpr std::int32_t kHudFuzzPlayerId = 0;
constexpr std::int32_t kHudFuzzPersonId = 40;
constexpr std::int32_t kHudFuzzSymbolId = 3;

// The five layouts the text is written as, in order.
constexpr const char* kHudFuzzLayouts[5] = {
    FMAdvertiseCore::kAdvertiseLayout1Path, FMAdvertiseCore::kAdvertiseLayout2Path,
    FMAdvertiseCore::kAdvertiseLayout3Path, FMAdvertiseCore::kMemberStatusLayoutPath,
    FMMinimap::kLayoutPath};
// The sample files the layouts load: their style and animation files.
constexpr const char* kHudFuzzShared[2] = {"Saves/ui/z64_field/uis_z64_field.xml",
                                           "Saves/ui/z64_field/uia_z64_field.xml"};
// The textures the sample styles name, under "RES:ui/".
constexpr const char* kHudFuzzTextures[4] = {"sys_white.v9t", "z64_field.v9t",
                                             "z64_minimap_020.v9t", "z64_minimap_021.v9t"};

// Engine files at a temporary folder holding the sample HUD, a device with the shader state
// manager and the 2D pool (no 2D shaders), the resource service with the texture loader, the
// UI database manager, the field camera services and the map table.
struct HudFuzzSetup {
    HudFuzzSetup() {
        const fs::path sample = z64test::sourceRoot() / "sample-data";
        fs::create_directories(engine.folder() / "Saves" / "ui" / "z64_field");
        fs::create_directories(engine.resourceFolder() / "ui");
        for (const char* path : kHudFuzzLayouts) copy(sample / path, engine.folder() / path);
        for (const char* path : kHudFuzzShared) copy(sample / path, engine.folder() / path);
        for (const char* name : kHudFuzzTextures) {
            copy(sample / "Data" / "Win32" / "ui" / name, engine.resourceFolder() / "ui" / name);
        }
        manager = mgfx::CShaderStateManager::getInstance(headless.device, nullptr);
        fuzzCheck(manager != nullptr);
        vantor::createPrim2DVertexPool();
        fuzzCheck(vantor::getPrim2DVertexPool() != nullptr);
        vantor::setPrim2DShaders(nullptr, nullptr, nullptr);
        vantor::lookupPrim2DShaderHandles();
        fuzzCheck(vantor::startResourceService(engine.system()->getAllocator(), 5, 64));
        mgfx::registerTextureLoader();
        databases = std::make_unique<vantor::UIDataBaseMgr>();
        information = std::make_unique<FMDataInfomation>();
        information->load();
        setCurrentFieldMap(kHudFuzzMap, information->getAreaKind(kHudFuzzMap));
        setEventFlagSilently(5, kHudFuzzPlayerId);
        // The character table a person's making reads is made once, on the default heap, and
        // stays until the heap goes.
        fuzzCheck(CharaDataTable::instance() != nullptr);
    }
    ~HudFuzzSetup() {
        clearCurrentFieldMap();
        information.reset();
        databases.reset();
        vantor::shutdownResourceService();
        vantor::setTextureLoader(nullptr);
        vantor::destroyPrim2DVertexPool();
        manager->release();
    }
    HudFuzzSetup(const HudFuzzSetup&) = delete;
    HudFuzzSetup& operator=(const HudFuzzSetup&) = delete;

    static void copy(const fs::path& from, const fs::path& to) {
        std::error_code error;
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
        fuzzCheck(!error);
    }

    z64test::FuzzEngineFolder engine{"field-hud-layouts", kHudFuzzHeapBytes};
    z64fuzz::HeadlessDevice headless;
    mgfx::CShaderStateManager* manager = nullptr;
    std::unique_ptr<vantor::UIDataBaseMgr> databases;
    std::unique_ptr<FMDataInfomation> information;
    const ScopedCameraFieldServices cameraServices{&fieldCameraServices()};
    std::vector<std::uint8_t> samples[5];
};

HudFuzzSetup& hudFuzzSetup() {
    static HudFuzzSetup setup;
    return setup;
}

// The setup's copies of the sample layouts, read once.
const std::vector<std::uint8_t>& hudFuzzSample(int slot) {
    HudFuzzSetup& setup = hudFuzzSetup();
    std::vector<std::uint8_t>& bytes = setup.samples[slot];
    if (bytes.empty()) {
        bytes = z64test::readKnownAnswer(fs::path("sample-data") / kHudFuzzLayouts[slot]);
        fuzzCheck(!bytes.empty());
    }
    return bytes;
}

// Whether the node hangs in the layout's tree.
bool hudFuzzInTree(const vantor::UINode* node, const vantor::UIDataBase* layout) {
    if (layout == nullptr || layout->getRoot() == nullptr) return false;
    const vantor::UINode* at = node;
    for (std::size_t depth = 0; at != nullptr && depth <= layout->nodeCount(); ++depth) {
        if (at == layout->getRoot()) return true;
        at = at->getParent();
    }
    return false;
}

// Every icon the HUD holds hangs in the first layout, the banner in the second, every symbol in
// the minimap's.
void hudFuzzCheckTrees(const FMAdvertiseCore& hud, const FMMinimap& minimap) {
    const vantor::UIDataBase* icons = hud.advertiseLayout1();
    for (const auto* registry : {&hud.characterIcons(), &hud.enemyIcons()}) {
        for (const auto& [key, entry] : *registry) {
            fuzzCheck(entry.icon != nullptr);
            if (entry.icon->iconNode() != nullptr)
                fuzzCheck(hudFuzzInTree(entry.icon->iconNode(), icons));
        }
    }
    for (const auto& [key, icon] : hud.gimmickIcons()) {
        fuzzCheck(icon != nullptr);
        if (icon->iconNode() != nullptr) fuzzCheck(hudFuzzInTree(icon->iconNode(), icons));
    }
    if (const FMIconEmotion* prompt = hud.promptIcon()) {
        if (prompt->iconNode() != nullptr) fuzzCheck(hudFuzzInTree(prompt->iconNode(), icons));
    }
    if (hud.mapNameNode() != nullptr)
        fuzzCheck(hudFuzzInTree(hud.mapNameNode(), hud.advertiseLayout2()));
    for (const FMMapSymbol* symbol : minimap.getSymbols()) {
        fuzzCheck(symbol != nullptr && symbol->node != nullptr);
        fuzzCheck(hudFuzzInTree(symbol->node, minimap.getLayout()));
    }
}

// The characters the icons and symbols follow: the player (with a brain), a person with a
// record of the pick's talk kind and an enemy symbol, all active and on the minimap.
struct HudFuzzCharacters {
    explicit HudFuzzCharacters(std::uint32_t pick) {
        record.eCallTag = static_cast<std::int32_t>(pick % 11) - 1;
        record.isTalk = 1;
        player = vantor::newObject<FMPlayer>();
        fuzzCheck(player != nullptr);
        player->charaId = kHudFuzzPlayerId;
        player->active = 1;
        player->mapSymbolShown = 1;
        player->adoptBrain(vantor::newObject<FMBrainEvent>(player));
        core.player = player;
        person = vantor::newObject<FMNpc>(kHudFuzzPersonId, -1, kBrainKindNpc, 0, -1, &record);
        fuzzCheck(person != nullptr);
        person->active = 1;
        person->mapSymbolShown = 1;
        core.addPerson(person);
        enemy = vantor::newObject<FMEnemy>(kHudFuzzSymbolId, 500, 500);
        fuzzCheck(enemy != nullptr);
        enemy->active = 1;
        enemy->mapSymbolShown = 1;
        core.addEnemy(enemy);
    }

    FieldNpcData record;
    FMCharacterCore core;
    FMPlayer* player = nullptr;  // the manager's
    FMNpc* person = nullptr;     // the manager's
    FMEnemy* enemy = nullptr;    // the manager's
};

// The input's bytes as a stream of small choices (a hash of it once they run out).
class HudFuzzPicks {
public:
    HudFuzzPicks(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {
        m_hash = static_cast<std::uint32_t>(size);
        for (std::size_t i = 0; i < size; ++i) m_hash = m_hash * 31 + data[i];
    }
    std::uint32_t hash() const { return m_hash; }
    // A value in 0..n-1.
    std::int32_t next(std::int32_t n) {
        m_hash = m_hash * 1103515245u + 12345u;
        const std::uint32_t byte = m_size != 0 ? m_data[m_at++ % m_size] : 0u;
        return static_cast<std::int32_t>(((m_hash >> 16) ^ byte) % static_cast<std::uint32_t>(n));
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
    std::uint32_t m_hash = 0;
};

// An emotion type: -1 (none), a balloon picture, one of the marks, or one past the pictures.
std::int32_t hudFuzzEmotion(HudFuzzPicks& picks) { return picks.next(17) - 1; }

void hudFuzzFrame(FMAdvertiseCore& hud, FMMinimap& minimap, FMCamera& camera, float dt) {
    camera.update(dt);
    hud.update(dt);
    minimap.update(dt);
    hud.updateTransforms();
    minimap.updateTransforms();
    vantor::UIDataBaseMgr::instance()->updateDirtyPrimitives();
    hud.draw();
    minimap.draw();
}

// One run with the text as the layout of the slot.
void hudFuzzRun(const std::uint8_t* data, std::size_t size, int slot) {
    HudFuzzSetup& setup = hudFuzzSetup();
    setup.engine.write(kHudFuzzLayouts[slot], data, size);
    HudFuzzPicks picks(data, size);
    picks.next(1 + slot);

    vantor::VNMemoryAllocator& main = setup.engine.heaps().main();
    vantor::VNMemoryAllocator& heap = setup.engine.heaps().defaultHeap();
    const std::size_t mainBefore = main.getExactUsedSize();
    const std::size_t usedBefore = heap.getExactUsedSize();
    fuzzCheck(FMStateCore::create() != nullptr);
    {
        HudFuzzCharacters characters(picks.hash());
        FMCamera camera;
        fuzzCheck(camera.createCamera());
        camera.setControllerKind(FMCamera::kFieldMapController);
        FMStateCore::instance()->setCurrentStateType(picks.next(4) == 0 ? 7 : 0);

        FMAdvertiseCore hud;
        hud.initialize();
        FMMinimap minimap;
        minimap.setShown(true);
        minimap.setMap(picks.next(8) == 0 ? FMMinimap::kMapCount : kHudFuzzMap);
        minimap.buildSymbols();
        minimap.lightCollectPart(picks.next(FMMinimap::kPartCount + 1), picks.next(2) == 0);
        hud.setMapName(kHudFuzzMap);
        hud.setMapNameHoldTime(picks.next(2) == 0 ? 0.0f : 0.2f);

        // The registries: the person's and the player's emotions, the enemy's, two gimmick
        // icons (one blinking), the prompt (one balloon or two) and the guide text.
        hud.setCharacterEmotion(kHudFuzzPersonId, hudFuzzEmotion(picks), characters.person);
        hud.setCharacterEmotion(kHudFuzzPlayerId, hudFuzzEmotion(picks), characters.player);
        hud.setEnemyEmotion(kHudFuzzSymbolId, hudFuzzEmotion(picks), characters.enemy);
        hud.setGimmickIcon(1, hudFuzzEmotion(picks));
        hud.setGimmickIcon(2, hudFuzzEmotion(picks));
        hud.startGimmickIconBlink(1, 0.25f * static_cast<float>(picks.next(5)));
        const std::int32_t second = picks.next(3) == 0 ? hudFuzzEmotion(picks) : -1;
        hud.setPromptIcon(picks.next(2) == 0 ? FMAdvertiseCore::kTalkPromptId : 7,
                          hudFuzzEmotion(picks), second);
        hud.showGuide(1, "guide");
        hudFuzzCheckTrees(hud, minimap);

        const int longFrame = picks.next(kHudFuzzFrames);
        for (int frame = 0; frame < kHudFuzzFrames; ++frame) {
            hudFuzzFrame(hud, minimap, camera, frame == longFrame ? 5.0f : kHudFuzzStep);
            hud.updateMapNameBanner(frame % 10 >= 5, kHudFuzzStep);
            switch (picks.next(12)) {
                case 0:
                    hud.setCharacterEmotion(kHudFuzzPersonId, hudFuzzEmotion(picks),
                                            characters.person);
                    break;
                case 1:
                    hud.setEnemyEmotion(kHudFuzzSymbolId, hudFuzzEmotion(picks), characters.enemy);
                    break;
                case 2:
                    hud.setGimmickIcon(picks.next(3), hudFuzzEmotion(picks));
                    break;
                case 3:
                    hud.setPromptIcon(picks.next(3), hudFuzzEmotion(picks),
                                      picks.next(2) == 0 ? hudFuzzEmotion(picks) : -1);
                    break;
                case 4:
                    hud.hidePromptIcon(picks.next(2) == 0);
                    break;
                case 5:
                    hud.removeGimmickIcon(picks.next(3));
                    break;
                case 6:
                    hud.removeCharacterEmotion(kHudFuzzPersonId);
                    break;
                case 7:
                    hud.hideGuide(1);
                    hud.showGuide(2, "next");
                    break;
                case 8:
                    hud.setCharacterEmotionEnabled(kHudFuzzPlayerId, picks.next(2) == 0, true);
                    hud.setGimmickIconEnabled(1, picks.next(2) == 0, picks.next(2) == 0);
                    break;
                case 9:
                    minimap.lightCollectPart(picks.next(FMMinimap::kPartCount), false);
                    break;
                case 10:
                    minimap.removeSymbolOf(characters.enemy);
                    hud.removeEnemyEmotion(kHudFuzzSymbolId);
                    break;
                default:
                    break;
            }
            hudFuzzCheckTrees(hud, minimap);
        }
        hud.finalize();
        fuzzCheck(hud.advertiseLayout1() == nullptr && hud.promptIcon() == nullptr);
        fuzzCheck(hud.characterIcons().empty() && hud.gimmickIcons().empty());
    }
    FMStateCore::destroy();
    // The HUD, the minimap and the characters gave back everything they took.
    fuzzCheck(heap.getExactUsedSize() == usedBefore);
    fuzzCheck(main.getExactUsedSize() == mainBefore);
    const std::vector<std::uint8_t>& sample = hudFuzzSample(slot);
    setup.engine.write(kHudFuzzLayouts[slot], sample.data(), sample.size());
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(field_hud_layouts)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    for (int slot = 0; slot < 5; ++slot) hudFuzzRun(data, size, slot);
    return 0;
}

// Its corpus keeps no valid/ folder: the layouts are the UI layout target's format, with no
// payload of their own to compare.
bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_field_hud_layouts
