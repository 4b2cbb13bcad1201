// The caption bar at the top of a menu screen: a picture of the screen's name, chosen by image
// number from the caption layout's image style. CaptionGp shows one caption; CaptionWheel rolls
// from one caption to another through the layout's "caption_change" animation (forwards or
// backwards), fades the bar in and out with "fade_in", and moves or hides its "top" node.
//
// A caption of -1 leaves the image nodes as the layout defines them. A layout that cannot be
// read, or lacks a part, leaves the operations on that part doing nothing. Game thread only.
#pragma once

#include <cstdint>

#include "ui/database/ui_database.h"

namespace vantor {
class UIAnimCtrl;
class UIImage;
class UINode;
}  // namespace vantor

class CaptionGp {
public:
    static constexpr const char* kLayoutPath = "Saves/ui/z64_caption/uil_z64_caption.xml";
    static constexpr std::int32_t kNoCaption = -1;

    // Stores the caption and, unless defer is set, loads at once.
    explicit CaptionGp(std::int32_t caption, bool defer = false);
    virtual ~CaptionGp();
    CaptionGp(const CaptionGp&) = delete;
    CaptionGp& operator=(const CaptionGp&) = delete;

    // Loads the layout, binds its parts and shows the caption on "caption1" (resized to the
    // image); then applies "caption_change" at its current time, so the bar starts in the change
    // animation's start pose.
    virtual void load(std::int32_t caption);
    // Advances the layout's animations.
    virtual void update(float dt);
    virtual void draw();

    std::int32_t caption() const { return m_caption; }
    vantor::UIDataBase& layout() { return m_layout; }
    vantor::UINode* topNode() const { return m_top; }
    vantor::UIImage* caption1() const { return m_caption1; }
    vantor::UIImage* caption2() const { return m_caption2; }
    vantor::UIAnimCtrl* fadeAnim() const { return m_fadeIn; }
    vantor::UIAnimCtrl* changeAnim() const { return m_change; }

protected:
    // The load without any pose applied.
    void loadLayout(std::int32_t caption);
    // Shows the image number on the node (resized to it); nothing for -1 or without the node.
    static void showCaption(vantor::UIImage* node, std::int32_t caption);

    vantor::UIDataBase m_layout;
    std::int32_t m_caption = kNoCaption;
    vantor::UINode* m_top = nullptr;
    vantor::UIImage* m_caption1 = nullptr;
    vantor::UIImage* m_caption2 = nullptr;
    vantor::UIAnimCtrl* m_fadeIn = nullptr;
    vantor::UIAnimCtrl* m_change = nullptr;
};

class CaptionWheel : public CaptionGp {
public:
    // Always loads at once.
    explicit CaptionWheel(std::int32_t caption);

    // As CaptionGp's load, but the layout stays as loaded (no pose applied).
    void load(std::int32_t caption) override;

    // Stops the change animation in its start pose and shows the caption on "caption1" at once.
    void setCaption(std::int32_t caption);
    // Rolls from the current caption to the new one: forwards "caption1" holds the current and
    // "caption2" the new caption; with reverse the other way round and the change plays
    // backwards. The new caption becomes current.
    void changeCaption(std::int32_t caption, bool reverse);
    // Plays "fade_in" forwards from its start and clears the calendar HUD's caption flags.
    void fadeIn();
    // Plays "fade_in" backwards from its end and sets the calendar HUD's caption flags.
    void fadeOut();
    bool isFadePlaying() const;
    bool isChanging() const;
    // The "top" node's position becomes (x, y, 0, 0).
    void setPosition(float x, float y);
    void setVisible(bool visible);
};
