// The animation controller: reading, the clock, visibility actions, exclusive play, templates;
// and the node and model bindings.
#include "ui/anim/ui_anim_ctrl.h"

#include <strings.h>
#include <tinyxml2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/memory/memory_allocator.h"
#include "scene/chara/chara_base.h"
#include "ui/anim/ui_anim_library.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/model/ui_chara_services.h"
#include "ui/model/ui_model.h"
#include "ui/node/ui_xml_values.h"

namespace vantor {

namespace {

// Below this speed magnitude a binding has no length.
constexpr float kAnimCtrlMinSpeed = 0.0001f;

// A missing attribute leaves value as it was, but one with unknown text overwrites it with
// UI_ANIM_VISIBILITY_UNSET. The match is exact, so "False" counts as not given.
void animCtrlReadVisibility(const tinyxml2::XMLElement* element, const char* name,
                            UIAnimVisibility& value) {
    if (const char* text = element->Attribute(name)) value = uiAnimVisibilityByName(text);
}

// A missing path attribute arrives here as null and gives a null node, so a binding without a
// "node" or "model" attribute is still made, with nothing to drive.
UINode* animCtrlFindFrom(UINode* from, const char* path) {
    if (from == nullptr || path == nullptr) return nullptr;
    return from->findNode(path, -1);
}

// A binding of type T from the default heap, its heap remembered; null when out of memory.
template <class T>
T* animCtrlNewBinding() {
    mgfx::IMemoryAllocator* heap = nullptr;
    T* binding = defaultHeapNew<T>(heap);
    if (binding != nullptr) binding->heap = heap;
    return binding;
}

// Takes one 8-bit channel out of a packed word: with 0x80FF4020, shift 8 gives 0x40 and shift 24
// gives 0x80.
std::uint8_t animCtrlByte(std::uint32_t word, int shift) {
    return static_cast<std::uint8_t>((word >> shift) & 0xFFu);
}

}  // namespace

UIAnimVisibility uiAnimVisibilityByName(const char* text) {
    if (text == nullptr) return UI_ANIM_VISIBILITY_UNSET;
    if (std::strcmp(text, "true") == 0) return UI_ANIM_VISIBILITY_SHOW;
    if (std::strcmp(text, "false") == 0) return UI_ANIM_VISIBILITY_HIDE;
    if (std::strcmp(text, "keep") == 0) return UI_ANIM_VISIBILITY_KEEP;
    return UI_ANIM_VISIBILITY_UNSET;
}

// ---- Bindings -------------------------------------------------------------------------------

void UIAnimBind::readCommonXml(const tinyxml2::XMLElement* element) {
    uiReadFloat(element, "delay", delay);
    uiReadFloat(element, "speed", speed);
    uiReadBool(element, "reverse", reverse);
    animCtrlReadVisibility(element, "start_visible", startVisible);
    animCtrlReadVisibility(element, "end_visible", endVisible);
}

std::string UIAnimBindNode::describe() const {
    std::string text = "bind_node ";
    text += target != nullptr ? target->getPath() : std::string("(none)");
    text += " ";
    text += anim != nullptr ? anim->name : std::string("(none)");
    return text;
}

// Maps controller time to animation time. With delay 0.5, speed 2, reverse and an animation of
// length 1, t = 0.75 gives s = 1 - 0.25 * 2 = 0.5. During the delay s lies before 0, or past the
// length when reversed.
void UIAnimBindNode::apply(float t, bool /*loop*/) {
    if (target == nullptr || anim == nullptr) return;
    float s = (t - delay) * speed;
    if (reverse) s = anim->length - s;
    UIAnimValues values;
    anim->evaluate(s, values);
    // The mask tells which attributes the animation has a value for. The others must stay
    // untouched, because another binding or the layout may have set them.
    const std::uint32_t mask = values.mask;
    if ((mask & UI_ANIM_POS) != 0) target->positionOffset = values.position;
    if ((mask & UI_ANIM_ROT) != 0) target->rotationOffset = values.rotation;
    if ((mask & UI_ANIM_SCALE) != 0) target->scaleFactor = values.scale;
    if ((mask & UI_ANIM_COLOR) != 0) {
        // The packed colour holds red in its lowest byte and alpha in its highest. It goes to
        // animColor; the node's own color is not written.
        target->animColor.r = animCtrlByte(values.color, 0);
        target->animColor.g = animCtrlByte(values.color, 8);
        target->animColor.b = animCtrlByte(values.color, 16);
        target->animColor.a = animCtrlByte(values.color, 24);
    }
    // The remaining attributes exist on images alone, so a plain node bound to an animation with
    // image curves simply ignores them.
    UIImage* image = target->asImage();
    if (image == nullptr) return;
    if ((mask & UI_ANIM_IMAGE_NO) != 0) image->setImageNo(values.imageNo, true);
    if ((mask & UI_ANIM_OFFSET_UVWH) != 0) {
        const Vector4& o = values.offsetUvwh;
        image->setOffsetUvwh(UIStyleRect{o.x, o.y, o.z, o.w});
    }
    if ((mask & UI_ANIM_WIDTH) != 0) image->setWidth(values.width);
    if ((mask & UI_ANIM_HEIGHT) != 0) image->setHeight(values.height);
    if ((mask & UI_ANIM_SCALE_WIDTH) != 0) image->setScaleW(values.scaleWidth);
    if ((mask & UI_ANIM_SCALE_HEIGHT) != 0) image->setScaleH(values.scaleHeight);
    if ((mask & UI_ANIM_SCALE_TEX_WIDTH) != 0) image->setScaleTexW(values.scaleTexWidth);
    if ((mask & UI_ANIM_SCALE_TEX_HEIGHT) != 0) image->setScaleTexH(values.scaleTexHeight);
    if ((mask & UI_ANIM_SCALE_TEX_WIDTH_REV) != 0) image->setScaleTexWRev(values.scaleTexWidthRev);
    if ((mask & UI_ANIM_SCALE_TEX_HEIGHT_REV) != 0)
        image->setScaleTexHRev(values.scaleTexHeightRev);
}

// The delay counts by its magnitude: length 1, speed 2 and delay -0.25 give 0.25 + 0.5 = 0.75. The
// speed keeps its sign, so speed -2 without delay gives -0.5. The speed check also keeps the
// division away from zero.
float UIAnimBindNode::getLength() const {
    if (anim == nullptr || std::fabs(speed) <= kAnimCtrlMinSpeed) return 0.0f;
    return std::fabs(delay) + anim->length / speed;
}

// Puts the transform back to neutral: zero offsets and a scale factor of 1, whose w is 0. Colour
// and image attributes are not touched here.
void UIAnimBindNode::resetTarget() {
    if (target == nullptr) return;
    target->positionOffset = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    target->rotationOffset = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    target->scaleFactor = Vector4{1.0f, 1.0f, 1.0f, 0.0f};
}

std::string UIAnimBindModel::describe() const {
    std::string text = "bind_model ";
    text += model != nullptr ? model->getPath() : std::string("(none)");
    text += " motion " + std::to_string(motionNo);
    return text;
}

UINode* UIAnimBindModel::getTarget() const { return model; }

// The character is asked for at each use and not kept, so a model that gains, loses or changes its
// character needs no update of the binding.
VNCharacterBase* UIAnimBindModel::character() const {
    return model != nullptr ? model->getCharacter() : nullptr;
}

void UIAnimBindModel::startMotion() {
    VNCharacterBase* chara = character();
    if (chara == nullptr) return;
    uiCharaServices().playCharaMotionRaw(chara, motionNo, 0.0f, -1.0f, -1.0f, true, 1.0f);
}

float UIAnimBindModel::motionEnd() const {
    if (motionNo < 0) return 0.0f;
    const VNCharacterBase* chara = character();
    if (chara == nullptr) return 0.0f;
    float start = 0.0f;
    float end = 0.0f;
    chara->motionController.getFrameRange(start, end);
    return end;
}

// Drives the motion by writing its frame directly, so speed here means frames per unit of
// controller time. With delay 0.5 and speed 30, t = 1.5 gives frame 30.
void UIAnimBindModel::apply(float t, bool /*loop*/) {
    VNCharacterBase* chara = character();
    if (chara == nullptr) return;
    const float position = reverse ? motionEnd() - t * speed - delay * speed : (t - delay) * speed;
    if (motionNo < 0) return;
    // The frame written below belongs to motionNo, so the character has to be switched to that
    // motion first if it is playing another.
    if (chara->getCurrentMotionIndex() != motionNo) startMotion();
    chara->motionController.current().frame = position;
}

// The speed check comes before the division. An end frame of 60 with speed 30 and delay 0.5 gives
// 2.5, the time at which a forward apply reaches frame 60. Unlike in the node binding, the delay
// keeps its sign.
float UIAnimBindModel::getLength() const {
    if (model == nullptr || motionNo < 0 || std::fabs(speed) <= kAnimCtrlMinSpeed) return 0.0f;
    return motionEnd() / speed + delay;
}

// ---- Controller -----------------------------------------------------------------------------

UIAnimCtrl* UIAnimCtrl::create(UIDataBase* database) { return createNode<UIAnimCtrl>(database); }

UIAnimCtrl::~UIAnimCtrl() { destroyBindings(); }

// Each binding goes back to the heap stored in it, so that field must be right for every binding
// in the list. The bound nodes and animations are not owned and are left alone.
void UIAnimCtrl::destroyBindings() {
    for (UIAnimBind* binding : m_bindings) defaultHeapDestroy(binding, binding->heap);
    m_bindings.clear();
}

void UIAnimCtrl::addBinding(UIAnimBind* binding) {
    if (binding != nullptr) m_bindings.push_back(binding);
}

// Targets are looked up once, from the parent, while reading. The controller must therefore
// already be linked, the bound nodes must already exist, and the library must already hold the
// animations. A binding whose lookup fails stays in the list without its target or animation.
bool UIAnimCtrl::readXml(UIDataBase* database, const tinyxml2::XMLElement* element) {
    const bool ok = UINode::readXml(database, element);
    if (element == nullptr) return ok;
    if (database == nullptr) database = getDatabase();

    if (const char* text = element->Attribute("name")) setName(text);
    uiReadBool(element, "loop", loop);
    // This sets just the flag. The start actions have to wait until the bindings below exist,
    // which is why play is called at the end.
    uiReadBool(element, "play", playing);
    uiReadBool(element, "reverse", reverse);
    uiReadFloat(element, "delay", delay);
    uiReadFloat(element, "speed", speed);
    uiReadBool(element, "allow_input", allowInput);
    animCtrlReadVisibility(element, "start_visible", startVisible);
    animCtrlReadVisibility(element, "end_visible", endVisible);
    uiReadInt(element, "viewer_key_assign", viewerKeyAssign);
    uiReadBool(element, "exclusive_play", exclusivePlay);

    UIAnimLibrary* library = database != nullptr ? database->animLibrary() : nullptr;
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (std::strcmp(child->Name(), "bind_node") == 0) {
            UIAnimBindNode* binding = animCtrlNewBinding<UIAnimBindNode>();
            if (binding == nullptr) continue;
            binding->readCommonXml(child);
            binding->target = animCtrlFindFrom(getParent(), child->Attribute("node"));
            const char* name = child->Attribute("anim");
            if (name != nullptr && library != nullptr) binding->anim = library->find(name);
            // The binding is kept even if its node was not found. With an animation it still
            // counts in getLength, so it can still set how long the controller runs.
            m_bindings.push_back(binding);
        } else if (std::strcmp(child->Name(), "bind_model") == 0) {
            UIAnimBindModel* binding = animCtrlNewBinding<UIAnimBindModel>();
            if (binding == nullptr) continue;
            binding->readCommonXml(child);
            UINode* node = animCtrlFindFrom(getParent(), child->Attribute("model"));
            binding->model = node != nullptr ? node->asModel() : nullptr;
            uiReadInt(child, "motion_no", binding->motionNo);
            // Does nothing while the model has no character; apply starts the motion later if the
            // character is then playing a different one.
            binding->startMotion();
            m_bindings.push_back(binding);
        }
    }

