// The UI node: the base of every node kind of a layout's retained 2D tree. A node carries its
// name and name hash for path look-ups, its tree links, a local transform with the offsets that
// animations add, colours, a cull mode, two mask modes and a flag word. It belongs to one
// layout database, which creates, lists and deletes it; a node never deletes its children.
//
// Screen space is 1280 x 720 units with y growing downwards. Matrices are row-vector (a point
// times the matrix, translation in the last row). Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "gfx/model/gfx_math.h"

namespace tinyxml2 {
class XMLElement;
}  // namespace tinyxml2

namespace mgfx {
class IMemoryAllocator;
}  // namespace mgfx

namespace vantor {
class UIDataBase;
class UIRendererBase;
class UITraverser;
class UIText;
class JText;
class UIImage;
class UIMenu;
class UIMenuItem;
class UIAnimCtrl;
class UIModel;
class UIModelNode;
class UIScrollBar;
class UIFeed;
class UISelector;
class UIFan;
class UISprite;
class UIQuads;
class UILines;
class UITextSlider;

// Node kinds: what getKind answers and the index of the element name (ui_enums.h).
enum UINodeKind : std::int32_t {
    UI_KIND_NODE = 0,
    UI_KIND_TEXT = 1,
    UI_KIND_IMAGE = 2,
    UI_KIND_MENU = 3,
    UI_KIND_MENU_ITEM = 4,
    UI_KIND_ANIM_CTRL = 5,
    UI_KIND_MODEL = 6,
    UI_KIND_MODEL_NODE = 7,
    UI_KIND_SCROLL_BAR = 8,
    UI_KIND_FEED = 9,
    UI_KIND_SELECTOR = 10,
    UI_KIND_FAN = 11,
    UI_KIND_TEXT_SLIDER = 12,
    UI_KIND_SPRITE = 13,
    UI_KIND_QUADS = 14,
    UI_KIND_LINES = 15,
    UI_KIND_COUNT = 16,
};

// Flag bits of a node.
enum : std::uint32_t {
    UI_FLAG_VISIBLE = 0x1,
    UI_FLAG_ANIM_ENABLED = 0x2,
    UI_FLAG_INPUT_ENABLED = 0x4,
    UI_FLAG_VIEWER_VISIBLE = 0x8,
    UI_FLAG_PARENT_ROT_CANCEL = 0x10,
    UI_FLAG_PIVOT_ENABLE = 0x20,
    UI_FLAG_ALPHA_MASKED_PROPERLY = 0x40,
    UI_FLAG_DELETE = 0x1000,
    UI_FLAG_COPIED = 0x4000,
    UI_FLAG_CLONE_TREE_FAILED = 0x8000,
    UI_FLAG_CLONE_CHILD_TREE_FAILED = 0x10000,
    UI_FLAG_TEMPLATE_PART = 0x20000,
    UI_FLAG_TEXTURE_LOADED = 0x40000,
    UI_FLAG_TEXTURE_RELEASED = 0x80000,
    UI_FLAGS_DEFAULT = 0x7,
};

// Red, green, blue, alpha bytes.
struct UIColor {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    // The colour word of the 2D primitives: red in bits 0-7, alpha in 24-31.
    std::uint32_t word() const {
        return std::uint32_t{r} | std::uint32_t{g} << 8 | std::uint32_t{b} << 16 |
               std::uint32_t{a} << 24;
    }
};

// FNV-1a over the bytes, each taken as a signed char widened to 32 bits.
std::uint32_t uiNameHash(const char* name);
std::uint32_t uiNameHash(const std::string& name);

class UINode {
public:
    // A plain node (kind 0) for the database, from the engine heap (tag 45), registered in the
    // database's node list and not linked into the tree; null when memory fails.
    static UINode* create(UIDataBase* database);
    // Destroys a node made by a create function (runs its destructor and frees its memory).
    // The database calls it after unlinking; nothing else should. A node not made through
    // createNode is left alone.
    static void destroy(UINode* node);

    // What every kind's create function does: memory from the engine heap (tag 45), or from the
    // C runtime when no heap is registered, T(database) constructed in it and registered in the
    // database's node list (a null database registers nothing); null when memory fails. destroy
    // frees the memory where it came from.
    template <class T>
    static T* createNode(UIDataBase* database) {
        mgfx::IMemoryAllocator* heap = nullptr;
        void* memory = allocateNodeMemory(sizeof(T), heap);
        if (memory == nullptr) return nullptr;
        T* node = new (memory) T(database);
        UINode* base = node;
        base->m_allocHeap = heap;
        base->m_allocKind = heap != nullptr ? AllocKind::Heap : AllocKind::Runtime;
        registerCreated(base);
        return node;
    }

