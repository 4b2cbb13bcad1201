// A large layout's frame: 2,020 nodes (sprites, quads and lines under two levels of transformed
// groups, a tenth of them moved or recoloured each frame), 200 text nodes of 20 to 40
// characters (ASCII and kana in code page 932, laid out with the generated main-font tables
// and drawn untextured: the font textures are not loaded; a tenth of them change text each
// frame and lay out again), 160 image nodes (sprites, an image list and nine-slice frames of
// both kinds, styled by a "uis_" file over a 64 x 64 texture loaded through the resource
// service before timing) and 200 looping animation controllers (from a "uia_" file: 150 drive
// plain nodes' position, scale and colour through linear, spline and easing curves, 50 drive
// images' width, scales, texture scales and image numbers; speeds, delays and directions vary)
// through animate, the world transforms, the dirty pass and the tree-order render on the
// stand-in device with its call log off and 2D shaders that only take their parameters; beside
// the same world-matrix and world-colour pass over a flat array with GLM (text, image and
// controller nodes included as plain nodes: it has no text layout, images or animation); and
// that pass of the layout alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "app/memory/text.h"
#include "bench_pairs.h"
#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader_state_manager.h"
#include "platform/d3d9/d3d9.h"
#include "scene/prim2d/prim2d.h"
#include "scene/prim2d/prim2d_vertex_pool.h"
#include "system/files/engine_files.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_service.h"
#include "system/mgfx/system.h"
#include "testing/engine_heaps.h"
#include "testing/fuzz_support.h"
#include "testing/platform_hooks.h"
#include "testing/test_shader.h"
#include "testing/v9t_writer.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/anim/ui_anim_library.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/kinds/ui_primitive_nodes.h"
#include "ui/node/ui_enums.h"
#include "ui/node/ui_node.h"
#include "ui/style/ui_style_library.h"
#include "ui/text/font_manager.h"
#include "ui/text/ui_text.h"

namespace {

// Times one frame of a synthetic UI tree in three ways: the engine's whole frame, its transform
// pass alone, and a hand-written GLM loop over a flat array. The fixture builds a complete engine
// environment in its constructor, writes its own texture and XML files, and leaves `ok` false if a
// step fails, which both engine benchmarks check before they time. Within the loop, `change()`
// dirties a slice of the tree and the database calls then run in frame order. The flat array is
// built from the same constants and placement formulas, so a change of shape in `build()` has to
// be repeated in `uiFlatLayout()`.
constexpr int kUIBenchGroups = 20;
// With the root left out, 20 groups, 20 * 4 = 80 sub-groups and 80 * 24 = 1,920 leaves make the
// 2,020 nodes that `change()` cycles through.
constexpr int kUIBenchSubGroups = 4;
constexpr int kUIBenchLeaves = 24;
// The running text number is written as three digits, so groups times texts per group must stay at
// or below 1,000; here it is 200.
constexpr int kUIBenchTextsPerGroup = 10;
// `addController()` picks images of a group by fixed positions up to 7, so fewer than eight per
// group would make it index into the next group or past the end.
constexpr int kUIBenchImagesPerGroup = 8;
// Tied to the group count: controller c goes to group c / 10, both here and in the flat peer, so
// more than ten per group would index past the last group.
constexpr int kUIBenchControllers = 200;
// At speed 1 a step of 1/60 s is half a key frame of the animations, which run at 30 frames per
// second.
constexpr float kUIBenchDt = 1.0f / 60.0f;

// Styles over one 64 x 64 texture: a sprite, a three-image list, a stretched and a wrapped
// nine-slice frame.
constexpr const char kUIBenchStyles[] = R"(<root>
  <image name="bn_sprite" texture="ui/bn_tex.v9t" uvwh="0,0,32,32" alpha_blend="ave"/>
  <image_list name="bn_lamp">
    <image texture="ui/bn_tex.v9t" uvwh="0,0,16,16" color="64,64,64,255"/>
    <image texture="ui/bn_tex.v9t" uvwh="16,0,16,16" color="255,224,96,255"/>
    <image texture="ui/bn_tex.v9t" uvwh="32,0,24,16" alpha_blend="add"/>
  </image_list>
  <image name="bn_frame" texture="ui/bn_tex.v9t" uvwh="0,0,32,32" edge_margin="8,8,8,8"
         prim_type="stretch" color="255,255,255,200"/>
  <image name="bn_tile" texture="ui/bn_tex.v9t" uvwh="0,32,32,32" edge_margin="4,4,4,4"
         prim_type="wrap"/>
</root>)";