    // Must follow the bindings: a reversed controller starts at its length, which comes from them.
    // play does not move the clock, so the start time has to be set before it.
    rewind();
    if (playing) play(false);
    return ok;
}

// The time is kept, so a run that was cut short goes on from where it stood; call rewind first to
// start over. After a run has ended, update has already put the clock back at the start.
void UIAnimCtrl::play(bool apply) {
    // Comes before the start actions, so that a stopped controller's end visibility is overridden
    // by this one's start visibility on a shared node.
    if (exclusivePlay) stopConflicting();
    loopCount = 0;
    playing = true;
    runVisibility(true);
    if (apply) applyCurrentTime();
}

void UIAnimCtrl::rewind() { time = reverse ? getLength() : -delay; }

void UIAnimCtrl::applyCurrentTime() {
    for (UIAnimBind* binding : m_bindings) binding->apply(time, loop);
}

// An update by 0 at the end time runs the normal finish: end values, loop count, and then the wrap
// or the stop with its end actions. A looping controller therefore keeps playing from its start.
void UIAnimCtrl::skipToEnd() {
    if (!playing) return;
    time = reverse ? -delay : getLength();
    update(0.0f);
}

// The first binding's length is taken as it is, so the result can be negative when all the lengths
// are. Starting from 0 and keeping the larger would hide that. The controller's own delay is not
// part of the length.
float UIAnimCtrl::getLength() const {
    float length = 0.0f;
    bool any = false;
    for (const UIAnimBind* binding : m_bindings) {
        const float l = binding->getLength();
        if (!any || l > length) length = l;
        any = true;
    }
    return length;
}

