// Layout command elements: library loads, then changes to a target node, in attribute order.
#include <strings.h>
#include <tinyxml2.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/memory/text.h"
#include "ui/anim/ui_anim_library.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_xml_values.h"
#include "ui/style/ui_style_library.h"
#include "ui/text/ui_text.h"

namespace vantor {
namespace {

// Atomic because commands run while a layout is read, which may be on the loading thread.
std::atomic<bool> g_uiCommandWarnings{true};

// The image entries: numbers, sizes (always set, the current value when absent) and the size
// copy settings of a copy of the parameters (always handed back).
void uiCommandApplyImage(UIImage* image, const tinyxml2::XMLElement* element) {
    // Negative numbers are ignored, so the image keeps its current number.
    std::int32_t imageNo = -1;
    if (element->QueryIntAttribute("set_image_no", &imageNo) == tinyxml2::XML_SUCCESS &&
        imageNo >= 0)
        image->setImageNo(imageNo, false);
    imageNo = -1;
    // Applied second, so it wins when an element has both number attributes.
    if (element->QueryIntAttribute("set_image_no_resizing", &imageNo) == tinyxml2::XML_SUCCESS &&
        imageNo >= 0)
        image->setImageNo(imageNo, true);

    // Read after the number changes, so a size given in the element wins over one the resizing
    // form may have set.
    float width = image->getImageParams().width;
    element->QueryFloatAttribute("set_size_w", &width);
    image->setWidth(width);
    float height = image->getImageParams().height;
    element->QueryFloatAttribute("set_size_h", &height);
    image->setHeight(height);

    // The copy must be taken after the width and height are set, or handing it back would restore
    // the old size.
    UIImageParams params = image->getImageParams();
    if (const char* value = element->Attribute("set_parent_size_copy_w"))
        params.copyParentWidth = strcasecmp(value, "false") != 0;
    if (const char* value = element->Attribute("set_parent_size_copy_h"))
        params.copyParentHeight = strcasecmp(value, "false") != 0;
    element->QueryFloatAttribute("set_size_copy_w_offset", &params.copiedWidthOffset);
    element->QueryFloatAttribute("set_size_copy_h_offset", &params.copiedHeightOffset);
    image->setImageParams(params);
}

}  // namespace

bool uiCommandWarningsEnabled() { return g_uiCommandWarnings.load(); }

// True means the element was a command, not that its target was found.
bool UIDataBase::readCommand(UINode* node, const tinyxml2::XMLElement* element) {
    if (element == nullptr || std::strcmp(element->Name(), "command") != 0) return false;
    executeCommand(node, element);
    return true;
}

void UIDataBase::executeCommand(UINode* holder, const tinyxml2::XMLElement* element) {
    if (element == nullptr) return;
    // The library loads and the warning switch need no target, so they work even with a null
    // holder.
    if (const char* path = element->Attribute("load_style")) {
        if (m_styleLibrary) m_styleLibrary->loadFile(path);
    }
    if (const char* path = element->Attribute("load_anim")) {
        if (m_animLibrary) m_animLibrary->loadFile(path);
    }
    if (const char* value = element->Attribute("enable_warning"))
        g_uiCommandWarnings = strcasecmp(value, "false") != 0;

    const char* targetPath = element->Attribute("target_node");
    if (targetPath == nullptr || holder == nullptr) return;
    // The search starts at the holder, not at the root of the layout.
    UINode* target = holder->findNode(targetPath, -1);
    if (target == nullptr) return;

    if (const char* value = element->Attribute("set_text")) {
        // The converted string is a temporary that lasts only until the call returns.
        if (UIText* text = target->asText()) text->setText(utf8ToShiftJis(value).c_str());
    }
    if (UIImage* image = target->asImage()) uiCommandApplyImage(image, element);

    // Only the exact lower-case "true" shows the node; any other value, "TRUE" included, hides it.
    if (const char* value = element->Attribute("set_visible"))
        target->setVisible(std::strcmp(value, "true") == 0);

    float ratioX = 0.0f;
    float ratioY = 0.0f;
    // Starting from the current ratio lets one axis change alone: with (0.2, 0.3),
    // set_pos_ratio_x="0.5" gives (0.5, 0.3). The combined set_pos_ratio is read later and so
    // overrides the single ones.
    target->getPosRatio(ratioX, ratioY);
    element->QueryFloatAttribute("set_pos_ratio_x", &ratioX);
    element->QueryFloatAttribute("set_pos_ratio_y", &ratioY);
    Vector4 ratio{ratioX, ratioY, 0.0f, 0.0f};
    uiReadTriple(element, "set_pos_ratio", ratio);
    target->setPosRatio(ratio.x, ratio.y);

    uiReadTriple(element, "set_pos", target->position);

    Vector4& rot = target->rotation;
    // Rotation is held in radians but written in degrees, so 90 is stored as about 1.5708. The
    // current angles are the starting values, and they are converted back only if the attribute
    // was read, which spares an untouched rotation the rounding.
    Vector4 degrees{rot.x * kUIRadiansToDegrees, rot.y * kUIRadiansToDegrees,
                    rot.z * kUIRadiansToDegrees, 0.0f};
    if (uiReadTriple(element, "set_rot", degrees)) {
        rot.x = degrees.x * kUIDegreesToRadians;
        rot.y = degrees.y * kUIDegreesToRadians;
        rot.z = degrees.z * kUIDegreesToRadians;
    }
    rot.w = 0.0f;

    uiReadTriple(element, "set_scale", target->scale);

    uiReadColor(element, "set_color", target->color);
}

}  // namespace vantor
