// A layout database: one screen layout's node tree read from a "uil_" file, the list of every
// node created for it, its own camera over the 1280 x 720 screen, its animation and style
// libraries, and the per-frame entry points that animate, feed input, transform and draw the
// tree. UIDataBaseMgr lists the live databases so the application can rebuild their dirty
// primitives once a frame.
//
// A layout may be loaded on the loading thread while the game thread draws other databases:
// the node list is guarded by the database's lock and the database list by the manager's.
// A database itself is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/memory/singleton.h"
#include "gfx/model/camera.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/lock/spin_lock.h"
#include "ui/node/ui_node.h"

namespace mgfx {
class CDX9GraphicsDevice;
class IMemoryAllocator;
}  // namespace mgfx

namespace vantor {

class UIAnimCtrl;
class UIAnimLibrary;
class UIRendererBase;
class UIStyleLibrary;
class UIStyle;
class UIStyleImage;
class UIStyleImageList;
class UIStyleMenu;
class UIStyleScrollBar;
class VNPrimSprite2D;

class UIDataBase {
public:
    // Screen and default camera values.
    static constexpr float kScreenWidth = 1280.0f;
    static constexpr float kScreenHeight = 720.0f;
    // No clone takes a database past this many nodes.
    static constexpr std::size_t kMaxNodes = 20000;

    UIDataBase();
    ~UIDataBase();
    UIDataBase(const UIDataBase&) = delete;
    UIDataBase& operator=(const UIDataBase&) = delete;

    // Reads a layout (below "ROOT:"); false for a missing or malformed file, a first element
    // not named exactly "root", or a read that had to stop at the nesting limit (the database
    // then stays empty).
    bool load(const char* path);
    // Reads a layout file's root element into an existing node (the base node reader). False,
    // reading nothing, for a layout that is already being read (a "load" chain that comes back).
    bool loadInto(const char* path, UINode* node);
    bool reload();
    void clear(bool createRoot);
    void unload();
    void destroyAllNodes();
    void registerNode(UINode* node);
    void unregisterNode(UINode* node);

    // A dt above 1/6 s counts as 1/60 s.
    void animate(float dt);
    void handleInputs(float dt);
    void updateTransforms();
    void render(bool depthEnabled);
    void renderDepthSorted();
    void renderWith(UIRendererBase* renderer);
    void applyCamera(mgfx::CDX9GraphicsDevice* device);
    void setupRenderStates();
    void fillAlpha(mgfx::CDX9GraphicsDevice* device);
    void updateDirtyPrimitives();
    void freeRenderMemory();

    UINode* cloneTree(UINode* source, UINode* newParent);
    void cloneChildren(UINode* source, UINode* newParent);
    void deleteNode(UINode* node);
    UIAnimCtrl* findAnimCtrl(const char* path);
    // Executes a "command" element held by node; false for any other element.
    bool readCommand(UINode* node, const tinyxml2::XMLElement* element);
    void executeCommand(UINode* holder, const tinyxml2::XMLElement* element);

    bool isWarningEnabled(std::uint32_t mask) const { return (m_warningMask & mask) != 0; }
    void setWarningMask(std::uint32_t bits, bool on) {
        if (on)
            m_warningMask |= bits;
        else
            m_warningMask &= ~bits;
    }

    UINode* getRoot() const { return m_root; }
    // A copy of the node list, taken under the lock.
    std::vector<UINode*> nodes() const;
    std::size_t nodeCount() const;
    const std::string& fileName() const { return m_fileName; }
    mgfx::CCamera& camera() { return m_camera; }
    const mgfx::CCamera& camera() const { return m_camera; }
    UIStyleLibrary* styleLibrary() const { return m_styleLibrary; }
    UIAnimLibrary* animLibrary() const { return m_animLibrary; }
    // The style of the name in this layout's library, else in the common library; null when
    // neither has it. The collecting form lists this library's styles, then the common ones.
    UIStyleImage* findImageStyle(const char* name) const;
    UIStyleImageList* findImageListStyle(const char* name) const;
    UIStyleMenu* findMenuStyle(const char* name) const;
    UIStyleScrollBar* findScrollBarStyle(const char* name) const;
    std::vector<UIStyle*> collectStyles(std::int32_t kind) const;
    VNPrimSprite2D* fullScreenSprite() const { return m_fullScreenSprite; }
    bool depthEnabled() const { return m_depthEnabled; }
    bool transformsValid() const { return m_transformsValid; }

private:
    friend class UINode;
    friend class UIDataBaseMgr;
    class ManagerBusyScope;
    void changeBusy(std::int32_t by);

    // The world transforms, colours and cull modes of the tree (no validity change).
    void updateTreeTransforms();
    void destroyNodesLocked();

    std::vector<UINode*> m_nodeList;
    UINode* m_root = nullptr;
    mgfx::CCamera m_camera;
    mgfx::SViewRecord m_view{};
    std::string m_fileName;
    UIStyleLibrary* m_styleLibrary = nullptr;
    UIAnimLibrary* m_animLibrary = nullptr;
    bool m_depthEnabled = false;
    // What render restores of the device's state cache saved at its start.
    std::uint8_t m_savedZEnable = 0;
    std::uint8_t m_savedZWriteEnable = 0;
    std::uint32_t m_warningMask = 0;
    VNPrimSprite2D* m_fullScreenSprite = nullptr;
    mutable SpinLock m_lock{10, 0};
    bool m_transformsValid = false;
    // Bounds on reading: the layouts being read (a "load" chain that comes back stops) and the
    // element nesting depth.
    std::vector<std::string> m_loading;
    std::int32_t m_readDepth = 0;
    // Where the libraries and the full-screen sprite came from (null: the C runtime).
    mgfx::IMemoryAllocator* m_objectHeap = nullptr;
    // Non-zero while this database's tree is being rebuilt; the manager's dirty pass skips it.
    // Guarded by the manager's lock.
    std::int32_t m_busy = 0;
};

// The process-wide flag of the "enable_warning" command (true at start); nothing else reads it.
bool uiCommandWarningsEnabled();

// The live databases in registration order. The application creates it before any layout is
// loaded and destroys it at shut-down.
class UIDataBaseMgr : public VNSingleton<UIDataBaseMgr> {
public:
    UIDataBaseMgr() : VNSingleton<UIDataBaseMgr>(this) {}
    ~UIDataBaseMgr() override;

    // Lists the database once (a listed one moves to the end).
    void registerDatabase(UIDataBase* database);
    void unregister(UIDataBase* database);
    // Every listed database's dirty pass, in list order, under the manager's lock. A database
    // whose tree is being rebuilt at that moment (load, clear, unload, delete: possibly on the
    // loading thread) is skipped until the next frame.
    void updateDirtyPrimitives();
    std::vector<UIDataBase*> databases() const;

private:
    friend class UIDataBase;

    mutable SpinLock m_lock{0, 0};
    std::vector<UIDataBase*> m_databases;
};

}  // namespace vantor