// A forward run goes from -delay to the length, a reversed one from the length down to -delay.
// With delay 0.5 and length 1 that is 1.5 units of clock time, or 0.75 seconds of dt at speed 2.
void UIAnimCtrl::update(float dt) {
    if (!playing) return;
    time = reverse ? time - speed * dt : time + speed * dt;
    const float length = getLength();
    // Applied before the wrap below, so the targets are left at their end values and not at the
    // start ones. The time may have run past the end here; the bindings get it unclamped.
    applyCurrentTime();
    const bool finished = reverse ? time <= -delay : time >= length;
    if (!finished) return;
    ++loopCount;
    // The overshoot is dropped, not carried into the next round. A controller that stops is put
    // back as well, which leaves it ready for the next play.
    time = reverse ? length : -delay;
    if (loop) return;
    playing = false;
    runVisibility(false);
}

// A binding that runs against its controller begins at its own end, so the other side's setting is
// used, with show and hide swapped. Example: the controller is reversed, the binding is not, and
// its end_visible is "false"; at the start that value is taken and turned into show.
void UIAnimCtrl::runVisibility(bool atStart) {
    for (UIAnimBind* binding : m_bindings) {
        const bool same = binding->reverse == reverse;
        // The binding's own value for this end of its run, else the controller's.
        const bool startSide = atStart == same;
        UIAnimVisibility v = startSide ? binding->startVisible : binding->endVisible;
        // Falls back on unset values alone; a binding's "keep" stands and shields its target from
        // the controller's setting.
        if (v == UI_ANIM_VISIBILITY_UNSET) v = startSide ? startVisible : endVisible;
        if (!same) {
            if (v == UI_ANIM_VISIBILITY_SHOW)
                v = UI_ANIM_VISIBILITY_HIDE;
            else if (v == UI_ANIM_VISIBILITY_HIDE)
                v = UI_ANIM_VISIBILITY_SHOW;
        }
        UINode* target = binding->getTarget();
        if (target == nullptr) continue;
        if (v == UI_ANIM_VISIBILITY_SHOW) target->setVisible(true);
        if (v == UI_ANIM_VISIBILITY_HIDE) target->setVisible(false);
    }
}