// Animations of plain nodes (position, scale, colour) and of images (sizes, scales, texture
// scales, image numbers); frames at 30 per second.
constexpr const char kUIBenchAnims[] = R"(<root>
  <anim name="bn_slide">
    <curve attr="pos" interpolate="linear">
      <key frame="0" value="0,0,0"/><key frame="20" value="12,4,0"/>
      <key frame="40" value="0,0,0"/>
    </curve>
  </anim>
  <anim name="bn_pulse">
    <curve attr="scale" interpolate="spline">
      <key frame="0" value="1,1,1"/><key frame="10" value="1.2,1.2,1" easing="0.5"/>
      <key frame="20" value="0.9,0.9,1" edging="0.25"/><key frame="30" value="1,1,1"/>
    </curve>
  </anim>
  <anim name="bn_fade">
    <curve attr="color" interpolate="easing_inoutsine">
      <key frame="0" value="255,255,255,255"/><key frame="24" value="255,200,160,64"/>
      <key frame="48" value="255,255,255,255"/>
    </curve>
  </anim>
  <anim name="bn_swing">
    <curve attr="pos" interpolate="easing_outback">
      <key frame="0" value="-8,0,0"/><key frame="18" value="8,2,0"/>
      <key frame="36" value="-8,0,0"/>
    </curve>
    <curve attr="color" interpolate="linear">
      <key frame="0" value="255,255,255,128"/><key frame="36" value="255,255,255,255"/>
    </curve>
  </anim>
  <anim name="bn_bounce">
    <curve attr="scale" interpolate="easing_outbounce">
      <key frame="0" value="0.5,0.5,1"/><key frame="30" value="1,1,1"/>
    </curve>
    <curve attr="pos" interpolate="spline">
      <key frame="0" value="0,0,0"/><key frame="10" value="0,-6,0"/>
      <key frame="20" value="3,-2,0"/><key frame="30" value="0,0,0"/>
    </curve>
  </anim>
  <anim name="bn_gauge">
    <curve attr="scale_tex_width" interpolate="linear">
      <key frame="0" value="0"/><key frame="45" value="1"/>
    </curve>
    <curve attr="scale_tex_height_rev" interpolate="easing_outquad">
      <key frame="0" value="1"/><key frame="45" value="0.5"/>
    </curve>
  </anim>
  <anim name="bn_grow">
    <curve attr="width" interpolate="spline">
      <key frame="0" value="40"/><key frame="15" value="96"/><key frame="30" value="64"/>
      <key frame="45" value="40"/>
    </curve>
    <curve attr="height" interpolate="linear">
      <key frame="0" value="24"/><key frame="45" value="48"/>
    </curve>
  </anim>
  <anim name="bn_stretch">
    <curve attr="scale_width" interpolate="easing_inoutquad">
      <key frame="0" value="0.5"/><key frame="20" value="1.5"/><key frame="40" value="0.5"/>
    </curve>
    <curve attr="scale" interpolate="easing_inoutcubic">
      <key frame="0" value="1,1,1"/><key frame="40" value="1.1,0.9,1"/>
    </curve>
  </anim>
  <anim name="bn_flip">
    <curve attr="image_no" interpolate="constant">
      <key frame="0" value="0"/><key frame="10" value="1"/><key frame="20" value="2"/>
      <key frame="30" value="0"/>
    </curve>
  </anim>
</root>)";

// Text n (0..199) of the layout: 20 to 40 characters, ASCII words and kana, as UTF-8; the
// second form differs in its first word, so that a change lays out again.
std::string uiBenchTextUtf8(int n, bool second) {
    // Each of these is three bytes in UTF-8, so the function counts characters as it appends and
    // doesn't use the string's size.
    static const char* const kana[] = {"あ", "い", "う", "え", "お", "カ", "キ", "ク", "ケ", "コ",
                                       "さ", "し", "す", "せ", "そ", "タ", "チ", "ツ", "テ", "ト"};
    // Cycles through 20 to 40 characters: n = 25 gives 20 + 4 = 24.
    const int length = 20 + n % 21;
    // Both words are five bytes long, so the two forms of a text have the same number of
    // characters and share everything after the first word.
    std::string out = second ? "Gold " : "Item ";
    out += static_cast<char>('0' + n / 100);
    out += static_cast<char>('0' + n / 10 % 10);
    out += static_cast<char>('0' + n % 10);
    out += ' ';
    // Starts at 9 because the word, three digits and a space are already there. Spaces fall at
    // positions 14, 21, 28 and 35 where the length reaches them; the rest is kana, chosen by n + c
    // so that neighbouring texts differ. For n = 25 the first is kana[34 % 20], entry 14.
    for (int c = 9; c < length; ++c) {
        if (c % 7 == 0)
            out += ' ';
        else
            out += kana[(n + c) % 20];
    }
    return out;
}

// A 2D shader that only takes its parameters: one pass, nothing logged.
class UILayoutBenchShader : public mgfx::CShader {
public:
    std::uint32_t getTechniqueCount() const override { return 1; }
    bool activate() override { return true; }
    // The index is stored even when it is refused; only technique 0 succeeds, in step with the
    // count of one.
    bool setTechnique(std::int32_t t) override {
        m_technique = t;
        return t == 0;
    }
    void clearTechnique() override { m_technique = -1; }
    bool commit() override { return true; }
    void endItem() override {}
};

