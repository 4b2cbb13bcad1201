// Whole-tree walks of the UI (UINode::traverse) and the renderers the drawing walk hands nodes
// to. Traversers and renderers live on the stack for one walk. Game thread only.
//
// "Drawn" is UINode::isDrawn; "own" means the node belongs to the traverser's database.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mgfx {
class CDX9GraphicsDevice;
}  // namespace mgfx

namespace vantor {

class UIDataBase;
class UINode;

class UITraverser {
public:
    virtual ~UITraverser() = default;
    // 2 stops the whole walk, 1 skips the node's children, anything else walks them.
    virtual std::int32_t preVisit(UINode* /*node*/) { return 0; }
    virtual std::int32_t postVisit(UINode* /*node*/) { return 0; }
};

// ---- The database's walks ------------------------------------------------------------------

// Drawn, animation-enabled own nodes: update(dt); others skip their subtree.
class TrvAnimate : public UITraverser {
public:
    TrvAnimate(UIDataBase* database, float dt) : database(database), dt(dt) {}
    std::int32_t preVisit(UINode* node) override;
    UIDataBase* database;
    float dt;
};

// Drawn, input-enabled own nodes: handleInput(dt, dt); others skip their subtree.
class TrvHandleInputs : public UITraverser {
public:
    TrvHandleInputs(UIDataBase* database, float dt) : database(database), dt(dt) {}
    std::int32_t preVisit(UINode* node) override;
    UIDataBase* database;
    float dt;
};

// Drawn own nodes: updatePrimitive; others skip their subtree.
class UIUpdateDirtyPrimTraverser : public UITraverser {
public:
    explicit UIUpdateDirtyPrimTraverser(UIDataBase* database) : database(database) {}
    std::int32_t preVisit(UINode* node) override;
    UIDataBase* database;
};

class UIRendererBase;

// Drawn own nodes go to the renderer's visit; every node walked, pruned or not, to its
// postVisit after its children.
class UIRendererTraverser : public UITraverser {
public:
    UIRendererTraverser(UIRendererBase* renderer, UIDataBase* database)
        : renderer(renderer), database(database) {}
    std::int32_t preVisit(UINode* node) override;
    std::int32_t postVisit(UINode* node) override;
    UIRendererBase* renderer;
    UIDataBase* database;
};

// Copies the walked subtree, node by node, into the database under newParent.
class TrvCloneTree : public UITraverser {
public:
    TrvCloneTree(UIDataBase* database, UINode* newParent)
        : newParent(newParent), database(database) {}
    std::int32_t preVisit(UINode* node) override;
    std::int32_t postVisit(UINode* node) override;
    UINode* cloneRoot = nullptr;
    UINode* current = nullptr;
    UINode* newParent;
    UIDataBase* database;
    // A source node whose kind could not be created: its subtree is skipped.
    UINode* skipped = nullptr;
};

// After its children, every own node of the subtree gets the delete flag.
class TrvMarkDeleteFlag : public UITraverser {
public:
    explicit TrvMarkDeleteFlag(UIDataBase* database) : database(database) {}
    std::int32_t postVisit(UINode* node) override;
    UIDataBase* database;
};

// ---- Walks of menus and screens ------------------------------------------------------------

class UIFlagSetTraverser : public UITraverser {
public:
    UIFlagSetTraverser(std::uint32_t mask, bool on, UINode* except)
        : mask(mask), on(on), except(except) {}
    std::int32_t preVisit(UINode* node) override;
    std::uint32_t mask;
    bool on;
    UINode* except;
};

class UIClearFlagTraverser : public UITraverser {
public:
    explicit UIClearFlagTraverser(std::uint32_t mask) : mask(mask) {}
    std::int32_t preVisit(UINode* node) override;
    std::uint32_t mask;
};

// Frees the render memory of texts and images; drops and restores the textures of images.
class UIFreeRenderMemTraverser : public UITraverser {
public:
    std::int32_t preVisit(UINode* node) override;
};
class UIReleaseDirtyImageTraverser : public UITraverser {
public:
    std::int32_t preVisit(UINode* node) override;
};
class UIRestoreLostImageTraverser : public UITraverser {
public:
    std::int32_t preVisit(UINode* node) override;
};

// Plays every animation controller of exactly that name.
class UIPlayTraverser : public UITraverser {
public:
    explicit UIPlayTraverser(std::string name) : name(std::move(name)) {}
    std::int32_t preVisit(UINode* node) override;
    std::string name;
};

// ---- Renderers -----------------------------------------------------------------------------

// Kinds draw with the renderer's device and, when blendOverride is not 0, with that blend word
// in place of their own.
class UIRendererBase {
public:
    explicit UIRendererBase(mgfx::CDX9GraphicsDevice* device, std::uint32_t blendOverride = 0)
        : device(device), blendOverride(blendOverride) {}
    virtual ~UIRendererBase() = default;
    // Draws the node unless its world alpha is 0 or its effective scale is all but zero, and
    // reports it to the screen pointer.
    virtual void visit(UINode* node);
    virtual void postVisit(UINode* /*node*/) {}

    mgfx::CDX9GraphicsDevice* device;
    std::uint32_t blendOverride;
};

// Tree order with alpha masks and stencil masks; one renderer per render.
class UINormalRenderer : public UIRendererBase {
public:
    explicit UINormalRenderer(mgfx::CDX9GraphicsDevice* device) : UIRendererBase(device) {}
    void visit(UINode* node) override;
    void postVisit(UINode* node) override;

    UINode* alphaMaskSource = nullptr;
    bool alphaMaskActive = false;
    UINode* alphaMaskedRoot = nullptr;
    UINode* stencilCreateRoot = nullptr;
    UINode* stencilMaskedRoot = nullptr;
};

// Collects every visited node but plain ones; flush draws them far first (equal depths in tree
// order). The entries stay until the renderer goes.
class UIDepthSortRenderer : public UIRendererBase {
public:
    explicit UIDepthSortRenderer(mgfx::CDX9GraphicsDevice* device);
    void visit(UINode* node) override { push(node); }
    void push(UINode* node);
    void flush();

    struct Entry {
        UINode* node;
        std::int32_t index;
    };
    std::vector<Entry> entries;
    std::int32_t count = 0;
};

}  // namespace vantor