    explicit UINode(UIDataBase* database);
    virtual ~UINode();
    UINode(const UINode&) = delete;
    UINode& operator=(const UINode&) = delete;

    // ---- Virtual operations, in slot order ----------------------------------------------------
    // Copies the node settings of source (not the animation offsets or animColor).
    virtual void copyFrom(const UINode* source);
    virtual void onHook() {}
    virtual void update(float /*dt*/) {}
    virtual void handleInput(float /*dt*/, float /*seconds*/) {}
    virtual void draw(UIRendererBase* /*renderer*/) {}
    virtual void updatePrimitive() {}
    virtual std::int32_t getKind() const { return UI_KIND_NODE; }
    virtual UIImage* asImage() { return nullptr; }
    virtual UIText* asText() { return nullptr; }
    virtual UIMenu* asMenu() { return nullptr; }
    virtual UIMenuItem* asMenuItem() { return nullptr; }
    virtual UIAnimCtrl* asAnimCtrl() { return nullptr; }
    virtual UIModel* asModel() { return nullptr; }
    virtual UIModelNode* asModelNode() { return nullptr; }
    virtual UIScrollBar* asScrollBar() { return nullptr; }
    virtual UIFeed* asFeed() { return nullptr; }
    virtual UISelector* asSelector() { return nullptr; }
    virtual UIFan* asFan() { return nullptr; }
    virtual UISprite* asSprite() { return nullptr; }
    virtual UIQuads* asQuads() { return nullptr; }
    virtual UILines* asLines() { return nullptr; }
    virtual UITextSlider* asTextSlider() { return nullptr; }
    // copyFrom, then what the kind resolves from the source.
    virtual void applyTemplate(const UINode* source);
    virtual void updateLocalMatrix();
    // Reads the node's own attributes and child elements (false when the read had to stop:
    // the layout's nesting or load limit was reached).
    virtual bool readXml(UIDataBase* database, const tinyxml2::XMLElement* element);
    // A text of the subtree for debugging (may be empty).
    virtual std::string describe(const std::string& indent) const;
    // The alpha-blend number (ui_enums.h); 0 "non" for kinds without a blend mode.
    virtual std::int32_t getAlphaBlend() const { return 0; }
    // The database is deleting these nodes (sorted by address): a kind that keeps pointers to
    // other nodes drops the ones listed. This node itself is not among them.
    virtual void forgetNodes(const std::vector<UINode*>& /*removed*/) {}

    // ---- Look-up and structure -----------------------------------------------------------------
    UINode* findNode(const char* path, std::int32_t kind = -1);
    UINode* findDescendant(const char* name, std::uint32_t hash, std::int32_t kind, bool recursive);
    UINode* findAncestorByName(const char* name);
    UINode* findAncestorByKind(std::int32_t kind);
    // The text node at path from start (findNode), or null when there is none or it is no text;
    // findJText gives its laid-out text. Defined with the text node.
    static UIText* findText(UINode* start, const char* path);
    static JText* findJText(UINode* start, const char* path);
    UINode* getParent() const { return m_parent; }
    UINode* getFirstChild() const { return m_firstChild; }
    UINode* getNextSibling() const { return m_nextSibling; }
    UINode* getPreviousSibling() const { return m_previousSibling; }
    UINode* getChildAt(std::int32_t n) const;
    std::int32_t getChildCount() const;
    std::int32_t getSiblingIndex() const;
    void attachTo(UINode* parent, bool asLast);
    void insertAfter(UINode* sibling);
    void detach();
    // Depth-first walk: pre-visit 2 stops everything, 1 skips the children; then post-visit.
    std::int32_t traverse(UITraverser* traverser);
    std::string getPath() const;