// Engine files with "ROOT:" and "RES:" at a temporary folder, the resource service with the
// texture loader, a device, engine heaps, the state manager, the 2D pool with three 2D shaders,
// the database manager and the layout.
struct UILayoutBench {
    // Each step relies on the ones before it, and an early return leaves `ok` false. The
    // destructor still runs after such a return, because the constructor has finished normally, so
    // it has to cope with any prefix of these steps.
    UILayoutBench() {
        // Set before the device is created, and switched off again on the device itself below, so
        // that logging does not weigh on the timed draws.
        d3d9::setCallLogDefault(0);
        // The process id keeps two benchmark processes running at once from writing to, or
        // deleting, each other's folder.
        folder = std::filesystem::temp_directory_path() /
                 ("z64-ui-layout-bench-" + std::to_string(::getpid()));
        mgfx::S_SYSTEM_CONFIG config = mgfx::defaultSystemConfig();
        config.fileSystem.mountCount = 4;
        config.fileSystem.handleCount = 24;
        // The system is created inside `block`, so that buffer must not be resized or freed until
        // the system has been released.
        system = mgfx::createSystemInBlock(block.data(), block.size(), &config);
        if (system == nullptr) return;
        heaps = std::make_unique<z64test::ScopedEngineHeaps>(16u << 20);
        if (!vantor::initFileSystem(&heaps->main())) return;
        // Set as soon as the file system is up, so that a failure in any later step still gets it
        // shut down and its aliases unmounted.
        filesReady = true;
        vantor::mountPathAlias(native(folder).c_str(), "ROOT:");
        vantor::mountPathAlias(native(folder / "Data" / "Win32").c_str(), "RES:");
        // The files have to be on disk before `build()` loads the styles and animations and asks
        // for the texture.
        if (!writeFiles()) return;
        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        param.direct3D = factory;
        device = mgfx::createGraphicsDevice(&param, nullptr);
        if (device == nullptr || !device->setupDevice(mgfx::S_DX9_GD_DISPLAY_SETTING{}, true))
            return;
        device->getD3DDevice()->enableCallLog(0);
        // Registered before the resource service starts; the destructor takes the loader away only
        // after the service has been shut down.
        mgfx::registerTextureLoader();
        serviceStarted = vantor::startResourceService(system->getAllocator(), 5, 64);
        if (!serviceStarted) return;
        manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        vantor::createPrim2DVertexPool();
        mgfx::SShaderCreateInfo info;
        info.device = device;
        info.allocator = &heaps->main();
        info.ownTable = table.table();
        info.stateManager = manager;
        // One shader object fills all three 2D roles, so it is released once in the destructor,
        // not three times.
        shader = mgfx::createShader<UILayoutBenchShader>(info);
        vantor::setPrim2DShaders(shader, shader, shader);
        // The handles belong to the shaders just set, so the lookup follows each change of
        // shaders; the destructor repeats it after clearing them.
        vantor::lookupPrim2DShaderHandles();
        // The fonts must exist before `build()` gives the text nodes their strings, since the
        // layout uses the font tables.
        fonts = std::make_unique<vantor::JFontManager>();
        fonts->createFonts();
        databases = std::make_unique<vantor::UIDataBaseMgr>();
        db = std::make_unique<vantor::UIDataBase>();
        // The && chain makes `build()` run last, and only when the manager, the shader and the
        // vertex pool exist.
        ok = manager != nullptr && shader != nullptr && vantor::getPrim2DVertexPool() != nullptr &&
             build();
    }
    // Takes things down roughly in reverse: the layout first, then the services and device objects
    // it used, then the files, heaps and system. The guards cover a constructor that returned
    // early.
    ~UILayoutBench() {
        db.reset();
        databases.reset();
        fonts.reset();
        if (serviceStarted) vantor::shutdownResourceService();
        vantor::setTextureLoader(nullptr);
        // The global shader pointers are cleared and their handles looked up again before the
        // shader is released, so that none is left pointing at a dead object.
        vantor::setPrim2DShaders(nullptr, nullptr, nullptr);
        vantor::lookupPrim2DShaderHandles();
        if (shader) shader->release();
        vantor::destroyPrim2DVertexPool();
        if (manager) manager->release();
        if (device) device->release();
        if (factory) factory->Release();
        // Needs `system` alive for the unmounts, so it comes before the release below; the flag is
        // set only after the system was created.
        if (filesReady) {
            vantor::shutdownFileSystem();
            system->getFileSystem()->unmount("ROOT:");
            system->getFileSystem()->unmount("RES:");
        }
        // The heaps go after the objects that were given them as allocator, such as the shader and
        // the file system, and before the system itself.
        heaps.reset();
        if (system) system->release();
        std::error_code ignored;
        // The overload with an error code is used so that a failed removal cannot throw out of the
        // destructor.
        std::filesystem::remove_all(folder, ignored);
    }
    // The destructor releases raw pointers, so a copy would release the same objects a second
    // time.
    UILayoutBench(const UILayoutBench&) = delete;
    UILayoutBench& operator=(const UILayoutBench&) = delete;

