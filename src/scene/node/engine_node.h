// The engine's small transform node: a named local and world matrix in a tree of first-child and
// next-sibling links, and the effect attach point built on it. The tree does not own its nodes:
// deleting a node neither unlinks it nor deletes its children, and no operation frees a node.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/model/gfx_math.h"

namespace mgfx {
class IModelAttachment;
}  // namespace mgfx

namespace vantor {

class VNCharacterBase;

class VNNode {
public:
    VNNode();
    explicit VNNode(const char* name);
    virtual ~VNNode() = default;

    VNNode(const VNNode&) = delete;
    VNNode& operator=(const VNNode&) = delete;

    // Detaches child from its parent, then makes it the first child. Answers 0.
    int insertFirst(VNNode* child);
    // 5 (nothing changes) when reference is not a child of this node; else detaches child from
    // its parent, links it right after reference and answers 0.
    int insertAfter(VNNode* reference, VNNode* child);
    // Detaches child from its parent and links it after the last child. Answers 0.
    int append(VNNode* child);
    // Unlinks child and clears its parent and next-sibling links; false (nothing changes) when
    // child is not in this node's list.
    bool removeChild(VNNode* child);
    // removeChild on the parent; false for a root.
    bool detach();
    VNNode* getLastChild() const;

    VNNode* getParent() const { return parent_; }
    VNNode* getFirstChild() const { return firstChild_; }
    VNNode* getNextSibling() const { return nextSibling_; }
    // Raw link setters: no other link is kept consistent.
    void setParent(VNNode* parent) { parent_ = parent; }
    void setNextSibling(VNNode* sibling) { nextSibling_ = sibling; }
    void setFirstChild(VNNode* child) { firstChild_ = child; }

    const Matrix4& getLocalMatrix() const { return local_; }
    const Matrix4& getWorldMatrix() const { return world_; }
    void setLocalMatrix(const Matrix4& local) { local_ = local; }
    const std::string& getName() const { return name_; }
    void setName(const char* name) { name_ = name != nullptr ? name : ""; }

    // Updates the parent chain up to the root first, then world := local x parent's world (a
    // root's world is its local). Children are not updated.
    void updateWorldMatrix();

private:
    VNNode* parent_ = nullptr;
    VNNode* firstChild_ = nullptr;
    VNNode* nextSibling_ = nullptr;
    Matrix4 local_;
    Matrix4 world_;
    std::string name_;
};

// An attach point for effects: the character, its model's node interface and the model node
// an effect follows (bit 31 selects the attached second model).
class VNEffectNode : public VNNode {
public:
    VNEffectNode() = default;
    explicit VNEffectNode(const char* name) : VNNode(name) {}

    VNCharacterBase* owner = nullptr;
    mgfx::IModelAttachment* attachment = nullptr;  // null: effects played here are not attached
    std::int32_t nodeIndex = 0;
};

}  // namespace vantor