    // ---- State ---------------------------------------------------------------------------------
    void setVisible(bool on) { setFlagBits(UI_FLAG_VISIBLE, on); }
    bool isVisible() const { return (m_flags & UI_FLAG_VISIBLE) != 0; }
    bool isDrawn() const { return isVisible() && color.a != 0; }
    void setAnimEnabled(bool on) { setFlagBits(UI_FLAG_ANIM_ENABLED, on); }
    bool isAnimEnabled() const { return (m_flags & UI_FLAG_ANIM_ENABLED) != 0; }
    void setInputEnabled(bool on) { setFlagBits(UI_FLAG_INPUT_ENABLED, on); }
    bool isInputEnabled() const { return (m_flags & UI_FLAG_INPUT_ENABLED) != 0; }
    void setFlagBits(std::uint32_t mask, bool on) {
        if (on)
            m_flags |= mask;
        else
            m_flags &= ~mask;
    }
    std::uint32_t getFlags() const { return m_flags; }
    void setName(const std::string& name);
    std::string getName() const { return m_name; }
    const std::string& name() const { return m_name; }
    std::uint32_t getNameHash() const { return m_nameHash; }
    std::int32_t getUserValue() const { return m_userValue; }
    void setUserValue(std::int32_t value) { m_userValue = value; }
    void setPosRatio(float x, float y) {
        m_posRatio[0] = x;
        m_posRatio[1] = y;
    }
    void getPosRatio(float& x, float& y) const {
        x = m_posRatio[0];
        y = m_posRatio[1];
    }
    void setColorComponent(std::int32_t index, std::uint8_t value);
    Vector4 getWorldPosition() const;
    Vector4 getWorldScale() const;
    Vector4 getEffectivePosition() const;
    Vector4 getEffectiveRotation() const;
    Vector4 getEffectiveScale() const;
    UIDataBase* getDatabase() const { return m_database; }
    UINode* getChildTemplate() const { return m_childTemplate; }
    void setChildTemplate(UINode* pattern) { m_childTemplate = pattern; }
    std::int32_t getCullMode() const { return cullMode; }
    std::int32_t getEffectiveCullMode() const { return effectiveCullMode; }
    const Matrix4& getLocalMatrix() const { return m_localMatrix; }
    const Matrix4& getWorldMatrix() const { return m_worldMatrix; }
    const UIColor& getWorldColor() const { return m_worldColor; }

    // ---- Transforms (the database runs the last three on its root once a frame) -----------------
    void updateWorldTransform(bool force);
    void updateWorldColor();
    void updateCullMode();

    // ---- Plain fields that screens and animations write ----------------------------------------
    Vector4 position{0, 0, 0, 0};
    Vector4 rotation{0, 0, 0, 0};  // Euler angles in radians
    Vector4 scale{1, 1, 1, 0};
    Vector4 positionOffset{0, 0, 0, 0};
    Vector4 rotationOffset{0, 0, 0, 0};
    Vector4 scaleFactor{1, 1, 1, 0};
    UIColor color;
    UIColor animColor;
    std::int32_t cullMode = 0;
    std::int32_t effectiveCullMode = 0;
    Vector4 pivotPos{0, 0, 0, 0};
    std::int32_t alphaMaskMode = 0;
    std::int32_t stencilMaskMode = 0;

protected:
    enum class AllocKind : std::uint8_t { None, Heap, Runtime };
    static void* allocateNodeMemory(std::size_t bytes, mgfx::IMemoryAllocator*& heap);
    static void registerCreated(UINode* node);

    // The part of readXml every kind shares: the node's own attributes (steps up to "load"
    // and the clones), without the child elements.
    bool readNodeAttributes(UIDataBase* database, const tinyxml2::XMLElement* element);
    // The child elements: commands and nodes of known kinds.
    bool readChildElements(UIDataBase* database, const tinyxml2::XMLElement* element);

    UINode* m_parent = nullptr;
    UINode* m_firstChild = nullptr;
    UINode* m_previousSibling = nullptr;
    UINode* m_nextSibling = nullptr;
    Matrix4 m_localMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    Matrix4 m_worldMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    std::string m_name = "none";
    std::uint32_t m_nameHash = 0;
    std::uint32_t m_flags = UI_FLAGS_DEFAULT;
    std::int32_t m_userValue = 0;
    UIColor m_worldColor;
    UINode* m_childTemplate = nullptr;
    UIDataBase* const m_database;
    float m_posRatio[2] = {0, 0};
    // Where createNode took the memory from (destroy gives it back there).
    mgfx::IMemoryAllocator* m_allocHeap = nullptr;
    AllocKind m_allocKind = AllocKind::None;
};

}  // namespace vantor
