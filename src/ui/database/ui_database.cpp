// The layout database: construction, loading, clearing, the node list, cloning and deletion.
#include "ui/database/ui_database.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/memory/memory_allocator.h"
#include "scene/prim2d/prim2d.h"
#include "system/files/data/xml_document.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/anim/ui_anim_library.h"
#include "ui/render/ui_traversers.h"
#include "ui/style/ui_style_library.h"

namespace vantor {
namespace {

// Counts the nodes of a subtree.
class UIDbCountTraverser : public UITraverser {
public:
    std::int32_t preVisit(UINode*) override {
        ++count;
        return 0;
    }
    std::size_t count = 0;
};

// Radians in one degree. load() also uses it as the smallest field of view it accepts.
constexpr float kUIDbDegree = 0.017453292f;
constexpr float kUIDbAspect = 1.7777778f;
// With the 30 degree default the eye stands about 1343.5 units in front of depth 0, so this near
// and far range covers depths from about -343.5 to 7156.5.
constexpr float kUIDbDefaultNear = 1000.0f;
constexpr float kUIDbDefaultFar = 8500.0f;
constexpr float kUIDbDefaultFovDegrees = 30.0f;
constexpr const char* kUIDbCommonAnimFile = "Saves/ui/uia_common.xml";

// Layout paths compare without regard to case or slash direction, as files resolve.
std::string uiDbPathKey(const char* path) {
    // A null path gives an empty key. Otherwise "Saves\UI\A.xml" and "saves/ui/a.xml" both become
    // "saves/ui/a.xml", so a load chain is recognised however a file spells the path.
    std::string key = path != nullptr ? path : "";
    for (char& c : key) {
        if (c == '\\') c = '/';
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which bytes above 127 have where char is signed.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

// The UI camera: 1280 x 720 units at depth 0 fill the screen for the field of view.
void uiDbSetupCamera(mgfx::CCamera& camera, float fov, float nearPlane, float farPlane) {
    // The eye backs off until half the screen height, 360 units, spans half the field of view: for
    // 30 degrees, 360 / tan(15) is about 1343.5. fov is in radians and must not be 0, or the
    // division has no finite result.
    const float eye[4] = {640.0f, 360.0f, -(360.0f / std::tan(fov / 2.0f)), 1.0f};
    const float target[4] = {640.0f, 360.0f, 0.0f, 1.0f};
    // Up is negative y, so layout y grows down the screen.
    const float up[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    camera.setup(eye, target, up, 0.0f, fov, nearPlane, farPlane, kUIDbAspect, 1.0f);
}

// Walks the parent links upwards from node. A node counts as its own ancestor, and a null node
// gives false.
bool uiDbIsAncestorOrSelf(const UINode* candidate, const UINode* node) {
    for (const UINode* p = node; p != nullptr; p = p->getParent()) {
        if (p == candidate) return true;
    }
    return false;
}

}  // namespace

// Marks the database as being rebuilt for the manager's dirty pass, which then leaves it alone:
// a layout may be read on the loading thread while the game thread runs that pass.
class UIDataBase::ManagerBusyScope {
public:
    // Scopes nest because m_busy is a counter: load() raises it to 1, the clear() inside it to 2
    // and back to 1, and the end of load() returns it to 0. The database must outlive the scope.
    explicit ManagerBusyScope(UIDataBase* database) : m_database(database) {
        m_database->changeBusy(1);
    }
    ~ManagerBusyScope() { m_database->changeBusy(-1); }
    ManagerBusyScope(const ManagerBusyScope&) = delete;
    ManagerBusyScope& operator=(const ManagerBusyScope&) = delete;

private:
    UIDataBase* m_database;
};

void UIDataBase::changeBusy(std::int32_t by) {
    if (UIDataBaseMgr* manager = UIDataBaseMgr::instance()) {
        // The dirty pass runs under this same lock, so raising the counter waits for a running
        // pass to end before the caller starts to change the tree.
        SpinLockGuard guard(manager->m_lock);
        m_busy += by;
    } else {
        m_busy += by;
    }
}

// Either library or the sprite may be null if its allocation fails, which is why the other methods
// test them before use. Registration comes last, so the manager is handed a database whose members
// are already set.
UIDataBase::UIDataBase() {
    m_animLibrary = defaultHeapNew<UIAnimLibrary>(m_objectHeap);
    m_styleLibrary = defaultHeapNew<UIStyleLibrary>(m_objectHeap);
    m_fullScreenSprite = defaultHeapNew<VNPrimSprite2D>(m_objectHeap);
    // Every alpha fill writes alpha 0, the first included.
    if (m_fullScreenSprite) m_fullScreenSprite->setBlendMode(0);
    if (UIDataBaseMgr* manager = UIDataBaseMgr::instance()) manager->registerDatabase(this);
}

UIDataBase::~UIDataBase() {
    // Leave the manager's list first, so its dirty pass never meets a tree being torn down.
    if (UIDataBaseMgr* manager = UIDataBaseMgr::instance()) manager->unregister(this);
    destroyAllNodes();
    if (m_animLibrary) m_animLibrary->clear();
    if (m_styleLibrary) m_styleLibrary->clear();
    // All three objects go back to the heap recorded in m_objectHeap, so that member must not
    // change during the database's life.
    defaultHeapDestroy(m_styleLibrary, m_objectHeap);
    defaultHeapDestroy(m_animLibrary, m_objectHeap);
    defaultHeapDestroy(m_fullScreenSprite, m_objectHeap);
}

// ---- Loading ------------------------------------------------------------------------------------

bool UIDataBase::load(const char* path) {
    ManagerBusyScope busy(this);
    if (m_animLibrary) m_animLibrary->clear();
    if (m_styleLibrary) m_styleLibrary->clear();
    clear(false);
    // Stored before the file is opened, so after a failed load reload() tries the same path again.
    m_fileName = path != nullptr ? path : "";
    // The clears above emptied the library, so the common animations are read again for each
    // layout. This happens before the path is checked, so they are requested even when the layout
    // itself fails to load.
    if (m_animLibrary) m_animLibrary->loadFile(kUIDbCommonAnimFile);

    VNXMLDocument document;
    if (path == nullptr || document.loadRootFile(path) != XML_ID_SUCCESS) return false;
    const tinyxml2::XMLElement* element = document.FirstChildElement();
    if (element == nullptr || std::strcmp(element->Name(), "root") != 0) return false;

    float nearPlane = kUIDbDefaultNear;
    float farPlane = kUIDbDefaultFar;
    float fovDegrees = kUIDbDefaultFovDegrees;
    // A query leaves its variable alone when the attribute is missing or is not a number, so the
    // defaults above stand.
    element->QueryFloatAttribute("proj_to_near", &nearPlane);
    element->QueryFloatAttribute("proj_to_far", &farPlane);
    element->QueryFloatAttribute("camera_fov", &fovDegrees);
    float fov = fovDegrees * kUIDbDegree;
    // Written as a negated comparison so that NaN is caught along with zero, negative and tiny
    // angles. camera_fov="0" becomes 1 degree, which keeps the tangent in the camera setup away
    // from zero.
    if (!(fov > kUIDbDegree)) fov = kUIDbDegree;
    const char* ortho = element->Attribute("ortho");
    uiDbSetupCamera(m_camera, fov, nearPlane, farPlane);
    // Without the attribute the camera is in perspective. With it, any value but "false" in any
    // letter case selects orthographic, even an empty one.
    m_camera.setOrthographic(ortho != nullptr && strcasecmp(ortho, "false") != 0);
    m_camera.update(true, true);

    UINode* root = UINode::create(this);
    if (root == nullptr) return false;
    root->setName("root");
    // Set before the read, so code that asks for the root while the elements are being read
    // already finds the growing tree.
    m_root = root;

    const std::string key = uiDbPathKey(path);
    const bool outermost = m_loading.empty();
    // Only the outermost read resets the depth. Layouts pulled in by a "load" chain keep counting
    // from where they are, so the nesting limit covers the whole chain and not each file.
    if (outermost) m_readDepth = 0;
    // The key stays listed just while the file is being read. That lets loadInto() refuse a chain
    // that returns to it, yet allows the same file to be read twice one after the other.
    m_loading.push_back(key);
    const bool ok = root->readXml(this, element);
    m_loading.pop_back();
    if (!ok) {
        // The read stopped at a limit: nothing of it stays.
        destroyAllNodes();
        return false;
    }
    return true;
}

bool UIDataBase::loadInto(const char* path, UINode* node) {
    if (path == nullptr || node == nullptr) return false;
    const std::string key = uiDbPathKey(path);
    // If A loads B and B loads A, A's key is still listed here and the second read of A is refused
    // before the file is opened.
    if (std::find(m_loading.begin(), m_loading.end(), key) != m_loading.end()) return false;
    ManagerBusyScope busy(this);
    VNXMLDocument document;
    if (document.loadRootFile(path) != XML_ID_SUCCESS) return false;
    const tinyxml2::XMLElement* element = document.FirstChildElement();
    if (element == nullptr || std::strcmp(element->Name(), "root") != 0) return false;
    if (m_loading.empty()) m_readDepth = 0;
    m_loading.push_back(key);
    // The qualified call runs the base reader even if the node's own class overrides readXml.
    const bool ok = node->UINode::readXml(this, element);
    m_loading.pop_back();
    return ok;
}

bool UIDataBase::reload() {
    // A copy is needed because load() assigns to m_fileName while still using the path it was
    // given.
    const std::string path = m_fileName;
    return load(path.c_str());
}

void UIDataBase::clear(bool createRoot) {
    ManagerBusyScope busy(this);
    m_root = nullptr;
    destroyAllNodes();
    if (m_animLibrary) m_animLibrary->clear();
    if (m_styleLibrary) m_styleLibrary->clear();

    // Assigns only the S_CAMERA base part, dropping the values of the previous layout before the
    // default setup fills it again.
    static_cast<mgfx::S_CAMERA&>(m_camera) = mgfx::S_CAMERA{};
    uiDbSetupCamera(m_camera, kUIDbDefaultFovDegrees * kUIDbDegree, kUIDbDefaultNear,
                    kUIDbDefaultFar);
    m_camera.setOrthographic(true);
    m_camera.update(true, true);

    // load() passes false and creates its own root once the file has proved readable, so a failed
    // load leaves no root behind.
    if (createRoot) {
        m_root = UINode::create(this);
        if (m_root) m_root->setName("root");
    }
    if (m_fullScreenSprite) {
        m_fullScreenSprite->setTexture(nullptr);
        m_fullScreenSprite->setRect(0.0f, 0.0f, 0.0f, kScreenWidth, kScreenHeight);
    }
}

// Unlike clear(), this leaves the camera, the sprite and the file name as they are, so reload()
// can bring the layout back.
void UIDataBase::unload() {
    ManagerBusyScope busy(this);
    destroyAllNodes();
    if (m_animLibrary) m_animLibrary->clear();
    if (m_styleLibrary) m_styleLibrary->clear();
}

// ---- The node list ------------------------------------------------------------------------------

void UIDataBase::destroyAllNodes() {
    SpinLockGuard guard(m_lock);
    destroyNodesLocked();
}

// The caller must hold m_lock.
void UIDataBase::destroyNodesLocked() {
    std::vector<UINode*> nodes;
    // Empties the member list before any node is destroyed, so the loops below run over a private
    // copy.
    nodes.swap(m_nodeList);
    m_root = nullptr;
    // registerNode() does not check for duplicates, and a node listed twice would be destroyed
    // twice. Sorting puts equal pointers side by side for std::unique.
    std::sort(nodes.begin(), nodes.end());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    // Links with other databases' nodes are cut first, so neither side keeps a pointer into
    // freed memory.
    for (UINode* node : nodes) {
        UINode* parent = node->getParent();
        if (parent != nullptr && parent->getDatabase() != this) node->detach();
        for (UINode* child = node->getFirstChild(); child != nullptr;) {
            // Read before the detach, which takes the child out of the sibling chain.
            UINode* next = child->getNextSibling();
            if (child->getDatabase() != this) child->detach();
            child = next;
        }
    }
    for (UINode* node : nodes) UINode::destroy(node);
}

void UIDataBase::registerNode(UINode* node) {
    if (node == nullptr) return;
    SpinLockGuard guard(m_lock);
    m_nodeList.push_back(node);
}

// Removes the first match only, and does nothing for a node that is not listed.
void UIDataBase::unregisterNode(UINode* node) {
    SpinLockGuard guard(m_lock);
    auto it = std::find(m_nodeList.begin(), m_nodeList.end(), node);
    if (it != m_nodeList.end()) m_nodeList.erase(it);
}

std::vector<UINode*> UIDataBase::nodes() const {
    SpinLockGuard guard(m_lock);
    return m_nodeList;
}

std::size_t UIDataBase::nodeCount() const {
    SpinLockGuard guard(m_lock);
    return m_nodeList.size();
}

// ---- Per-frame walks ----------------------------------------------------------------------------

void UIDataBase::animate(float dt) {
    if (m_root == nullptr) return;
    // After a stall, such as a 0.5 s step, animations move on by one ordinary frame instead of
    // jumping. A step of 0.1 s passes unchanged.
    if (dt > 0.16666667f) dt = 0.016666668f;
    TrvAnimate traverser(this, dt);
    m_root->traverse(&traverser);
}

void UIDataBase::handleInputs(float dt) {
    if (m_root == nullptr) return;
    TrvHandleInputs traverser(this, dt);
    m_root->traverse(&traverser);
}

void UIDataBase::updateTreeTransforms() {
    if (m_root == nullptr) return;
    m_root->updateWorldTransform(false);
    m_root->updateWorldColor();
    m_root->updateCullMode();
}

void UIDataBase::updateTransforms() {
    updateTreeTransforms();
    m_transformsValid = true;
}

void UIDataBase::updateDirtyPrimitives() {
    if (m_root == nullptr) return;
    UIUpdateDirtyPrimTraverser traverser(this);
    m_root->traverse(&traverser);
}

void UIDataBase::freeRenderMemory() {
    if (m_root == nullptr) return;
    UIFreeRenderMemTraverser traverser;
    m_root->traverse(&traverser);
}

// ---- Cloning and deleting -----------------------------------------------------------------------

UINode* UIDataBase::cloneTree(UINode* source, UINode* newParent) {
    if (source == nullptr) return nullptr;
    // Cloning a subtree into itself would add copies to the very tree being walked.
    if (newParent != nullptr && uiDbIsAncestorOrSelf(source, newParent)) return nullptr;
    // Clones of clones can double a layout per element: a clone that would take the database
    // past its node limit makes nothing.
    UIDbCountTraverser counter;
    source->traverse(&counter);
    // With 19990 nodes listed, a subtree of 10 is cloned and one of 11 is refused. The test comes
    // before any copy is made, so a refusal leaves nothing half built.
    if (nodeCount() + counter.count > kMaxNodes) return nullptr;
    TrvCloneTree traverser(this, newParent);
    source->traverse(&traverser);
    return traverser.cloneRoot;
}

void UIDataBase::cloneChildren(UINode* source, UINode* newParent) {
    if (source == nullptr) return;
    // The children are collected first because newParent may be source itself, and the new clones
    // would then lengthen the list being walked.
    std::vector<UINode*> children;
    for (UINode* child = source->getFirstChild(); child != nullptr; child = child->getNextSibling())
        children.push_back(child);
    // Each child is checked against the node limit separately, so a later one may be refused while
    // earlier clones stay.
    for (UINode* child : children) cloneTree(child, newParent);
}

void UIDataBase::deleteNode(UINode* node) {
    if (node == nullptr) return;
    ManagerBusyScope busy(this);
    // Deletion first flags the nodes, then sifts the whole list by that flag. The removed nodes
    // stay allocated until the last loop, since the steps between still read their flags and
    // links.
    TrvMarkDeleteFlag marker(this);
    node->traverse(&marker);

    SpinLockGuard guard(m_lock);
    std::vector<UINode*> removed;
    std::vector<UINode*> kept;
    kept.reserve(m_nodeList.size());
    for (UINode* n : m_nodeList) {
        if ((n->getFlags() & UI_FLAG_DELETE) != 0)
            removed.push_back(n);
        else
            kept.push_back(n);
    }
    m_nodeList.swap(kept);
    std::sort(removed.begin(), removed.end());
    removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
    // Unlink every removed node before destroying any; what is left below a removed node
    // belongs to another database and stays alive, detached.
    for (UINode* n : removed) n->detach();
    // Each detach takes away the first child, which is what ends the inner loop.
    for (UINode* n : removed) {
        while (UINode* child = n->getFirstChild()) child->detach();
    }
    // A kept node whose child template goes loses it.
    for (UINode* n : m_nodeList) {
        UINode* pattern = n->getChildTemplate();
        if (pattern != nullptr && (pattern->getFlags() & UI_FLAG_DELETE) != 0)
            n->setChildTemplate(nullptr);
    }
    // Kept nodes drop their pointers to removed ones (controllers, menus, selectors...).
    for (UINode* n : m_nodeList) n->forgetNodes(removed);
    for (UINode* n : removed) {
        if (n == m_root) m_root = nullptr;
        UINode::destroy(n);
    }
}

// Null when there is no tree, the path finds nothing, or the node found is not an animation
// controller.
UIAnimCtrl* UIDataBase::findAnimCtrl(const char* path) {
    if (m_root == nullptr || path == nullptr) return nullptr;
    UINode* node = m_root->findNode(path, -1);
    return node != nullptr ? node->asAnimCtrl() : nullptr;
}

}  // namespace vantor