    // Turns a host path into the drive-letter form given to the mounts: /tmp/a becomes Z:\tmp\a.
    static std::string native(const std::filesystem::path& path) {
        std::string out = "Z:" + path.string();
        for (char& c : out) c = c == '/' ? '\\' : c;
        return out;
    }
    // An error from creating the directories is not looked at by itself: without the directory the
    // stream fails to open, and the returned stream state is false.
    bool writeFile(const std::filesystem::path& path, const void* data, std::size_t size) const {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        return static_cast<bool>(out);
    }
    // The texture, the style file and the animation file.
    bool writeFiles() const {
        const std::vector<std::uint8_t> bytes = z64test::v9tSingleTexture(6, 6);
        return writeFile(folder / "Data" / "Win32" / "ui" / "bn_tex.v9t", bytes.data(),
                         bytes.size()) &&
               writeFile(folder / "Saves" / "ui" / "uis_bench.xml", kUIBenchStyles,
                         sizeof kUIBenchStyles - 1) &&
               writeFile(folder / "Saves" / "ui" / "uia_bench.xml", kUIBenchAnims,
                         sizeof kUIBenchAnims - 1);
    }

    // Creates a node, hangs it under its parent and records it in `nodes`, the list that
    // `change()` walks. Texts, images and controllers are not made through here, so they are never
    // moved or recoloured by it. Returns null when the kind cannot be created, and callers must
    // check.
    vantor::UINode* add(std::int32_t kind, vantor::UINode* parent, float x, float y, float angle) {
        vantor::UINode* node = vantor::createUINodeByKind(db.get(), kind);
        if (node == nullptr) return nullptr;
        node->attachTo(parent, true);
        node->position = Vector4{x, y, 0.0f, 0.0f};
        node->rotation = Vector4{0.0f, 0.0f, angle, 0.0f};
        nodes.push_back(node);
        return node;
    }

    // Groups spread over the screen, sub-groups rotated and scaled inside them, leaves cycling
    // through the three primitive kinds, texts and images; then the controllers, each under the
    // group of its target.
    bool build() {
        // Starts from an empty database; the style and animation files must load before any image
        // or controller looks up a name in them.
        db->clear(true);
        vantor::UINode* root = db->getRoot();
        if (root == nullptr || !db->styleLibrary()->loadFile("Saves/ui/uis_bench.xml") ||
            !db->animLibrary()->loadFile("Saves/ui/uia_bench.xml"))
            return false;
        for (int g = 0; g < kUIBenchGroups; ++g) {
            // Five groups to a row: g = 7 lands at x = 60 * 2 + 40 = 160 and y = 160 * 1 + 20 =
            // 180. `uiFlatLayout()` repeats these formulas.
            vantor::UINode* group = add(vantor::UI_KIND_NODE, root, 60.0f * (g % 5) + 40.0f,
                                        160.0f * static_cast<float>(g / 5) + 20.0f, 0.0f);
            if (group == nullptr) return false;
            groups.push_back(group);
            for (int s = 0; s < kUIBenchSubGroups; ++s) {
                vantor::UINode* sub =
                    add(vantor::UI_KIND_NODE, group, 10.0f * s, 30.0f * s, 0.05f * s);
                if (sub == nullptr) return false;
                sub->scale = Vector4{0.9f, 0.9f, 1.0f, 0.0f};
                // The order of pushes matters: each group adds a sub-group followed by its 24
                // leaves, four times, then its ten texts, 110 entries in all. `addController()`
                // finds a group's targets by that fixed stride.
                plainTargets.push_back(sub);
                for (int l = 0; l < kUIBenchLeaves; ++l) {
                    static const std::int32_t kinds[3] = {
                        vantor::UI_KIND_SPRITE, vantor::UI_KIND_QUADS, vantor::UI_KIND_LINES};
                    vantor::UINode* leaf = add(kinds[l % 3], sub, 8.0f * l, 4.0f * (l % 5), 0.0f);
                    if (leaf == nullptr || !fill(leaf)) return false;
                    plainTargets.push_back(leaf);
                }
            }
            for (int t = 0; t < kUIBenchTextsPerGroup; ++t) {
                // The current size of `texts` serves as the running text number, 0 to 199 across
                // all groups, so each text gets its own string.
                if (!addText(group, static_cast<int>(texts.size()), 24.0f * t)) return false;
                plainTargets.push_back(texts.back().node);
            }
            for (int i = 0; i < kUIBenchImagesPerGroup; ++i) {
                if (!addImage(group, i)) return false;
            }
        }
        // Controllers come last because their targets are looked up in the finished lists; the
        // flat peer also appends them at the end.
        for (int c = 0; c < kUIBenchControllers; ++c) {
            if (!addController(c)) return false;
        }
        return true;
    }

