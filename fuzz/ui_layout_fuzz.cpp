// Fuzz target of the "uil_" layout reader: the text is written under a few layout names (so that
// load chains, self-loads, copies and clones meet; a layout may also name itself as its style
// and animation file), loaded into a layout database on a headless device without 2D shaders,
// with a small texture file the resource service loads for image styles, and run through
// frames: animate, input, transforms, the dirty pass, a tree-order and a depth-sorted render.
// Every controller's name is played, the controllers skip to their end and rewind, and the
// images drop and restore their textures. Menus move their cursor, gain items and read the pad;
// selectors read the pad with their input off and on. A text that names the default line format
// is also written as the shared files of the list menu (common styles and animations, its
// template, fade controllers and line format), and a list menu in "default_menu" is built from
// them, filled, faded in and out and driven. Then a subtree found by its path is deleted,
// the root's first child is cloned, and the database goes; its nodes and the texture handles they
// held must give back every byte of the engine heap they took. Feeds make and draw their
// sprite for half the inputs. A small default heap bounds what a layout can create. Model
// nodes whose character tag is listed get a character from test services (a small package
// with a three-bone skeleton, its bone names and two motions), so the bones of "model_node"
// children resolve, bound motions play, and every character goes back with its node.
#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_decode.h"
#include "fuzz_device.h"
#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader_state_manager.h"
#include "scene/prim2d/prim2d.h"
#include "scene/prim2d/prim2d_vertex_pool.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_service.h"
#include "system/mgfx/system.h"
#include "testing/fuzz_engine_folder.h"
#include "testing/fuzz_support.h"
#include "testing/ui_layout_writer.h"
#include "testing/v9t_writer.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/kinds/ui_selector.h"
#include "ui/menu/simple_menu.h"
#include "ui/menu/ui_menu.h"
#include "ui/model/ui_chara_services.h"
#include "ui/model/ui_chara_test_support.h"
#include "ui/node/ui_enums.h"
#include "ui/node/ui_node.h"
#include "ui/render/ui_traversers.h"

namespace z64fuzz_ui_layout {

namespace {

constexpr std::size_t kMaxInput = 1 << 14;
// The default heap the nodes come from: a thousand or two nodes at most.
constexpr std::size_t kUILayoutFuzzHeapBytes = 1u << 20;
// The database's warning bits that let feeds load and draw their sprite.
constexpr std::uint32_t kUILayoutFuzzFeedBits = 0x3;

using z64test::fuzzCheck;

// At most this many distinct controller names are played per input.
constexpr std::size_t kUILayoutFuzzMaxPlayed = 8;

// Engine files with "ROOT:" at a temporary folder and "RES:" at its Data/Win32 (holding the
// texture file), a device with the shader state manager and the 2D pool (no 2D shaders), the
// resource service with the texture loader, and the database manager.
struct UILayoutFuzzSetup {
    UILayoutFuzzSetup() {
        std::filesystem::create_directories(engine.folder() / "Saves" / "ui" / "simple_menu");
        std::filesystem::create_directories(engine.folder() / "Saves" / "ui" / "_line_format");
        std::filesystem::create_directories(engine.resourceFolder() / "ui");
        writeTexture();
        manager = mgfx::CShaderStateManager::getInstance(headless.device, nullptr);
        fuzzCheck(manager != nullptr);
        vantor::createPrim2DVertexPool();
        fuzzCheck(vantor::getPrim2DVertexPool() != nullptr);
        vantor::setPrim2DShaders(nullptr, nullptr, nullptr);
        vantor::lookupPrim2DShaderHandles();
        fuzzCheck(vantor::startResourceService(engine.system()->getAllocator(), 5, 64));
        mgfx::registerTextureLoader();
        databases = std::make_unique<vantor::UIDataBaseMgr>();
        vantor::setUICharaServices(&charas);
    }
    ~UILayoutFuzzSetup() {
        vantor::setUICharaServices(nullptr);
        databases.reset();
        vantor::shutdownResourceService();
        vantor::setTextureLoader(nullptr);
        vantor::destroyPrim2DVertexPool();
        manager->release();
    }
    UILayoutFuzzSetup(const UILayoutFuzzSetup&) = delete;
    UILayoutFuzzSetup& operator=(const UILayoutFuzzSetup&) = delete;