// Gathers this controller's targets, then the playing controllers of the whole tree, and finishes
// those that share at least one target. The walk fills a list first, so no controller is changed
// while the tree is being traversed.
void UIAnimCtrl::stopConflicting() {
    std::vector<UINode*> targets;
    for (const UIAnimBind* binding : m_bindings) {
        // A binding without a target shares no node with anyone.
        if (UINode* target = binding->getTarget()) targets.push_back(target);
    }
    UIDataBase* database = getDatabase();
    UINode* root = database != nullptr ? database->getRoot() : nullptr;
    if (targets.empty() || root == nullptr) return;
    TrvPlayingAnimCtrl walk;
    root->traverse(&walk);
    for (UIAnimCtrl* other : walk.found) {
        // This controller may itself be playing when play is called again; without the check it
        // would find its own targets and take itself to its end.
        if (other == this || !other->playing) continue;
        bool shares = false;
        for (const UIAnimBind* binding : other->m_bindings) {
            UINode* target = binding->getTarget();
            if (target != nullptr &&
                std::find(targets.begin(), targets.end(), target) != targets.end()) {
                shares = true;
                break;
            }
        }
        if (!shares) continue;
        // Same finish as skipToEnd: the end values are applied and a non-looping controller stops
        // with its end actions. A looping one wraps and goes on playing.
        other->time = other->reverse ? -other->delay : other->getLength();
        other->update(0.0f);
    }
}