    // Image i of a group: sprites (0, 4, 6), the image list (2), stretched (1, 5) and wrapped
    // (3, 7) frames.
    bool addImage(vantor::UINode* group, int i) {
        vantor::UIImage* image = vantor::UIImage::create(db.get());
        if (image == nullptr) return false;
        image->attachTo(group, true);
        // Four images to a row: i = 6 lands at x = 200 + 60 = 260 and y = 40.
        image->position = Vector4{200.0f + 30.0f * (i % 4), 40.0f * (i / 4), 0.0f, 0.0f};
        vantor::UIImageParams params;
        if (i == 2) {
            params.style = db->findImageListStyle("bn_lamp");
        } else if (i == 1 || i == 5) {
            params.style = db->findImageStyle("bn_frame");
        } else if (i == 3 || i == 7) {
            params.style = db->findImageStyle("bn_tile");
        } else {
            params.style = db->findImageStyle("bn_sprite");
        }
        // Even positions, the image list at 2 among them, are 24 x 24; odd positions are the
        // nine-slice frames, and at 64 x 40 they are larger than their 32 x 32 source, so their
        // middle parts have to be stretched or repeated.
        const bool sprite = i % 2 == 0;
        params.width = sprite ? 24.0f : 64.0f;
        params.height = sprite ? 24.0f : 40.0f;
        if (params.style == nullptr) return false;
        image->setImageParams(params);
        // Fails the set-up unless the texture is already loaded, so that no loading falls into the
        // timed frames.
        if (!image->getTextureRef().isReady()) return false;
        images.push_back(image);
        return true;
    }

    // Controller c lives in group c / 10. One in four drives an image of its group (a few the
    // image list's numbers), the others a plain node: a sub-group, a leaf or a text. Speeds from
    // 0.5 to 1.5, delays up to 0.3 s, every seventh reversed, every eleventh binding reversed.
    bool addController(int c) {
        static const char* const plainAnims[] = {"bn_slide", "bn_pulse", "bn_fade", "bn_swing",
                                                 "bn_bounce"};
        static const char* const imageAnims[] = {"bn_gauge", "bn_grow", "bn_stretch"};
        // Rows match `imageAnims`: the gauge goes to plain sprites, grow to stretched frames and
        // stretch to wrapped ones. Each row holds the two positions in a group that have that
        // style.
        static const int imageTargets[3][2] = {{0, 4}, {1, 5}, {3, 7}};
        const int g = c / 10;
        // 2,200 targets over 20 groups give 110. The division is only meaningful while every group
        // contributes the same number.
        const std::size_t plainPerGroup = plainTargets.size() / groups.size();
        vantor::UINode* target = nullptr;
        const char* name = nullptr;
        // Example: c = 47 is in group 4 with m = 11 and k = 7 / 4 = 1. m % 10 is not 9, so row 11
        // % 3 = 2 and column 1 give position 7, and images[4 * 8 + 7] is driven by "bn_stretch".
        // The flip branch is taken for c = 39, 79, 119, 159 and 199.
        if (c % 4 == 3) {
            const int m = c / 4;  // 0..49
            const int k = (c % 10) / 4;
            if (m % 10 == 9) {
                target = images[static_cast<std::size_t>(g * kUIBenchImagesPerGroup + 2)];
                name = "bn_flip";
            } else {
                target = images[static_cast<std::size_t>(g * kUIBenchImagesPerGroup +
                                                         imageTargets[m % 3][k % 2])];
                name = imageAnims[m % 3];
            }
        } else {
            // 13 has no common factor with 110, so the controllers of one group get different
            // targets. Example: c = 14 gives 182 % 110 = 72 in group 1, so plainTargets[182],
            // which is leaf 21 of sub-group 2, driven by "bn_bounce".
            const std::size_t index = (static_cast<std::size_t>(c) * 13u) % plainPerGroup;
            target = plainTargets[static_cast<std::size_t>(g) * plainPerGroup + index];
            name = plainAnims[c % 5];
        }
        const vantor::UIAnim* anim = db->animLibrary()->find(name);
        vantor::UIAnimCtrl* ctrl = vantor::UIAnimCtrl::create(db.get());
        if (anim == nullptr || ctrl == nullptr) return false;
        ctrl->attachTo(groups[static_cast<std::size_t>(g)], true);
        // Filled in by the allocation below and then stored in the binding, so that the binding
        // carries the heap it came from.
        mgfx::IMemoryAllocator* heap = nullptr;
        vantor::UIAnimBindNode* binding = vantor::defaultHeapNew<vantor::UIAnimBindNode>(heap);
        if (binding == nullptr) return false;
        binding->heap = heap;
        binding->target = target;
        binding->anim = anim;
        binding->reverse = c % 11 == 0;
        ctrl->addBinding(binding);
        ctrl->loop = true;
        // c % 5 also picks the plain animation, so each of those has one speed: "bn_slide" runs at
        // 0.5 and "bn_bounce" at 1.5.
        ctrl->speed = 0.5f + 0.25f * static_cast<float>(c % 5);
        // c % 4 also decides who drives an image, so all image controllers wait 0.3 s and the
        // plain ones 0, 0.1 or 0.2 s.
        ctrl->delay = 0.1f * static_cast<float>(c % 4);
        ctrl->reverse = c % 7 == 0;
        // The controller is rewound and started only once its binding, speed, delay and direction
        // are set.
        ctrl->rewind();
        ctrl->play(true);
        controllers.push_back(ctrl);
        return true;
    }