    // The texture file image styles may name: a 32 x 32 texture, then a 256 x 4 one.
    void writeTexture() const {
        z64test::V9tFile file;
        z64test::V9tTexture small;
        small.format = mgfx::FORMAT_A8R8G8B8;
        small.log2Width = 5;
        small.log2Height = 5;
        z64test::V9tTexture wide = small;
        wide.log2Width = 8;
        wide.log2Height = 2;
        file.textures = {small, wide};
        const std::vector<std::uint8_t> bytes = z64test::v9tFile(file);
        engine.write(std::filesystem::path("Data/Win32") / z64test::kUILayoutFuzzTexture,
                     bytes.data(), bytes.size());
    }

    z64test::FuzzEngineFolder engine{"ui-layout", kUILayoutFuzzHeapBytes};
    z64fuzz::HeadlessDevice headless;
    mgfx::CShaderStateManager* manager = nullptr;
    std::unique_ptr<vantor::UIDataBaseMgr> databases;
    vantor::ui_chara_test::UITestCharaServices charas;
    // The second name is written only for texts that may name it.
    bool secondWritten = false;
    // The list menu's shared files are written only for texts that name its line format.
    bool listMenuWritten = false;
};

UILayoutFuzzSetup& uiLayoutFuzzSetup() {
    static UILayoutFuzzSetup setup;
    return setup;
}

// Whether the text may name the second layout: it holds "uil_b" in any case, or an entity
// reference that could spell it.
bool uiLayoutFuzzMayNameSecond(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '&') return true;
        if (i + 5 <= size && strncasecmp(reinterpret_cast<const char*>(data + i), "uil_b", 5) == 0)
            return true;
    }
    return false;
}

// The value of the text's first load attribute when it is a layout name the target may write:
// "Saves/ui/uil_" then lowercase letters, digits or '_', then ".xml"; else empty.
std::string uiLayoutFuzzThirdName(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t at = text.find("load=\"");
    if (at == std::string::npos) return {};
    const std::size_t begin = at + 6;
    const std::size_t end = text.find('"', begin);
    if (end == std::string::npos || end - begin > z64test::kUILayoutFuzzMaxLoadName) return {};
    const std::string name = text.substr(begin, end - begin);
    const std::string head = "Saves/ui/uil_";
    const std::string tail = ".xml";
    if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
        return {};
    }
    for (std::size_t i = head.size(); i < name.size() - tail.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return {};
    }
    return name;
}

// The files a list menu reads, written with the text when it names the default line format.
constexpr const char* kUILayoutFuzzListMenuFiles[] = {
    "Saves/ui/uis_common.xml",
    "Saves/ui/uia_common.xml",
    "Saves/ui/uil_template.xml",
    "Saves/ui/simple_menu/uil_simple_menu_anim_ctrl.xml",
    "Saves/ui/_line_format/uil_lf_default_simple_menu.xml",
};

bool uiLayoutFuzzNamesLineFormat(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    return text.find("lf_default_simple_menu") != std::string_view::npos;
}

// A list menu over the shared files: built in "default_menu" (25 lines or 3, the scroll bar
// always shown or not), three lines added, faded in, driven, faded out, cleared and refilled.
void uiLayoutFuzzListMenu(std::uint32_t pick) {
    vantor::SimpleMenu menu;
    menu.load((pick & 4) != 0 ? 25 : 3, 200.0f, (pick & 2) != 0, "default_menu");
    for (const char* line : {"A", "B", "C"}) menu.addItem(line);
    constexpr float kStep = 1.0f / 60.0f;
    const auto frame = [&menu](float dt) {
        menu.animate(dt);
        menu.handleInputs(dt);
        vantor::UIDataBaseMgr::instance()->updateDirtyPrimitives();
        menu.render();
    };
    menu.playFadeIn();
    frame(kStep);
    menu.setCursorIndex(menu.getItemCount());
    menu.setTopLine(-1);
    frame(0.5f);
    menu.setActive(false);
    menu.playFadeOut();
    frame(kStep);
    frame(2.0f);
    menu.clearItems();
    menu.addItem("D");
    menu.setActive(true);
    frame(kStep);
}

class UILayoutFuzzCounter : public vantor::UITraverser {
public:
    std::int32_t preVisit(vantor::UINode* /*node*/) override {
        ++count;
        return 0;
    }
    std::size_t count = 0;
};

std::size_t uiLayoutFuzzSubtreeSize(vantor::UINode* node) {
    UILayoutFuzzCounter counter;
    if (node != nullptr) node->traverse(&counter);
    return counter.count;
}

