// The whole-tree walks: animation, input, primitive rebuilding, drawing, cloning, deletion
// marks and the flag walks of menus and screens.
#include "ui/render/ui_traversers.h"

#include "ui/anim/ui_anim_ctrl.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_enums.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"

namespace vantor {

namespace {

bool trvIsDrawnOwn(const UINode* node, const UIDataBase* database) {
    return node->isDrawn() && node->getDatabase() == database;
}

}  // namespace

std::int32_t TrvAnimate::preVisit(UINode* node) {
    if (!trvIsDrawnOwn(node, database) || !node->isAnimEnabled()) return 1;
    node->update(dt);
    return 0;
}

std::int32_t TrvHandleInputs::preVisit(UINode* node) {
    if (!trvIsDrawnOwn(node, database) || !node->isInputEnabled()) return 1;
    node->handleInput(dt, dt);
    return 0;
}

std::int32_t UIUpdateDirtyPrimTraverser::preVisit(UINode* node) {
    if (!trvIsDrawnOwn(node, database)) return 1;
    node->updatePrimitive();
    return 0;
}

std::int32_t UIRendererTraverser::preVisit(UINode* node) {
    if (!trvIsDrawnOwn(node, database)) return 1;
    renderer->visit(node);
    return 0;
}

std::int32_t UIRendererTraverser::postVisit(UINode* node) {
    renderer->postVisit(node);
    return 0;
}

std::int32_t TrvCloneTree::preVisit(UINode* node) {
    UINode* copy = createUINodeByKind(database, node->getKind());
    if (!copy) {
        // Nothing to hang the children on: leave this subtree out and keep walking.
        skipped = node;
        return 1;
    }
    copy->copyFrom(node);
    if (current) {
        copy->attachTo(current, true);
    } else {
        cloneRoot = copy;
        if (newParent) copy->attachTo(newParent, true);
    }
    current = copy;
    return 0;
}

std::int32_t TrvCloneTree::postVisit(UINode* node) {
    if (node == skipped) {
        skipped = nullptr;
        return 0;
    }
    if (!current) return 0;
    // Kinds finish with their subtree in place.
    current->applyTemplate(node);
    current = current->getParent();
    return 0;
}

std::int32_t TrvMarkDeleteFlag::postVisit(UINode* node) {
    if (node->getDatabase() == database) node->setFlagBits(UI_FLAG_DELETE, true);
    return 0;
}

std::int32_t UIFlagSetTraverser::preVisit(UINode* node) {
    if (node != except) node->setFlagBits(mask, on);
    return 0;
}

std::int32_t UIClearFlagTraverser::preVisit(UINode* node) {
    if ((node->getFlags() & mask) != 0) node->setFlagBits(mask, false);
    return 0;
}

// The image actions of the next four walks come with that kind; until then they visit every
// node and change nothing for images.
std::int32_t UIFreeRenderMemTraverser::preVisit(UINode* node) {
    if (UIText* text = node->asText()) {
        JText* jtext = text->getJText();
        if (jtext != nullptr && jtext->primitive() != nullptr) jtext->releasePrimitive();
    } else if (UIImage* image = node->asImage()) {
        image->freePrimitives();
    }
    return 0;
}

std::int32_t UIReleaseDirtyImageTraverser::preVisit(UINode* node) {
    UIImage* image = node->asImage();
    if (image != nullptr && (image->getFlags() & UI_FLAG_TEXTURE_LOADED) != 0)
        image->releaseTexture();
    return 0;
}

std::int32_t UIRestoreLostImageTraverser::preVisit(UINode* node) {
    UIImage* image = node->asImage();
    if (image != nullptr && (image->getFlags() & UI_FLAG_TEXTURE_RELEASED) != 0)
        image->loadTexture();
    return 0;
}

std::int32_t UIPlayTraverser::preVisit(UINode* node) {
    UIAnimCtrl* ctrl = node->asAnimCtrl();
    if (ctrl != nullptr && ctrl->name() == name) ctrl->play(true);
    return 0;
}

}  // namespace vantor
