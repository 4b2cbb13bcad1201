// The animation controller node ("anim_ctrl") and its bindings. A controller keeps one clock
// (delay, speed, reverse, loop) for a list of bindings: a node binding drives one node with one
// animation of the layout's library, a model binding drives the motion of one model node. At
// start and end it sets the visibility of the bound nodes, and an exclusive one first stops the
// other playing controllers that drive the same nodes. Bindings hold plain pointers into the
// layout's tree and library; both live as long as the tree. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/node/ui_node.h"
#include "ui/render/ui_traversers.h"

namespace mgfx {
class IMemoryAllocator;
}  // namespace mgfx

namespace vantor {

struct UIAnim;
class VNCharacterBase;

// Visibility at start or end: -1 not given, 0 "keep", 1 "true" (show), 2 "false" (hide).
enum UIAnimVisibility : std::int32_t {
    UI_ANIM_VISIBILITY_UNSET = -1,
    UI_ANIM_VISIBILITY_KEEP = 0,
    UI_ANIM_VISIBILITY_SHOW = 1,
    UI_ANIM_VISIBILITY_HIDE = 2,
};
// The exact strings "true", "false", "keep"; anything else (null too) gives -1.
UIAnimVisibility uiAnimVisibilityByName(const char* text);

class UIAnimBindNode;
class UIAnimBindModel;

class UIAnimBind {
public:
    UIAnimBind() = default;
    UIAnimBind(const UIAnimBind&) = delete;
    UIAnimBind& operator=(const UIAnimBind&) = delete;
    virtual ~UIAnimBind() = default;

    virtual std::string describe() const = 0;
    // Sets the target to what it shows at controller time t.
    virtual void apply(float t, bool loop) = 0;
    // Controller seconds this binding needs.
    virtual float getLength() const = 0;
    // Clears what apply wrote into the target.
    virtual void resetTarget() = 0;
    // The bound node, or null.
    virtual UINode* getTarget() const = 0;
    virtual UIAnimBindNode* asBindNode() { return nullptr; }
    virtual UIAnimBindModel* asBindModel() { return nullptr; }

    // "delay", "speed", "reverse", "start_visible", "end_visible"; absent ones stay.
    void readCommonXml(const tinyxml2::XMLElement* element);

    float delay = 0.0f;
    float speed = 1.0f;
    bool reverse = false;
    UIAnimVisibility startVisible = UI_ANIM_VISIBILITY_UNSET;
    UIAnimVisibility endVisible = UI_ANIM_VISIBILITY_UNSET;
    // Where the binding's memory came from (defaultHeapNew).
    mgfx::IMemoryAllocator* heap = nullptr;
};

class UIAnimBindNode : public UIAnimBind {
public:
    std::string describe() const override;
    // Evaluates the animation at (t - delay) * speed (from its end when reversed) and writes
    // the target's animation offsets and colour; image targets also take the image attributes.
    // Plays the motion at (t - delay) * speed (from the play's end when reversed), starting
    // it first when the character plays another.
    void apply(float t, bool loop) override;
    // 0 without animation or with |speed| <= 0.0001; else |delay| + length / speed.
    float getLength() const override;
    void resetTarget() override;
    UINode* getTarget() const override { return target; }
    UIAnimBindNode* asBindNode() override { return this; }

    UINode* target = nullptr;
    const UIAnim* anim = nullptr;
};

class UIAnimBindModel : public UIAnimBind {
public:
    std::string describe() const override;
    void apply(float t, bool loop) override;
    // 0 without model, with a negative motion or |speed| <= 0.0001; else end / speed + delay.
    float getLength() const override;
    void resetTarget() override {}
    UINode* getTarget() const override;
    UIAnimBindModel* asBindModel() override { return this; }

    // Starts the motion on the model's character, when it has one (blend 0, frames -1 to -1,
    // looping, speed 1).
    void startMotion();
    // The end frame of the character's current play; 0 with a negative motion or without
    // model or character.
    float motionEnd() const;

    UIModel* model = nullptr;
    std::int32_t motionNo = 0;  // negative disables

private:
    // The model's character; null without model or character.
    VNCharacterBase* character() const;
};

class UIAnimCtrl : public UINode {
public:
    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UIAnimCtrl* create(UIDataBase* database);

    explicit UIAnimCtrl(UIDataBase* database) : UINode(database) {}
    ~UIAnimCtrl() override;

    // Advances the clock by dt (backwards when reversed), applies, and at the end either wraps
    // (loop) or stops and runs the end actions.
    void update(float dt) override;
    std::int32_t getKind() const override { return UI_KIND_ANIM_CTRL; }
    UIAnimCtrl* asAnimCtrl() override { return this; }
    // copyFrom, then copies of the source's node bindings (targets found by name from this
    // controller's parent) and its clock settings; model bindings are not copied.
    void applyTemplate(const UINode* source) override;
    // The node attributes, then the controller's and its "bind_node" / "bind_model" children.
    bool readXml(UIDataBase* database, const tinyxml2::XMLElement* element) override;
    std::string describe(const std::string& indent) const override;

    // Starts playing from the current time (stopping conflicting controllers first when
    // exclusive) and runs the start actions; with apply, applies the current time.
    void play(bool apply);
    // The time goes to the start: the length when reversed, else -delay.
    void rewind();
    void applyCurrentTime();
    // While playing: the time goes to the end and the clock is updated by 0.
    void skipToEnd();
    // The largest length of the bindings; 0 without bindings.
    float getLength() const;
    bool isPlaying() const { return playing; }
    // Every other playing controller of this database that drives one of this controller's
    // targets is taken to its end.
    void stopConflicting();

    // Drops every binding's pointer to a node of removed (sorted by address): the database
    // calls it for the controllers it keeps when it deletes nodes.
    void forgetNodes(const std::vector<UINode*>& removed) override;

    const std::vector<UIAnimBind*>& getBindings() const { return m_bindings; }
    // Takes ownership of a binding made with defaultHeapNew (its heap field set); null is
    // ignored.
    void addBinding(UIAnimBind* binding);

    float time = 0.0f;
    bool loop = false;
    bool playing = false;
    bool reverse = false;
    bool allowInput = false;
    float delay = 0.0f;
    float speed = 1.0f;
    std::int32_t loopCount = 0;
    UIAnimVisibility startVisible = UI_ANIM_VISIBILITY_UNSET;
    UIAnimVisibility endVisible = UI_ANIM_VISIBILITY_UNSET;
    std::int32_t viewerKeyAssign = -1;
    bool exclusivePlay = false;

private:
    void runVisibility(bool atStart);
    void destroyBindings();
    std::vector<UIAnimBind*> m_bindings;  // owned
};

// Collects, in visit order, every playing controller of the walked tree.
class TrvPlayingAnimCtrl : public UITraverser {
public:
    std::int32_t preVisit(UINode* node) override;
    std::vector<UIAnimCtrl*> found;
};

}  // namespace vantor
