// Engine transform nodes.
#include "scene/node/engine_node.h"

namespace vantor {

namespace {

// A new node starts with both matrices as identity, so until its local matrix is set it takes over
// its parent's world matrix on update.
constexpr Matrix4 kEngineNodeIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

}  // namespace

VNNode::VNNode() : local_(kEngineNodeIdentity), world_(kEngineNodeIdentity) {}

VNNode::VNNode(const char* name)
    : local_(kEngineNodeIdentity),
      world_(kEngineNodeIdentity),
      name_(name != nullptr ? name : "") {}

int VNNode::insertFirst(VNNode* child) {
    // Detached before firstChild_ is read: if child already is the first child, it would otherwise
    // become its own next sibling.
    child->detach();
    child->parent_ = this;
    child->nextSibling_ = firstChild_;
    firstChild_ = child;
    return 0;
}

int VNNode::insertAfter(VNNode* reference, VNNode* child) {
    if (reference == nullptr || reference->parent_ != this) return 5;
    // Must come before the detach. Detaching reference itself would clear its links, and linking
    // it after itself would make a loop.
    if (reference == child) return 0;  // already in place
    child->detach();
    child->parent_ = this;
    child->nextSibling_ = reference->nextSibling_;
    reference->nextSibling_ = child;
    return 0;
}

int VNNode::append(VNNode* child) {
    child->detach();
    child->parent_ = this;
    child->nextSibling_ = nullptr;
    // Looked up after the detach, so a child that was last here does not find itself.
    if (VNNode* last = getLastChild()) {
        last->nextSibling_ = child;
    } else {
        firstChild_ = child;
    }
    return 0;
}

bool VNNode::removeChild(VNNode* child) {
    // Walks the links rather than the nodes, so removing the first child needs no special case. A
    // null child runs to the end and gives false.
    VNNode** link = &firstChild_;
    while (*link != nullptr && *link != child) link = &(*link)->nextSibling_;
    if (*link == nullptr || child == nullptr) return false;
    *link = child->nextSibling_;
    child->parent_ = nullptr;
    child->nextSibling_ = nullptr;
    return true;
}

bool VNNode::detach() { return parent_ != nullptr && parent_->removeChild(this); }

VNNode* VNNode::getLastChild() const {
    VNNode* node = firstChild_;
    while (node != nullptr && node->nextSibling_ != nullptr) node = node->nextSibling_;
    return node;
}

void VNNode::updateWorldMatrix() {
    if (parent_ == nullptr) {
        world_ = local_;
        return;
    }
    parent_->updateWorldMatrix();
    mgfx::multiplyMatrix(world_.m, local_.m, parent_->world_.m);
}

}  // namespace vantor