// The n-th node of the tree in pre-order (the last one when there are fewer).
class UILayoutFuzzPicker : public vantor::UITraverser {
public:
    explicit UILayoutFuzzPicker(std::size_t n) : left(n) {}
    std::int32_t preVisit(vantor::UINode* node) override {
        picked = node;
        if (left == 0) return 2;
        --left;
        return 0;
    }
    std::size_t left;
    vantor::UINode* picked = nullptr;
};

// Every animation controller of the tree, in pre-order.
class UILayoutFuzzCtrls : public vantor::UITraverser {
public:
    std::int32_t preVisit(vantor::UINode* node) override {
        if (vantor::UIAnimCtrl* ctrl = node->asAnimCtrl()) found.push_back(ctrl);
        return 0;
    }
    std::vector<vantor::UIAnimCtrl*> found;
};

void uiLayoutFuzzFrame(vantor::UIDataBase& db, float dt) {
    db.animate(dt);
    db.handleInputs(dt);
    db.updateTransforms();
    vantor::UIDataBaseMgr::instance()->updateDirtyPrimitives();
    db.updateDirtyPrimitives();
    db.render(false);
    db.renderDepthSorted();
}

// Plays every controller's name (the first few distinct ones), then takes every controller to
// its end and back to its start, with frames in between.
void uiLayoutFuzzControllers(vantor::UIDataBase& db, vantor::UINode* root) {
    UILayoutFuzzCtrls ctrls;
    root->traverse(&ctrls);
    if (ctrls.found.empty()) return;
    std::vector<std::string> played;
    for (vantor::UIAnimCtrl* ctrl : ctrls.found) {
        if (played.size() == kUILayoutFuzzMaxPlayed) break;
        bool seen = false;
        for (const std::string& name : played) seen = seen || name == ctrl->name();
        if (seen) continue;
        played.push_back(ctrl->name());
        vantor::UIPlayTraverser play(ctrl->name());
        root->traverse(&play);
    }
    uiLayoutFuzzFrame(db, 0.5f);
    for (vantor::UIAnimCtrl* ctrl : ctrls.found) ctrl->skipToEnd();
    uiLayoutFuzzFrame(db, 1.0f / 60.0f);
    for (vantor::UIAnimCtrl* ctrl : ctrls.found) ctrl->rewind();
    uiLayoutFuzzFrame(db, 1.0f / 60.0f);
}

// Whether any image of the tree has one of the flag bits, or (with handles) holds a texture
// handle.
class UILayoutFuzzImageFlags : public vantor::UITraverser {
public:
    UILayoutFuzzImageFlags(std::uint32_t bits, bool handles) : bits(bits), handles(handles) {}
    std::int32_t preVisit(vantor::UINode* node) override {
        if (vantor::UIImage* image = node->asImage()) {
            any = any || (image->getFlags() & bits) != 0 ||
                  (handles && image->getTextureRef().getHandle() != nullptr);
        }
        return 0;
    }
    std::uint32_t bits;
    bool handles;
    bool any = false;
};

bool uiLayoutFuzzAnyImage(vantor::UINode* root, std::uint32_t bits, bool handles) {
    UILayoutFuzzImageFlags walk(bits, handles);
    root->traverse(&walk);
    return walk.any;
}

// The images drop their textures and primitives and take them back, as around a lost device:
// after the drop no image holds a texture, after the restore none is marked released.
void uiLayoutFuzzTextures(vantor::UIDataBase& db, vantor::UINode* root) {
    vantor::UIReleaseDirtyImageTraverser release;
    root->traverse(&release);
    fuzzCheck(!uiLayoutFuzzAnyImage(root, vantor::UI_FLAG_TEXTURE_LOADED, true));
    vantor::UIFreeRenderMemTraverser free;
    root->traverse(&free);
    uiLayoutFuzzFrame(db, 1.0f / 60.0f);
    vantor::UIRestoreLostImageTraverser restore;
    root->traverse(&restore);
    fuzzCheck(!uiLayoutFuzzAnyImage(root, vantor::UI_FLAG_TEXTURE_RELEASED, false));
    uiLayoutFuzzFrame(db, 1.0f / 60.0f);
}

// Every menu and selector of the tree, in pre-order.
class UILayoutFuzzWidgets : public vantor::UITraverser {
public:
    std::int32_t preVisit(vantor::UINode* node) override {
        if (vantor::UIMenu* menu = node->asMenu()) menus.push_back(menu);
        if (vantor::UISelector* selector = node->asSelector()) selectors.push_back(selector);
        return 0;
    }
    std::vector<vantor::UIMenu*> menus;
    std::vector<vantor::UISelector*> selectors;
};