// Adds to the bindings already here and does not replace them. The playing flag is copied without
// a call to play, so no start actions run. loopCount and exclusivePlay are not taken over by the
// code below.
void UIAnimCtrl::applyTemplate(const UINode* source) {
    copyFrom(source);
    const UIAnimCtrl* from = dynamic_cast<const UIAnimCtrl*>(source);
    if (from == nullptr) return;
    // Counted first: a controller may be its own source.
    const std::size_t count = from->m_bindings.size();
    for (std::size_t i = 0; i < count; ++i) {
        UIAnimBindNode* original = from->m_bindings[i]->asBindNode();
        if (original == nullptr) continue;
        UIAnimBindNode* binding = animCtrlNewBinding<UIAnimBindNode>();
        if (binding == nullptr) continue;
        binding->delay = original->delay;
        binding->speed = original->speed;
        binding->reverse = original->reverse;
        binding->startVisible = original->startVisible;
        binding->endVisible = original->endVisible;
        binding->anim = original->anim;
        // The target is searched again by its name under this controller's parent, so a cloned
        // subtree drives its own nodes and not those of the source. The animation pointer is
        // shared.
        if (original->target != nullptr)
            binding->target = animCtrlFindFrom(getParent(), original->target->getName().c_str());
        m_bindings.push_back(binding);
    }
    time = from->time;
    loop = from->loop;
    playing = from->playing;
    reverse = from->reverse;
    allowInput = from->allowInput;
    delay = from->delay;
    speed = from->speed;
    startVisible = from->startVisible;
    endVisible = from->endVisible;
    viewerKeyAssign = from->viewerKeyAssign;
}

// The binary search needs removed in ascending address order. Bindings stay in the list with a
// null pointer: a node binding keeps its length and so the controller's timing, while a model
// binding's length becomes 0.
void UIAnimCtrl::forgetNodes(const std::vector<UINode*>& removed) {
    auto gone = [&removed](const UINode* node) {
        return node != nullptr &&
               std::binary_search(removed.begin(), removed.end(), const_cast<UINode*>(node));
    };
    for (UIAnimBind* binding : m_bindings) {
        if (UIAnimBindNode* bindNode = binding->asBindNode()) {
            if (gone(bindNode->target)) bindNode->target = nullptr;
        } else if (UIAnimBindModel* bindModel = binding->asBindModel()) {
            if (gone(bindModel->model)) bindModel->model = nullptr;
        }
    }
}

// The node's own text comes first, then one line per binding, indented two spaces further.
std::string UIAnimCtrl::describe(const std::string& indent) const {
    std::string text = UINode::describe(indent);
    for (const UIAnimBind* binding : m_bindings) text += indent + "  " + binding->describe() + "\n";
    return text;
}

// ---- Walks ----------------------------------------------------------------------------------

std::int32_t TrvPlayingAnimCtrl::preVisit(UINode* node) {
    UIAnimCtrl* ctrl = node->asAnimCtrl();
    if (ctrl != nullptr && ctrl->isPlaying()) found.push_back(ctrl);
    return 0;
}

}  // namespace vantor