    // A text node under the group with both forms of its text; it starts with the first.
    bool addText(vantor::UINode* group, int n, float y) {
        vantor::UINode* node = vantor::createUINodeByKind(db.get(), vantor::UI_KIND_TEXT);
        vantor::UIText* text = node != nullptr ? node->asText() : nullptr;
        if (text == nullptr) return false;
        text->attachTo(group, true);
        text->position = Vector4{0.0f, y, 0.0f, 0.0f};
        // Both forms are converted to code page 932 here, ahead of timing, so that a change of
        // text in the loop costs no conversion.
        UIBenchText entry{text,
                          {vantor::utf8ToShiftJis(uiBenchTextUtf8(n, false).c_str()),
                           vantor::utf8ToShiftJis(uiBenchTextUtf8(n, true).c_str())}};
        // An empty result is taken as a failed conversion, since neither source string is ever
        // empty.
        if (entry.forms[0].empty() || entry.forms[1].empty()) return false;
        text->setText(entry.forms[0].c_str());
        texts.push_back(std::move(entry));
        return true;
    }

    // Gives a leaf its geometry once, before timing: a 16 x 16 sprite, two 8 x 8 quads set corner
    // to corner, or two lines that share the point b. Returns false when the leaf has no primitive
    // to fill; a node of another kind passes untouched.
    static bool fill(vantor::UINode* leaf) {
        if (vantor::UISprite* sprite = leaf->asSprite()) {
            if (sprite->getPrimitive() == nullptr) return false;
            sprite->getPrimitive()->setRect(0.0f, 0.0f, 0.0f, 16.0f, 16.0f);
        } else if (vantor::UIQuads* quads = leaf->asQuads()) {
            if (quads->getPrimitive() == nullptr) return false;
            quads->getPrimitive()->setQuadCount(2, nullptr);
            quads->getPrimitive()->setQuadPosSize(0, 0.0f, 0.0f, 0.0f, 8.0f, 8.0f);
            quads->getPrimitive()->setQuadPosSize(1, 8.0f, 8.0f, 0.0f, 8.0f, 8.0f);
        } else if (vantor::UILines* lines = leaf->asLines()) {
            if (lines->getPrimitive() == nullptr) return false;
            lines->getPrimitive()->setLineCount(2);
            const float a[3] = {0.0f, 0.0f, 0.0f};
            const float b[3] = {12.0f, 6.0f, 0.0f};
            const float c[3] = {0.0f, 12.0f, 0.0f};
            lines->getPrimitive()->setLine(0, a, b);
            lines->getPrimitive()->setLine(1, b, c);
        }
        return true;
    }

    // Every tenth node moves or changes colour, alternately.
    void change(std::uint32_t frame) {
        for (std::size_t i = frame % 10; i < nodes.size(); i += 10) {
            vantor::UINode* node = nodes[i];
            if ((i / 10) % 2 == 0) {
                node->position.x += (frame & 1) != 0 ? 1.0f : -1.0f;
            } else {
                // Green stays within 128 to 191. A node's next visit is ten frames later, and
                // since ten is no multiple of 64 the value differs from the one set before.
                node->color.g = static_cast<std::uint8_t>(128 + (frame & 63));
            }
        }
        // Every tenth text takes its other form.
        for (std::size_t i = frame % 10; i < texts.size(); i += 10)
            texts[i].node->setText(texts[i].forms[(frame / 10 + 1) & 1].c_str());
    }

    // Keeps a text node with both of its ready-made strings; `change()` passes their character
    // pointers straight to `setText()`.
    struct UIBenchText {
        vantor::UIText* node;
        std::string forms[2];
    };

