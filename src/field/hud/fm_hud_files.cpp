// The field HUD's style and texture checks.
#include "field/hud/fm_hud_files.h"

#include <string>

#include "system/files/file_faults.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/style/ui_style.h"
#include "ui/style/ui_style_library.h"

// Reads the HUD style into a layout's own style library, and walks a node tree for images left
// without their texture; a failure in either goes to vantor::reportUnreadableFile and does not
// stop the caller.
bool checkFieldHudStyle(vantor::UIDataBase* layout) {
    vantor::UIStyleLibrary* library = layout != nullptr ? layout->styleLibrary() : nullptr;
    if (library == nullptr) return false;
    if (library->loadFile(kFieldHudStylePath)) return true;
    vantor::reportUnreadableFile("field HUD style",
                                 (std::string("ROOT:") + kFieldHudStylePath).c_str());
    return false;
}

void reportBlankHudImages(vantor::UINode* node, const char* what) {
    if (node == nullptr) return;
    if (vantor::UIImage* image = node->asImage()) {
        const vantor::UIStyleImageInterface* style = image->getStyle();
        if (style != nullptr && !image->getTextureRef().isReady()) {
            const std::string& name = style->getTextureName(image->getImageNo());
            // An empty name means the style has no texture for this image number, so there is no
            // file to name.
            if (!name.empty())
                vantor::reportUnreadableFile(what, ("RES:" + name).c_str());
        }
    }
    // Reached for an image too, so images nested under it are checked as well.
    for (vantor::UINode* child = node->getFirstChild(); child != nullptr;
         child = child->getNextSibling())
        reportBlankHudImages(child, what);
}
