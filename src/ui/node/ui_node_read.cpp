// The UI node's layout reader: its own attributes, then commands and child nodes.
#include <strings.h>
#include <tinyxml2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "ui/node/dollmake_xml.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_enums.h"
#include "ui/node/ui_node.h"
#include "ui/node/ui_xml_values.h"

namespace vantor {

namespace {

// Element nesting a layout may have, "load"ed layouts included; deeper reading stops.
constexpr std::int32_t kUINodeMaxReadDepth = 64;

// Set when a read on this thread stopped at the depth limit, so that a "load" that failed for
// that reason fails the layout around it too (a missing file does not). Cleared by each
// outermost read.
thread_local bool t_uiNodeReadLimitHit = false;

// True unless the value is "false" in any case; absent leaves the bit.
void uiNodeReadFlag(const tinyxml2::XMLElement* element, const char* name, std::uint32_t bit,
                    UINode* node) {
    const char* text = element->Attribute(name);
    if (text == nullptr) return;
    node->setFlagBits(bit, strcasecmp(text, "false") != 0);
}

std::uint8_t uiColorByte(float value) {
    const float rounded = value + 0.5f;
    if (!(rounded > 0.0f)) return 0;
    if (rounded >= 255.0f) return 255;
    return static_cast<std::uint8_t>(rounded);
}

bool uiNodeIsAncestorOf(const UINode* candidate, const UINode* node) {
    for (const UINode* p = node->getParent(); p != nullptr; p = p->getParent()) {
        if (p == candidate) return true;
    }
    return false;
}

UINode* uiNodeFindFromRoot(UIDataBase* database, const char* path) {
    UINode* root = database->getRoot();
    return root != nullptr ? root->findNode(path, -1) : nullptr;
}

}  // namespace

bool uiReadTriple(const tinyxml2::XMLElement* element, const char* name, Vector4& v) {
    if (element->Attribute(name) == nullptr) return false;
    v = readXmlVector3(element, name, v);
    v.w = 0.0f;
    return true;
}

bool uiReadBool(const tinyxml2::XMLElement* element, const char* name, bool& value) {
    const char* text = element->Attribute(name);
    if (text == nullptr) return false;
    value = strcasecmp(text, "false") != 0;
    return true;
}

bool uiReadFloat(const tinyxml2::XMLElement* element, const char* name, float& value) {
    const char* text = element->Attribute(name);
    if (text == nullptr) return false;
    value = std::strtof(text, nullptr);
    return true;
}

bool uiReadInt(const tinyxml2::XMLElement* element, const char* name, std::int32_t& value) {
    const char* text = element->Attribute(name);
    if (text == nullptr) return false;
    const long long n = std::strtoll(text, nullptr, 10);
    value = static_cast<std::int32_t>(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
    return true;
}

std::uint8_t uiWrappedColorByte(float value) {
    const double rounded = std::trunc(static_cast<double>(value) + 0.5);
    if (!(rounded > -9.2e18 && rounded < 9.2e18)) return 0;
    return static_cast<std::uint8_t>(
        static_cast<std::uint64_t>(static_cast<std::int64_t>(rounded)));
}

void uiReadStyleColor(const tinyxml2::XMLElement* element, const char* name, UIStyleColor& color) {
    if (element->Attribute(name) == nullptr) return;
    const Vector4 current{static_cast<float>(color.r), static_cast<float>(color.g),
                          static_cast<float>(color.b), static_cast<float>(color.a)};
    const Vector4 c = readXmlVector4(element, name, current);
    color = UIStyleColor{uiWrappedColorByte(c.x), uiWrappedColorByte(c.y), uiWrappedColorByte(c.z),
                         uiWrappedColorByte(c.w)};
}

void uiReadColor(const tinyxml2::XMLElement* element, const char* name, UIColor& color) {
    if (element->Attribute(name) == nullptr) return;
    const Vector4 current{static_cast<float>(color.r), static_cast<float>(color.g),
                          static_cast<float>(color.b), static_cast<float>(color.a)};
    const Vector4 c = readXmlVector4(element, name, current);
    color.r = uiColorByte(c.x);
    color.g = uiColorByte(c.y);
    color.b = uiColorByte(c.z);
    color.a = uiColorByte(c.w);
}

bool UINode::readXml(UIDataBase* database, const tinyxml2::XMLElement* element) {
    if (element == nullptr) return false;
    if (database == nullptr) database = m_database;
    if (database == nullptr) return false;
    std::int32_t& depth = database->m_readDepth;
    if (depth <= 0) t_uiNodeReadLimitHit = false;
    if (depth >= kUINodeMaxReadDepth) {
        t_uiNodeReadLimitHit = true;
        return false;
    }
    ++depth;
    const bool ok = readNodeAttributes(database, element) && readChildElements(database, element);
    --depth;
    return ok;
}

bool UINode::readNodeAttributes(UIDataBase* database, const tinyxml2::XMLElement* element) {
    // Copies in order, then the parent's child template, so the template wins.
    for (const char* attribute : {"copy", "copy2", "copy3"}) {
        const char* path = element->Attribute(attribute);
        if (path == nullptr) continue;
        UINode* source = uiNodeFindFromRoot(database, path);
        if (source != nullptr && source->getKind() == getKind()) {
            copyFrom(source);
            m_flags |= UI_FLAG_COPIED;
        }
    }
    if (m_parent != nullptr && m_parent->m_childTemplate != nullptr &&
        m_parent->m_childTemplate->getKind() == getKind()) {
        copyFrom(m_parent->m_childTemplate);
        m_flags |= UI_FLAG_COPIED;
    }

    if (const char* name = element->Attribute("name")) setName(name);

    uiReadTriple(element, "pos", position);
    Vector4 degrees{rotation.x * kUIRadiansToDegrees, rotation.y * kUIRadiansToDegrees,
                    rotation.z * kUIRadiansToDegrees, 0.0f};
    if (uiReadTriple(element, "rot", degrees)) {
        rotation = Vector4{degrees.x * kUIDegreesToRadians, degrees.y * kUIDegreesToRadians,
                           degrees.z * kUIDegreesToRadians, 0.0f};
    }
    uiReadTriple(element, "scale", scale);

    uiReadColor(element, "color", color);

    uiNodeReadFlag(element, "visible", UI_FLAG_VISIBLE, this);
    uiNodeReadFlag(element, "viewer_visible", UI_FLAG_VIEWER_VISIBLE, this);
    uiNodeReadFlag(element, "parent_rot_cancel", UI_FLAG_PARENT_ROT_CANCEL, this);
    uiNodeReadFlag(element, "pivot_enable", UI_FLAG_PIVOT_ENABLE, this);
    uiNodeReadFlag(element, "alpha_masked_properly", UI_FLAG_ALPHA_MASKED_PROPERLY, this);

    if (const char* text = element->Attribute("cull")) cullMode = uiCullModeByName(text);

    element->QueryFloatAttribute("pos_ratio_x", &m_posRatio[0]);
    element->QueryFloatAttribute("pos_ratio_y", &m_posRatio[1]);
    Vector4 ratio{m_posRatio[0], m_posRatio[1], 0.0f, 0.0f};
    if (uiReadTriple(element, "pos_ratio", ratio)) {
        m_posRatio[0] = ratio.x;
        m_posRatio[1] = ratio.y;
    }

    uiReadTriple(element, "pivot_pos", pivotPos);

    if (const char* text = element->Attribute("alpha_mask")) alphaMaskMode = uiMaskModeByName(text);
    if (const char* text = element->Attribute("stencil_mask"))
        stencilMaskMode = uiMaskModeByName(text);

    if (const char* path = element->Attribute("child_copy"))
        m_childTemplate = uiNodeFindFromRoot(database, path);

    // A layout that cannot be read into the node leaves it as it is, unless reading stopped at
    // the depth limit.
    if (const char* path = element->Attribute("load")) {
        if (!database->loadInto(path, this) && t_uiNodeReadLimitHit) return false;
    }

    if (const char* path = element->Attribute("clone_child_tree")) {
        UINode* source = uiNodeFindFromRoot(database, path);
        if (source == nullptr || uiNodeIsAncestorOf(source, this))
            m_flags |= UI_FLAG_CLONE_CHILD_TREE_FAILED;
        else if (source != this)
            database->cloneChildren(source, this);
    }
    if (const char* path = element->Attribute("clone_tree")) {
        UINode* source = uiNodeFindFromRoot(database, path);
        if (source == nullptr || uiNodeIsAncestorOf(source, this))
            m_flags |= UI_FLAG_CLONE_TREE_FAILED;
        else if (source != this)
            database->cloneTree(source, this);
    }
    return true;
}

bool UINode::readChildElements(UIDataBase* database, const tinyxml2::XMLElement* element) {
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (database->readCommand(this, child)) continue;
        UINode* node = createUINodeByKindName(database, child->Name());
        if (node == nullptr) continue;
        node->attachTo(this, true);
        if (!node->readXml(database, child)) return false;
    }
    return true;
}

}  // namespace vantor