    z64test::InstantSleep instantSleep;
    // 16 MiB of backing memory for `system`. It is a member so that it outlives the release in the
    // destructor's body.
    std::vector<unsigned char> block = std::vector<unsigned char>(16u << 20);
    mgfx::CDX9System* system = nullptr;
    std::unique_ptr<z64test::ScopedEngineHeaps> heaps;
    std::filesystem::path folder;
    bool filesReady = false;
    bool serviceStarted = false;
    z64test::TestShaderTable table{{{"materialColor", mgfx::SHADER_PARAM_FLOAT4},
                                    {"maskFlag", mgfx::SHADER_PARAM_BOOL},
                                    {"ignoreVtxColorFlag", mgfx::SHADER_PARAM_BOOL}}};
    d3d9::IDirect3D9* factory = nullptr;
    mgfx::S_DX9_GD_CREATE_PARAM param;
    mgfx::CDX9GraphicsDevice* device = nullptr;
    mgfx::CShaderStateManager* manager = nullptr;
    UILayoutBenchShader* shader = nullptr;
    std::unique_ptr<vantor::JFontManager> fonts;
    std::unique_ptr<vantor::UIDataBaseMgr> databases;
    std::unique_ptr<vantor::UIDataBase> db;
    // Groups, sub-groups and leaves in creation order. These pointers, like those in the lists
    // below, are not deleted by the fixture.
    std::vector<vantor::UINode*> nodes;
    std::vector<UIBenchText> texts;
    std::vector<vantor::UINode*> groups;
    std::vector<vantor::UINode*> plainTargets;  // per group: sub-groups, leaves, texts
    // Eight per group in order, so image i of group g is at g * 8 + i.
    std::vector<vantor::UIImage*> images;
    std::vector<vantor::UIAnimCtrl*> controllers;
    // Becomes true only when the whole set-up, `build()` included, has succeeded; nothing else may
    // be used before it is checked.
    bool ok = false;
};

void BM_UILayoutFrame(benchmark::State& state) {
    // Built outside the timed loop, so set-up is not measured. The library may call this function
    // several times while it looks for an iteration count, and each call starts from a fresh
    // layout.
    UILayoutBench bench;
    if (!bench.ok) return state.SkipWithError("set-up failed");
    std::uint32_t frame = 0;
    for (auto _ : state) {
        // The order is that of a real frame: changes and animation write local values, the
        // transform pass turns them into world values, the dirty pass refreshes primitives, and
        // rendering comes last. Moving a step forward would make it work on the previous frame's
        // values.
        bench.change(frame++);
        bench.db->animate(kUIBenchDt);
        bench.db->updateTransforms();
        bench.databases->updateDirtyPrimitives();
        bench.db->render(false);
    }
    benchmark::DoNotOptimize(bench.db->getRoot()->getWorldColor());
    state.SetItemsProcessed(state.iterations());
    state.counters["nodes"] = static_cast<double>(bench.db->nodeCount());
    // These counters are gathered after timing and let a reader check that the run did its work:
    // glyphs placed, controllers still playing and images that have a primitive.
    std::uint32_t glyphs = 0;
    for (const UILayoutBench::UIBenchText& text : bench.texts)
        glyphs += text.node->getJText()->placementCount();
    state.counters["glyphs"] = static_cast<double>(glyphs);
    std::uint32_t playing = 0;
    for (const vantor::UIAnimCtrl* ctrl : bench.controllers) playing += ctrl->isPlaying() ? 1 : 0;
    state.counters["playing"] = static_cast<double>(playing);
    std::uint32_t drawn = 0;
    for (const vantor::UIImage* image : bench.images) drawn += image->getPrimitive() ? 1 : 0;
    state.counters["images"] = static_cast<double>(drawn);
}
BENCHMARK(BM_UILayoutFrame)->Unit(benchmark::kMicrosecond);

// The world-matrix and world-colour pass of the same frame alone.
void BM_UILayoutWorldPass(benchmark::State& state) {
    UILayoutBench bench;
    if (!bench.ok) return state.SkipWithError("set-up failed");
    std::uint32_t frame = 0;
    for (auto _ : state) {
        // The changes are timed here too, including the twenty calls of `setText()`. Nothing is
        // animated or drawn, so only `change()` alters nodes between passes.
        bench.change(frame++);
        bench.db->updateTransforms();
    }
    benchmark::DoNotOptimize(bench.db->getRoot()->getWorldColor());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UILayoutWorldPass)->Unit(benchmark::kMicrosecond);

// The peer: the same tree as a flat array in parent-first order.
struct UIFlatNode {
    // Index of the parent in the same array, or -1 for the root. It must be smaller than the
    // node's own index, since one forward pass computes all world values.
    int parent;
    glm::vec3 position;
    float angle;
    glm::vec3 scale;
    std::uint8_t color[4];
    glm::mat4 world;
    std::uint8_t worldColor[4];
};