// Inserts an item holding a new node of the kind; the node goes again when the menu takes no
// item (it has no item list). Whether an item was inserted.
bool uiLayoutFuzzInsert(vantor::UIDataBase& db, vantor::UIMenu& menu, std::int32_t position,
                        std::int32_t kind) {
    vantor::UINode* content = vantor::createUINodeByKind(&db, kind);
    if (menu.insertItem(position, content) != nullptr) return true;
    if (content != nullptr) db.deleteNode(content);
    return false;
}

// At most this many menus and selectors are driven per input.
constexpr std::size_t kUILayoutFuzzMaxWidgets = 6;

// Menus: the cursor at the first row, the last, past the end and below 0, with frames between;
// items added, inserted at the front, in the middle and far past the end (some holding a new
// text); the pad read for a few frames, active and not. Selectors: the pad read for a few frames
// with input on, off and on again. The pad reads the stand-in device, which has no input.
void uiLayoutFuzzWidgets(vantor::UIDataBase& db, vantor::UINode* root) {
    UILayoutFuzzWidgets widgets;
    root->traverse(&widgets);
    if (widgets.menus.size() > kUILayoutFuzzMaxWidgets)
        widgets.menus.resize(kUILayoutFuzzMaxWidgets);
    if (widgets.selectors.size() > kUILayoutFuzzMaxWidgets)
        widgets.selectors.resize(kUILayoutFuzzMaxWidgets);
    if (widgets.menus.empty() && widgets.selectors.empty()) return;
    constexpr float kStep = 1.0f / 60.0f;
    for (vantor::UIMenu* menu : widgets.menus) {
        const std::int32_t count = menu->getItemCount();
        for (const std::int32_t row : {0, count - 1, count + 3, -2}) {
            menu->setCursorIndex(row);
            menu->setCursorIndex(row);
            uiLayoutFuzzFrame(db, kStep);
        }
        // Every item a call returns is one more in the list.
        const std::int32_t before = menu->getItemCount();
        std::int32_t added = menu->addItem(nullptr) != nullptr ? 1 : 0;
        added += uiLayoutFuzzInsert(db, *menu, 0, vantor::UI_KIND_TEXT) ? 1 : 0;
        added += menu->insertItem(menu->getItemCount() / 2, nullptr) != nullptr ? 1 : 0;
        added += uiLayoutFuzzInsert(db, *menu, 99, vantor::UI_KIND_NODE) ? 1 : 0;
        fuzzCheck(menu->getItemCount() == before + added);
        menu->setTopLine(menu->getItemCount());
        menu->setCursorIndex(menu->getItemCount() - 1);
        uiLayoutFuzzFrame(db, kStep);
        for (int frame = 0; frame < 3; ++frame) {
            menu->setActive(frame != 1);
            menu->handleInput(kStep, kStep);
            menu->update(kStep);
        }
        menu->setActive(true);
    }
    for (vantor::UISelector* selector : widgets.selectors) {
        for (int frame = 0; frame < 4; ++frame) {
            if (frame == 1) selector->setInputEnabled(false);
            if (frame == 2) selector->setInputEnabled(true);
            selector->handleInput(kStep, kStep);
        }
    }
    fuzzCheck(uiLayoutFuzzSubtreeSize(root) == db.nodeCount());
    uiLayoutFuzzFrame(db, kStep);
    uiLayoutFuzzFrame(db, 0.5f);
}

void uiLayoutFuzzDescribe(vantor::UINode* node, int depth, std::string& out) {
    char line[512];
    std::snprintf(line, sizeof line, "%s %s f=%x p=%g,%g,%g c=%u,%u,%u,%u m=%d,%d\n",
                  vantor::uiNodeKindName(node->getKind()), node->name().c_str(), node->getFlags(),
                  static_cast<double>(node->position.x), static_cast<double>(node->position.y),
                  static_cast<double>(node->position.z), unsigned{node->color.r},
                  unsigned{node->color.g}, unsigned{node->color.b}, unsigned{node->color.a},
                  node->alphaMaskMode, node->stencilMaskMode);
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += line;
    for (vantor::UINode* child = node->getFirstChild(); child != nullptr;
         child = child->getNextSibling()) {
        uiLayoutFuzzDescribe(child, depth + 1, out);
    }
}

