// The text node: one JText shown at the node's world transform and colour.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/node/ui_node.h"
#include "ui/text/jtext.h"

namespace vantor {

// Blend words of the device that the "alpha_blend" names give.
inline constexpr std::uint32_t kUITextBlendNon = 0x00001100u;
inline constexpr std::uint32_t kUITextBlendAdd = 0x00114400u;
inline constexpr std::uint32_t kUITextBlendSub = 0x00114422u;
inline constexpr std::uint32_t kUITextBlendNormal = 0x00554400u;

class UIText : public UINode {
public:
    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UIText* create(UIDataBase* database);

    explicit UIText(UIDataBase* database);
    ~UIText() override;

    void copyFrom(const UINode* source) override;
    void update(float dt) override;
    void draw(UIRendererBase* renderer) override;
    void updatePrimitive() override;
    std::int32_t getKind() const override { return UI_KIND_TEXT; }
    UIText* asText() override { return this; }
    bool readXml(UIDataBase* database, const tinyxml2::XMLElement* element) override;
    std::int32_t getAlphaBlend() const override;

    // Code page 932 text.
    void setText(const char* text);
    void setNumber(std::int32_t value);
    void setTextColor(std::uint32_t color);
    void setMenuItemColorCancel(bool on) { m_menuItemColorCancel = on; }
    bool menuItemColorCancel() const { return m_menuItemColorCancel; }

    JText* getJText() { return m_text.get(); }
    const JText* getJText() const { return m_text.get(); }

private:
    void readTextAttributes(const tinyxml2::XMLElement* element);

    std::unique_ptr<JText> m_text;
    bool m_menuItemColorCancel = false;
};

}  // namespace vantor