std::vector<UIFlatNode> uiFlatLayout() {
    std::vector<UIFlatNode> out;
    // Returns the new node's index for use as a parent. Colour starts at full white, which leaves
    // a parent's colour unchanged when the two are multiplied.
    auto add = [&out](int parent, float x, float y, float angle, float scale) {
        UIFlatNode n{};
        n.parent = parent;
        n.position = glm::vec3(x, y, 0.0f);
        n.angle = angle;
        n.scale = glm::vec3(scale, scale, 1.0f);
        for (std::uint8_t& c : n.color) c = 255;
        out.push_back(n);
        return static_cast<int>(out.size()) - 1;
    };
    const int root = add(-1, 0.0f, 0.0f, 0.0f, 1.0f);
    for (int g = 0; g < kUIBenchGroups; ++g) {
        const int group = add(root, 60.0f * (g % 5) + 40.0f,
                              160.0f * static_cast<float>(g / 5) + 20.0f, 0.0f, 1.0f);
        for (int s = 0; s < kUIBenchSubGroups; ++s) {
            const int sub = add(group, 10.0f * s, 30.0f * s, 0.05f * s, 0.9f);
            for (int l = 0; l < kUIBenchLeaves; ++l) add(sub, 8.0f * l, 4.0f * (l % 5), 0.0f, 1.0f);
        }
        for (int t = 0; t < kUIBenchTextsPerGroup; ++t) add(group, 0.0f, 24.0f * t, 0.0f, 1.0f);
        for (int i = 0; i < kUIBenchImagesPerGroup; ++i)
            add(group, 200.0f + 30.0f * (i % 4), 40.0f * (i / 4), 0.0f, 1.0f);
    }
    // A group's block is 1 + 4 * 25 + 10 + 8 = 119 entries and the root takes index 0, so group g
    // sits at 1 + 119 * g. Controller 37 belongs to group 3 and gets parent 358. The total is 1 +
    // 20 * 119 + 200 = 2,581 nodes.
    for (int c = 0; c < kUIBenchControllers; ++c)
        add(1 + (c / 10) * (1 + kUIBenchSubGroups * (1 + kUIBenchLeaves) + kUIBenchTextsPerGroup +
                            kUIBenchImagesPerGroup),
            0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

// Multiplies two channels with 255 standing for one, rounding down: 200 and 128 give 25,600 / 255
// = 100. Widening to 32 bits holds the largest product, 65,025.
std::uint8_t uiFlatModulate(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>(std::uint32_t{a} * b / 255u);
}

// Recomputes every node on each frame with no dirty tracking, after changing a tenth of them as
// the layout benchmark does. It covers transforms and colours only: no text, images, animation or
// drawing.
void BM_UIFlatGlmFrame(benchmark::State& state) {
    std::vector<UIFlatNode> nodes = uiFlatLayout();
    const glm::mat4 identity(1.0f);
    std::uint32_t frame = 0;
    for (auto _ : state) {
        for (std::size_t i = 1 + frame % 10; i < nodes.size(); i += 10) {
            if (((i - 1) / 10) % 2 == 0)
                nodes[i].position.x += (frame & 1) != 0 ? 1.0f : -1.0f;
            else
                nodes[i].color[1] = static_cast<std::uint8_t>(128 + (frame & 63));
        }
        ++frame;
        for (UIFlatNode& n : nodes) {
            // Built as translation * rotation * scale, so a point is scaled first, then turned
            // about z, then moved into the parent's space.
            glm::mat4 local = glm::translate(identity, n.position);
            local = glm::rotate(local, n.angle, glm::vec3(0.0f, 0.0f, 1.0f));
            local = glm::scale(local, n.scale);
            if (n.parent < 0) {
                n.world = local;
                for (int c = 0; c < 4; ++c) n.worldColor[c] = n.color[c];
            } else {
                // The parent comes earlier in the array, so its world values are already those of
                // this frame. The reference stays valid because the vector does not grow during
                // the loop.
                const UIFlatNode& p = nodes[static_cast<std::size_t>(n.parent)];
                n.world = p.world * local;
                for (int c = 0; c < 4; ++c)
                    n.worldColor[c] = uiFlatModulate(p.worldColor[c], n.color[c]);
            }
        }
        // Marks the last node's matrix as used, so that the compiler cannot drop the pass as dead
        // work.
        benchmark::DoNotOptimize(nodes.back().world);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["nodes"] = static_cast<double>(nodes.size());
}
BENCHMARK(BM_UIFlatGlmFrame)->Unit(benchmark::kMicrosecond);

// The strings repeat the names of the registered benchmark functions, so a renamed function needs
// its pair changed too. This pair sets a whole frame against a transform pass only; the next one
// compares like with like more closely.
Z64_BENCH_PAIR("2,600-node layout frame vs flat GLM world pass", "BM_UILayoutFrame",
               "BM_UIFlatGlmFrame");
Z64_BENCH_PAIR("2,600-node layout world pass vs flat GLM world pass", "BM_UILayoutWorldPass",
               "BM_UIFlatGlmFrame");

}  // namespace
