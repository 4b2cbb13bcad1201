// The UI node: creation, settings, look-up by path and the tree links.
#include "ui/node/ui_node.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/memory/memory_allocator.h"
#include "ui/database/ui_database.h"
#include "ui/render/ui_traversers.h"

namespace vantor {

namespace {

// The special path components, hashed once on first use.
struct UINodeSpecialNames {
    std::uint32_t parent = uiNameHash("..");
    std::uint32_t self = uiNameHash(".");
    std::uint32_t topRoot = uiNameHash("TOP_ROOT");
    std::uint32_t root = uiNameHash("ROOT");
};

const UINodeSpecialNames& uiNodeSpecialNames() {
    static const UINodeSpecialNames names;
    return names;
}

bool uiNodeIsSpecial(const char* name, std::uint32_t hash, std::uint32_t specialHash,
                     const char* special) {
    return hash == specialHash && std::strcmp(name, special) == 0;
}

}  // namespace

// ---- Creation -----------------------------------------------------------------------------------

void* UINode::allocateNodeMemory(std::size_t bytes, mgfx::IMemoryAllocator*& heap) {
    return defaultHeapAllocate(bytes, heap);
}

void UINode::registerCreated(UINode* node) {
    if (node->m_database != nullptr) node->m_database->registerNode(node);
}

UINode* UINode::create(UIDataBase* database) { return createNode<UINode>(database); }

void UINode::destroy(UINode* node) {
    if (node == nullptr) return;
    const AllocKind kind = node->m_allocKind;
    mgfx::IMemoryAllocator* heap = node->m_allocHeap;
    if (kind == AllocKind::None) return;
    void* memory = dynamic_cast<void*>(node);
    node->~UINode();
    defaultHeapFree(memory, kind == AllocKind::Heap ? heap : nullptr);
}

UINode::UINode(UIDataBase* database) : m_database(database) { updateLocalMatrix(); }

UINode::~UINode() = default;

// ---- Settings -----------------------------------------------------------------------------------

void UINode::copyFrom(const UINode* source) {
    if (source == nullptr || source == this) return;
    position = source->position;
    rotation = source->rotation;
    scale = source->scale;
    m_name = source->m_name;
    m_nameHash = source->m_nameHash;
    m_flags = source->m_flags;
    color = source->color;
    m_userValue = source->m_userValue;
    m_posRatio[0] = source->m_posRatio[0];
    m_posRatio[1] = source->m_posRatio[1];
    cullMode = source->cullMode;
    pivotPos = source->pivotPos;
    alphaMaskMode = source->alphaMaskMode;
    stencilMaskMode = source->stencilMaskMode;
}

void UINode::applyTemplate(const UINode* source) { copyFrom(source); }

std::string UINode::describe(const std::string& indent) const {
    std::string text = indent + m_name + "\n";
    const std::string inner = indent + "  ";
    for (const UINode* child = m_firstChild; child != nullptr; child = child->m_nextSibling)
        text += child->describe(inner);
    return text;
}

void UINode::setName(const std::string& name) {
    m_name = name;
    m_nameHash = uiNameHash(m_name);
}

void UINode::setColorComponent(std::int32_t index, std::uint8_t value) {
    switch (index) {
        case 0:
            color.r = value;
            break;
        case 1:
            color.g = value;
            break;
        case 2:
            color.b = value;
            break;
        case 3:
            color.a = value;
            break;
        default:
            break;
    }
}

Vector4 UINode::getWorldPosition() const {
    return Vector4{m_worldMatrix.m[12], m_worldMatrix.m[13], m_worldMatrix.m[14], 0.0f};
}

Vector4 UINode::getWorldScale() const {
    const float* m = m_worldMatrix.m;
    return Vector4{std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]),
                   std::sqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]),
                   std::sqrt(m[8] * m[8] + m[9] * m[9] + m[10] * m[10]), 0.0f};
}

Vector4 UINode::getEffectivePosition() const {
    return Vector4{position.x + positionOffset.x, position.y + positionOffset.y,
                   position.z + positionOffset.z, position.w + positionOffset.w};
}

Vector4 UINode::getEffectiveRotation() const {
    return Vector4{rotation.x + rotationOffset.x, rotation.y + rotationOffset.y,
                   rotation.z + rotationOffset.z, rotation.w + rotationOffset.w};
}

Vector4 UINode::getEffectiveScale() const {
    return Vector4{scale.x * scaleFactor.x, scale.y * scaleFactor.y, scale.z * scaleFactor.z, 0.0f};
}

// ---- Look-up ------------------------------------------------------------------------------------

