// Test fixtures of the balloon widgets: the six balloon frame layouts and the cinema letterbox
// layout, written into the test's data folder with the nodes the widgets look up, over one small
// animation file. Each frame layout has a panel of its own size, so a test can tell which one a
// window loaded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/ui_layout_writer.h"
#include "ui/database/ui_layout_test_support.h"
#include "widgets/balloon/balloon_frame_window.h"

namespace balloon_test {

// The animations of every fixture layout; frames run at 30 per second.
inline constexpr const char* kAnimFile = "Saves/ui/z64_balloon_frame/uia_balloon_test.xml";
inline constexpr const char* kLetterboxLayout = "Saves/ui/buc_frame/uil_buc_frame.xml";
// "anim_enter" of the frames and both letterbox animations last 6 frames.
inline constexpr float kAnimSeconds = 0.2f;
// "eq_play" loops over 12 frames; "eq_stop" runs 6.
inline constexpr float kMouthLoopSeconds = 0.4f;

// Which of the optional nodes a frame layout has, and the size of its "panel" image.
struct FrameLayoutOptions {
    bool speakerName = true;  // text "speaker_name"
    bool namePlate = true;    // "name_base" holding the text "name_text"
    bool promptIcon = true;   // image "prompt_icon"
    bool skipIcon = true;     // image "skip_icon"
    bool panel = true;        // image "panel"
    bool enterAnim = true;    // "anim_enter"
    bool mouthAnims = true;   // "eq_play" and "eq_stop"
    float panelWidth = 300.0f;
    float panelHeight = 60.0f;
};

// The panel size each frame layout is written with.
struct FrameLayoutSize {
    const char* path;
    float width;
    float height;
};
inline const std::vector<FrameLayoutSize>& frameLayoutSizes() {
    static const std::vector<FrameLayoutSize> sizes = {
        {BalloonFrameWindow::kNpcTalk, 300.0f, 60.0f},
        {BalloonFrameWindow::kCallOut, 200.0f, 40.0f},
        {BalloonFrameWindow::kBox20x03, 800.0f, 120.0f},
        {BalloonFrameWindow::kBox25x02, 1000.0f, 90.0f},
        {BalloonFrameWindow::kCinema, 1200.0f, 80.0f},
        {BalloonFrameWindow::kCinemaWithName, 1180.0f, 100.0f},
    };
    return sizes;
}

using Attrs = std::vector<std::pair<std::string, std::string>>;

inline z64test::UILayoutElement element(const char* tag, Attrs attributes,
                                        std::vector<z64test::UILayoutElement> children = {}) {
    z64test::UILayoutElement e;
    e.tag = tag;
    e.attributes = std::move(attributes);
    e.children = std::move(children);
    return e;
}

inline std::string sizeText(float w, float h) {
    return std::to_string(static_cast<int>(w)) + "," + std::to_string(static_cast<int>(h));
}

// The animation file: "bt_open" fades in over 6 frames, "bt_close" out over 6, "bt_mouth"
// pulses the alpha over 12.
inline std::string animFileXml() {
    auto key = [](const char* frame, const char* value) {
        return element("key", {{"frame", frame}, {"value", value}});
    };
    auto anim = [&](const char* name, std::vector<z64test::UILayoutElement> keys) {
        return element(
            "anim", {{"name", name}},
            {element("curve", {{"attr", "color"}, {"interpolate", "linear"}}, std::move(keys))});
    };
    const z64test::UILayoutElement root =
        element("root", {},
                {anim("bt_open", {key("0", "255,255,255,0"), key("6", "255,255,255,255")}),
                 anim("bt_close", {key("0", "255,255,255,255"), key("6", "255,255,255,0")}),
                 anim("bt_mouth", {key("0", "255,255,255,255"), key("6", "255,255,255,64"),
                                   key("12", "255,255,255,255")})});
    return z64test::uiLayoutXml(root);
}

// A frame layout: "window" holding the panel, the message text, the speaker name, the name
// plate, the prompt and skip icons and a mouth mark, then the controllers.
inline std::string frameLayoutXml(const FrameLayoutOptions& o = {}) {
    std::vector<z64test::UILayoutElement> parts;
    if (o.panel) {
        parts.push_back(element("image", {{"name", "panel"},
                                          {"pos", "0,0,0"},
                                          {"size_wh", sizeText(o.panelWidth, o.panelHeight)},
                                          {"color", "16,24,40,230"}}));
    }
    parts.push_back(
        element("text", {{"name", "msg_text"}, {"pos", "24,12,0"}, {"font_size", "24"}}));
    if (o.speakerName) {
        parts.push_back(
            element("text", {{"name", "speaker_name"}, {"pos", "24,-20,0"}, {"font_size", "20"}}));
    }
    if (o.namePlate) {
        parts.push_back(element(
            "image", {{"name", "name_base"}, {"pos", "0,-36,0"}, {"size_wh", "200,32"}},
            {element("text", {{"name", "name_text"}, {"pos", "12,4,0"}, {"font_size", "20"}})}));
    }
    if (o.promptIcon) {
        parts.push_back(
            element("image", {{"name", "prompt_icon"}, {"pos", "0,0,0"}, {"size_wh", "16,16"}}));
    }
    if (o.skipIcon) {
        parts.push_back(
            element("image", {{"name", "skip_icon"}, {"pos", "0,0,0"}, {"size_wh", "16,16"}}));
    }
    parts.push_back(element("image", {{"name", "mouth"}, {"pos", "4,4,0"}, {"size_wh", "8,8"}}));

    std::vector<z64test::UILayoutElement> top;
    top.push_back(element("command", {{"load_anim", kAnimFile}}));
    top.push_back(element("node", {{"name", "window"}}, std::move(parts)));
    if (o.enterAnim) {
        top.push_back(element("anim_ctrl", {{"name", "anim_enter"}},
                              {element("bind_node", {{"node", "window"}, {"anim", "bt_open"}})}));
    }
    if (o.mouthAnims) {
        top.push_back(element("anim_ctrl", {{"name", "eq_play"}, {"loop", "true"}},
                              {element("bind_node", {{"node", "mouth"}, {"anim", "bt_mouth"}})}));
        top.push_back(element("anim_ctrl", {{"name", "eq_stop"}},
                              {element("bind_node", {{"node", "mouth"}, {"anim", "bt_close"}})}));
    }
    return z64test::uiLayoutXml(element("root", {}, std::move(top)));
}

// The letterbox: "cinema_frame" (hidden until opened) with two bars; "anim_enter" shows and fades
// it in, "anim_leave" fades it out and hides it.
inline std::string letterboxLayoutXml() {
    const z64test::UILayoutElement root = element(
        "root", {},
        {element("command", {{"load_anim", kAnimFile}}),
         element("node", {{"name", "cinema_frame"}, {"visible", "false"}},
                 {element("image", {{"name", "bar_top"}, {"pos", "0,0,0"}, {"size_wh", "1280,80"}}),
                  element("image",
                          {{"name", "bar_bottom"}, {"pos", "0,640,0"}, {"size_wh", "1280,80"}})}),
         element("anim_ctrl", {{"name", "anim_enter"}, {"start_visible", "true"}},
                 {element("bind_node", {{"node", "cinema_frame"}, {"anim", "bt_open"}})}),
         element("anim_ctrl", {{"name", "anim_leave"}, {"end_visible", "false"}},
                 {element("bind_node", {{"node", "cinema_frame"}, {"anim", "bt_close"}})})});
    return z64test::uiLayoutXml(root);
}

// A layout test whose data folder can be given the balloon layouts.
class BalloonLayoutTest : public vantor::testing::UILayoutTest {
protected:
    void writeFile(const std::string& path, const std::string& text) {
        writeHost(path, vantor::files_test::bytesOf(text));
    }
    void writeAnimFile() { writeFile(kAnimFile, animFileXml()); }
    // One frame layout at its path (the animation file too).
    void writeFrameLayout(const char* path, FrameLayoutOptions options) {
        writeAnimFile();
        writeFile(path, frameLayoutXml(options));
    }
    // All six, each with the panel size of frameLayoutSizes; the options give the rest.
    void writeFrameLayouts(FrameLayoutOptions options = {}) {
        writeAnimFile();
        for (const FrameLayoutSize& s : frameLayoutSizes()) {
            options.panelWidth = s.width;
            options.panelHeight = s.height;
            writeFile(s.path, frameLayoutXml(options));
        }
    }
    void writeLetterboxLayout() {
        writeAnimFile();
        writeFile(kLetterboxLayout, letterboxLayoutXml());
    }
};

}  // namespace balloon_test
