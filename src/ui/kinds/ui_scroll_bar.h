// The scroll bar node: a vertical track ("_base") with a knob ("_slider") that shows which
// part of a list is displayed and where the selection is. Its look comes from a template
// layout named by its scroll-bar style. The part pointers are non-owning (the parts are
// ordinary children). Passive: nothing changes between setSettings, readXml and
// applyTemplate. Game thread only.
#pragma once

#include <cstdint>

#include "ui/node/ui_node.h"

namespace vantor {

class UIStyleScrollBar;

// What the bar shows; copied whole.
struct UIScrollBarSettings {
    float height = 100.0f;                    // "size_h"
    std::int32_t displayedLines = 1;          // "disp_lines"
    std::int32_t totalLines = 1;              // "total_lines"
    std::int32_t selectedLine = 0;            // "select_lines"
    std::int32_t pageHead = 0;                // "select_page_head": first displayed line
    const UIStyleScrollBar* style = nullptr;  // "style"; not owned
};

// Scratch metrics of a stretch knob.
struct UIScrollKnob {
    std::int32_t size = 0;
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::int32_t totalLines = 0;
    std::int32_t displayedLines = 0;
    std::int32_t pageHead = 0;
    std::int32_t length = 0;
    std::int32_t position = 0;
    std::int32_t minimum = 0;
};

class UIScrollBar : public UINode {
public:
    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UIScrollBar* create(UIDataBase* database);

    explicit UIScrollBar(UIDataBase* database) : UINode(database) {}
    ~UIScrollBar() override = default;

    // Node settings, then the source bar's settings.
    void copyFrom(const UINode* source) override;
    std::int32_t getKind() const override { return UI_KIND_SCROLL_BAR; }
    UIScrollBar* asScrollBar() override { return this; }
    // The node's template, then bindParts and updateKnob.
    void applyTemplate(const UINode* source) override;
    bool readXml(UIDataBase* database, const tinyxml2::XMLElement* element) override;

    // Replaces every field (the style too) and updates the knob.
    void setSettings(const UIScrollBarSettings& settings);
    const UIScrollBarSettings& getSettings() const { return m_settings; }

    // Loads the layout file into the bar, marks every node below it as a template part
    // (flag 0x20000) and binds the parts. False when the file could not be loaded.
    bool loadTemplate(const char* file);
    // Finds "__uiscrollbar_top", "_base" and "_slider" below the bar and takes the knob's
    // extra length (knob height minus track height).
    void bindParts();
    // Sizes the track and places and sizes the knob from the settings. Does nothing without
    // a style, a track or a knob.
    void updateKnob();

    UINode* getTopNode() const { return m_top; }
    UIImage* getBaseImage() const { return m_base; }
    UIImage* getKnobImage() const { return m_knob; }
    float getKnobExtraLength() const { return m_knobExtraLength; }
    // The metrics of the last stretch-knob update (page head as clamped, length, position).
    const UIScrollKnob& getLastKnob() const { return m_lastKnob; }

    void forgetNodes(const std::vector<UINode*>& removed) override;

private:
    UIScrollBarSettings m_settings;
    UINode* m_top = nullptr;
    UIImage* m_base = nullptr;
    UIImage* m_knob = nullptr;
    float m_knobExtraLength = 0.0f;
    UIScrollKnob m_lastKnob;
};

}  // namespace vantor
