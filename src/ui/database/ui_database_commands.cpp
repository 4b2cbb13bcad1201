// Layout command elements: library loads, then changes to a target node, in attribute order.
#include <strings.h>
#include <tinyxml2.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/memory/text.h"
#include "ui/anim/ui_anim_library.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_xml_values.h"
#include "ui/style/ui_style_library.h"
#include "ui/text/ui_text.h"

namespace vantor {
namespace {

std::atomic<bool> g_uiCommandWarnings{true};

// "x,y,z" over the given defaults; false when the attribute is absent.
bool uiCmdReadTriple(const tinyxml2::XMLElement* element, const char* name, float& x, float& y,
                     float& z) {
    return uiParseTriple(element->Attribute(name), x, y, z);
}

}  // namespace

bool uiCommandWarningsEnabled() { return g_uiCommandWarnings.load(); }

bool UIDataBase::readCommand(UINode* node, const tinyxml2::XMLElement* element) {
    if (element == nullptr || std::strcmp(element->Name(), "command") != 0) return false;
    executeCommand(node, element);
    return true;
}

void UIDataBase::executeCommand(UINode* holder, const tinyxml2::XMLElement* element) {
    if (element == nullptr) return;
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
    UINode* target = holder->findNode(targetPath, -1);
    if (target == nullptr) return;

    // The image changes come with that kind.
    if (const char* value = element->Attribute("set_text")) {
        if (UIText* text = target->asText()) text->setText(utf8ToShiftJis(value).c_str());
    }

    if (const char* value = element->Attribute("set_visible"))
        target->setVisible(std::strcmp(value, "true") == 0);

    float ratioX = 0.0f;
    float ratioY = 0.0f;
    target->getPosRatio(ratioX, ratioY);
    element->QueryFloatAttribute("set_pos_ratio_x", &ratioX);
    element->QueryFloatAttribute("set_pos_ratio_y", &ratioY);
    float ratioZ = 0.0f;
    uiCmdReadTriple(element, "set_pos_ratio", ratioX, ratioY, ratioZ);
    target->setPosRatio(ratioX, ratioY);

    Vector4& pos = target->position;
    if (uiCmdReadTriple(element, "set_pos", pos.x, pos.y, pos.z)) pos.w = 0.0f;

    Vector4& rot = target->rotation;
    float degrees[3] = {rot.x * kUIRadiansToDegrees, rot.y * kUIRadiansToDegrees,
                        rot.z * kUIRadiansToDegrees};
    if (uiCmdReadTriple(element, "set_rot", degrees[0], degrees[1], degrees[2])) {
        rot.x = degrees[0] * kUIDegreesToRadians;
        rot.y = degrees[1] * kUIDegreesToRadians;
        rot.z = degrees[2] * kUIDegreesToRadians;
    }
    rot.w = 0.0f;

    Vector4& scale = target->scale;
    if (uiCmdReadTriple(element, "set_scale", scale.x, scale.y, scale.z)) scale.w = 0.0f;

    uiParseColor(element->Attribute("set_color"), target->color);
}

}  // namespace vantor