UINode* UINode::findNode(const char* path, std::int32_t kind) {
    if (path == nullptr) return nullptr;
    UINode* current = this;
    const char* start = path;
    std::string component;
    for (;;) {
        const char* slash = std::strchr(start, '/');
        const bool last = slash == nullptr;
        component.assign(start,
                         last ? std::strlen(start) : static_cast<std::size_t>(slash - start));
        current = current->findDescendant(component.c_str(), uiNameHash(component),
                                          last ? kind : -1, false);
        if (current == nullptr || last) return current;
        start = slash + 1;
    }
}

UINode* UINode::findDescendant(const char* name, std::uint32_t hash, std::int32_t kind,
                               bool recursive) {
    if (name == nullptr) return nullptr;
    if (!recursive) {
        const UINodeSpecialNames& special = uiNodeSpecialNames();
        if (uiNodeIsSpecial(name, hash, special.parent, "..")) return m_parent;
        if (uiNodeIsSpecial(name, hash, special.self, ".")) return this;
        if (uiNodeIsSpecial(name, hash, special.topRoot, "TOP_ROOT"))
            return m_database != nullptr ? m_database->getRoot() : nullptr;
        if (uiNodeIsSpecial(name, hash, special.root, "ROOT")) return findAncestorByName("root");
    }
    const bool matches =
        (name[0] == '*' && name[1] == '\0') || (hash == m_nameHash && m_name == name);
    if (matches && (kind == -1 || getKind() == kind)) return this;
    for (UINode* child = m_firstChild; child != nullptr; child = child->m_nextSibling) {
        if (UINode* found = child->findDescendant(name, hash, kind, true)) return found;
    }
    return nullptr;
}

UINode* UINode::findAncestorByName(const char* name) {
    if (name == nullptr) return nullptr;
    for (UINode* node = m_parent; node != nullptr; node = node->m_parent) {
        if (node->m_name == name) return node;
    }
    return nullptr;
}

UINode* UINode::findAncestorByKind(std::int32_t kind) {
    for (UINode* node = m_parent; node != nullptr; node = node->m_parent) {
        if (node->getKind() == kind) return node;
    }
    return nullptr;
}

// ---- Structure ----------------------------------------------------------------------------------

UINode* UINode::getChildAt(std::int32_t n) const {
    if (n < 0) return nullptr;
    UINode* child = m_firstChild;
    for (; child != nullptr && n > 0; --n) child = child->m_nextSibling;
    return child;
}

std::int32_t UINode::getChildCount() const {
    std::int32_t count = 0;
    for (const UINode* child = m_firstChild; child != nullptr; child = child->m_nextSibling)
        ++count;
    return count;
}

std::int32_t UINode::getSiblingIndex() const {
    if (m_parent == nullptr) return -1;
    std::int32_t index = 0;
    for (const UINode* child = m_parent->m_firstChild; child != nullptr;
         child = child->m_nextSibling, ++index) {
        if (child == this) return index;
    }
    return -1;
}

void UINode::detach() {
    if (m_previousSibling != nullptr)
        m_previousSibling->m_nextSibling = m_nextSibling;
    else if (m_parent != nullptr && m_parent->m_firstChild == this)
        m_parent->m_firstChild = m_nextSibling;
    if (m_nextSibling != nullptr) m_nextSibling->m_previousSibling = m_previousSibling;
    m_parent = nullptr;
    m_previousSibling = nullptr;
    m_nextSibling = nullptr;
}

void UINode::attachTo(UINode* parent, bool asLast) {
    detach();
    if (parent == nullptr) return;
    m_parent = parent;
    UINode* first = parent->m_firstChild;
    if (asLast && first != nullptr) {
        UINode* last = first;
        while (last->m_nextSibling != nullptr) last = last->m_nextSibling;
        last->m_nextSibling = this;
        m_previousSibling = last;
    } else {
        m_nextSibling = first;
        if (first != nullptr) first->m_previousSibling = this;
        parent->m_firstChild = this;
    }
}

void UINode::insertAfter(UINode* sibling) {
    // Only another child of the same parent is a place to move to.
    if (sibling == nullptr || sibling == this || sibling->m_parent != m_parent ||
        m_parent == nullptr)
        return;
    UINode* parent = m_parent;
    detach();
    m_parent = parent;
    m_previousSibling = sibling;
    m_nextSibling = sibling->m_nextSibling;
    if (m_nextSibling != nullptr) m_nextSibling->m_previousSibling = this;
    sibling->m_nextSibling = this;
}

std::int32_t UINode::traverse(UITraverser* traverser) {
    const std::int32_t r = traverser->preVisit(this);
    if (r == 2) return 2;
    if (r != 1) {
        UINode* child = m_firstChild;
        while (child != nullptr) {
            UINode* next = child->m_nextSibling;
            if (child->traverse(traverser) == 2) return 2;
            child = next;
        }
    }
    return traverser->postVisit(this);
}

std::string UINode::getPath() const {
    std::string path;
    for (const UINode* node = this; node != nullptr; node = node->m_parent)
        path.insert(0, "/" + node->m_name);
    return path;
}

}  // namespace vantor
