// The text slider and feed nodes.
//
// A text slider scrolls its first child, a text node, when the text is wider than the slide
// area: it waits, slides the text left until its end shows, waits, fades it out, puts it back
// at x 0 and fades it in, over and over. It owns the child's x position and colour alpha while
// it runs; any change of the text's width restarts the cycle with the text at x 0, opaque.
//
// A feed shows the picture "ui/sys_feed.v9t" centred on the node at its natural size, only
// when its database's warning mask enables it (bit 0x1 to load at construction, 0x2 to draw).
#pragma once

#include <cstdint>

#include "ui/image/ui_texture_ref.h"
#include "ui/node/ui_node.h"

namespace mgfx {
class IMemoryAllocator;
}  // namespace mgfx

namespace vantor {

class VNPrimSprite2D;

class UITextSlider : public UINode {
public:
    // The steps of the cycle.
    enum Step : std::int32_t {
        STEP_WAIT = 0,
        STEP_SLIDE = 1,
        STEP_END_WAIT = 2,
        STEP_FADE_OUT = 3,
        STEP_FADE_IN = 4,
    };

    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UITextSlider* create(UIDataBase* database);

    explicit UITextSlider(UIDataBase* database) : UINode(database) {}
    ~UITextSlider() override = default;

    // The node attributes, then the six settings, each only when present.
    bool readXml(UIDataBase* database, const tinyxml2::XMLElement* element) override;
    // The node part, then the six settings of a source slider.
    void copyFrom(const UINode* source) override;
    void update(float dt) override;
    std::int32_t getKind() const override { return UI_KIND_TEXT_SLIDER; }
    UITextSlider* asTextSlider() override { return this; }

    float slideAreaWidth = 0.0f;
    float waitTime = 1.0f;       // seconds
    float slidingSpeed = 40.0f;  // units per second
    float endWaitTime = 1.0f;    // seconds
    float fadeOutTime = 1.0f;    // seconds
    float fadeInTime = 1.0f;     // seconds

    std::int32_t getStep() const { return m_step; }
    float getStepTime() const { return m_stepTime; }

protected:
    // The laid-out width of the text node's text (0 without one).
    virtual float textWidth(UIText* text);

private:
    std::int32_t m_step = STEP_WAIT;
    float m_stepTime = 0.0f;
    float m_lastTextWidth = 0.0f;
};

class UIFeed : public UINode {
public:
    static constexpr const char* kTextureName = "ui/sys_feed.v9t";

    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UIFeed* create(UIDataBase* database);

    // With warning bit 0x1 of the database: creates the sprite and loads the picture.
    explicit UIFeed(UIDataBase* database);
    ~UIFeed() override;

    // With warning bit 0x2 and a sprite: tinted with the world colour, placed at the node and
    // drawn unless the world alpha is 0.
    void draw(UIRendererBase* renderer) override;
    std::int32_t getKind() const override { return UI_KIND_FEED; }
    UIFeed* asFeed() override { return this; }

    VNPrimSprite2D* getSprite() const { return m_sprite; }
    const UITextureRef& getTextureRef() const { return m_texture; }

private:
    VNPrimSprite2D* m_sprite = nullptr;
    mgfx::IMemoryAllocator* m_spriteHeap = nullptr;  // null: the C runtime
    UITextureRef m_texture;
};

}  // namespace vantor
