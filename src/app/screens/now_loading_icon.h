// The game's loading indicator: a book whose page flips, two lights, and an item, a monster or a
// party member popping out of the book, drawn over a still of the last game frame.
//
// The application makes one when the boot has ended and installs it as the framework's drawer;
// the first showing has no backdrop (the application sets the indicator's without-background
// switch right after construction), and every later showing draws the still behind the layout.
// Update, draw and the shown and hidden hooks run on the now-loading thread while the game thread
// is stalled (or on one test thread); construction and destruction on the game thread.
#pragma once

#include <cstdint>

#include "app/framework/now_loading.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {
class CDX9GraphicsDevice;
class IMemoryAllocator;
}  // namespace mgfx

namespace vantor {
class UIAnimCtrl;
class UIDataBase;
class UIImage;
class UINode;
}  // namespace vantor

class Ipu;

class NowLoadingIcon : public vantor::VNNowLoading {
public:
    static constexpr const char* kLayoutPath = "Saves/ui/z64_loading/uil_z64_loading.xml";
    // The image of party index 0 out of its default costume.
    static constexpr std::int32_t kCostumeImage = 9;

    // The animation's states: the page flips, the first light, the second lights, the choice,
    // the pop, the pause before the restart.
    enum State : std::int32_t {
        STATE_PAGE = 0,
        STATE_LIGHT1 = 1,
        STATE_LIGHT2 = 2,
        STATE_CHOOSE = 3,
        STATE_POP = 4,
        STATE_RESTART = 5,
    };

    // Loads the layout, makes the picture and hides every pop candidate and light. A missing
    // layout or node leaves the parts that need it doing nothing.
    NowLoadingIcon();
    ~NowLoadingIcon() override;

    // The animation, the picture's update, the layout's animation, then a request that the
    // button help park its texts at the screen's right edge (carried out by its next update on
    // the game thread).
    void update(float dt) override;
    // The still (unless without background), then the layout.
    void draw(mgfx::CDX9GraphicsDevice* device) override;
    // Shows picture 0: the next drawn frame copies itself into the still.
    void onShown() override;
    // Clears the without-background switch and resets the animation.
    void onHidden() override;

    std::int32_t state() const { return m_state; }
    float stateTimer() const { return m_timer; }
    // The node popping out (null outside states 4 and 5).
    vantor::UINode* poppedNode() const { return m_popped; }
    vantor::UIDataBase* layout() const { return m_layout; }
    Ipu* picture() const { return m_picture; }

private:
    void findNodes();
    void animate(float dt);
    void changeState(State next);
    // Image flipping at 0.1 s from image 0, shown.
    void restartPage();
    void hideLights();
    // Puts the popped node back where it was and forgets it.
    void dropPopped();
    // The node to pop for this round, made ready to show; null when the layout has none.
    vantor::UINode* choosePopped();
    void reset();

    vantor::UIDataBase* m_layout = nullptr;
    mgfx::IMemoryAllocator* m_layoutHeap = nullptr;
    Ipu* m_picture = nullptr;
    mgfx::IMemoryAllocator* m_pictureHeap = nullptr;

    vantor::UINode* m_chara = nullptr;
    vantor::UIImage* m_charaImage = nullptr;
    vantor::UINode* m_item = nullptr;
    vantor::UINode* m_monster = nullptr;
    vantor::UIImage* m_page = nullptr;
    vantor::UINode* m_light1 = nullptr;
    vantor::UINode* m_light2Back = nullptr;
    vantor::UINode* m_light2Front = nullptr;
    vantor::UIAnimCtrl* m_lightAnim = nullptr;

    vantor::UINode* m_popped = nullptr;
    Vector4 m_poppedPosition{0, 0, 0, 0};
    std::int32_t m_state = STATE_PAGE;
    float m_timer = 0.0f;
};