// Writes the text under its names and runs it; the loaded tree's description when out is given.
bool uiLayoutFuzzRun(const std::uint8_t* data, std::size_t size, std::string* out) {
    UILayoutFuzzSetup& setup = uiLayoutFuzzSetup();
    setup.engine.write(z64test::kUILayoutFuzzFirst, data, size);
    if (uiLayoutFuzzMayNameSecond(data, size)) {
        setup.engine.write(z64test::kUILayoutFuzzSecond, data, size);
        setup.secondWritten = true;
    } else if (setup.secondWritten) {
        setup.engine.remove(z64test::kUILayoutFuzzSecond);
        setup.secondWritten = false;
    }
    const bool listMenu = uiLayoutFuzzNamesLineFormat(data, size);
    if (listMenu) {
        for (const char* name : kUILayoutFuzzListMenuFiles) setup.engine.write(name, data, size);
        setup.listMenuWritten = true;
    } else if (setup.listMenuWritten) {
        for (const char* name : kUILayoutFuzzListMenuFiles) setup.engine.remove(name);
        setup.listMenuWritten = false;
    }
    const std::string third = uiLayoutFuzzThirdName(data, size);
    const bool writeThird = !third.empty() && third != z64test::kUILayoutFuzzFirst &&
                            third != z64test::kUILayoutFuzzSecond;
    if (writeThird) setup.engine.write(third, data, size);

    vantor::VNMemoryAllocator& heap = setup.engine.heaps().defaultHeap();
    const std::size_t usedBefore = heap.getExactUsedSize();
    std::uint32_t pick = static_cast<std::uint32_t>(size);
    for (std::size_t i = 0; i < size; ++i) pick = pick * 31 + data[i];
    bool loaded = false;
    {
        vantor::UIDataBase db;
        // Feeds make and draw their sprite for half the inputs.
        db.setWarningMask(kUILayoutFuzzFeedBits, (pick & 1) != 0);
        loaded = db.load(z64test::kUILayoutFuzzFirst);
        vantor::UINode* root = db.getRoot();
        fuzzCheck(loaded == (root != nullptr));
        if (loaded) {
            // Every listed node hangs in the tree.
            fuzzCheck(uiLayoutFuzzSubtreeSize(root) == db.nodeCount());
            if (out) {
                uiLayoutFuzzDescribe(root, 0, *out);
                *out += "nodes " + std::to_string(db.nodeCount()) + "\n";
            }
            uiLayoutFuzzFrame(db, 1.0f / 60.0f);
            uiLayoutFuzzFrame(db, 0.2f);
            uiLayoutFuzzControllers(db, root);
            uiLayoutFuzzTextures(db, root);
            uiLayoutFuzzWidgets(db, root);

            // A subtree found by its path goes, and exactly its nodes leave the list.
            UILayoutFuzzPicker picker(pick % db.nodeCount());
            root->traverse(&picker);
            const std::string path = picker.picked->getPath();
            if (vantor::UINode* victim = root->findNode(path.c_str(), -1)) {
                const std::size_t before = db.nodeCount();
                const std::size_t removed = uiLayoutFuzzSubtreeSize(victim);
                db.deleteNode(victim);
                fuzzCheck(db.nodeCount() == before - removed);
            }
            if (vantor::UINode* top = db.getRoot()) {
                fuzzCheck(uiLayoutFuzzSubtreeSize(top) == db.nodeCount());
                if (vantor::UINode* first = top->getFirstChild()) {
                    const std::size_t before = db.nodeCount();
                    const std::size_t size0 = uiLayoutFuzzSubtreeSize(first);
                    vantor::UINode* copy = db.cloneTree(first, top);
                    fuzzCheck(db.nodeCount() <= before + size0);
                    if (copy != nullptr) fuzzCheck(copy->getParent() == top);
                    fuzzCheck(db.cloneTree(top, first) == nullptr);
                }
                uiLayoutFuzzFrame(db, 1.0f / 60.0f);
            }
        } else {
            fuzzCheck(db.nodeCount() == 0);
        }
    }
    // Every character went back with its node.
    fuzzCheck(setup.charas.live.empty());
    fuzzCheck(setup.charas.released == setup.charas.acquired);
    if (listMenu) uiLayoutFuzzListMenu(pick);
    // The database gave back everything it took from the engine heap.
    fuzzCheck(heap.getExactUsedSize() == usedBefore);
    if (writeThird) setup.engine.remove(third);
    return loaded;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(ui_layout)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    uiLayoutFuzzRun(data, size, nullptr);
    return 0;
}

// A layout that loads: its tree, one line per node in pre-order (testing/ui_layout_writer.h).
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    std::string text;
    if (!uiLayoutFuzzRun(data, size, &text)) return false;
    out.assign(text.begin(), text.end());
    return true;
}

}  // namespace z64fuzz_ui_layout
