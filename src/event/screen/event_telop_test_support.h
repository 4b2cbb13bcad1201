// Test fixture of the caption receiver: a caption layout written into the test's data folder with
// every caption node hidden at its own place, each holding two parts that own the four
// animation controllers, over one small animation file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "event/screen/event_telop.h"
#include "system/files/files_test_support.h"
#include "testing/ui_anim_writer.h"
#include "testing/ui_layout_writer.h"
#include "ui/database/ui_layout_test_support.h"

namespace event_telop_test {

inline constexpr const char* kAnimFile = "Saves/ui/z64_telop/uia_telop_test.xml";
// Each caption part of the fixture.
inline constexpr int kPartsPerCaption = 2;

using Attrs = std::vector<std::pair<std::string, std::string>>;

inline z64test::UILayoutElement element(const char* tag, Attrs attributes,
                                        std::vector<z64test::UILayoutElement> children = {}) {
    z64test::UILayoutElement e;
    e.tag = tag;
    e.attributes = std::move(attributes);
    e.children = std::move(children);
    return e;
}

// The layout position of caption index i: (10 i, 20 i + 5, 0).
inline float captionX(int i) { return 10.0f * static_cast<float>(i); }
inline float captionY(int i) { return 20.0f * static_cast<float>(i) + 5.0f; }

// Four alpha animations of one second: "t_in" 0 -> 255, "t_out" 255 -> 0, "t_zero" at 0 and
// "t_full" at 255.
inline std::string animFileXml() {
    auto anim = [](const char* name, const char* from, const char* to) {
        z64test::UIAnimXmlCurve curve;
        curve.attributes = {{"attr", "color"}, {"interpolate", "linear"}};
        curve.keys = {{{"time", "0"}, {"value", std::string("255,255,255,") + from}},
                      {{"time", "1"}, {"value", std::string("255,255,255,") + to}}};
        z64test::UIAnimXmlAnim a;
        a.attributes = {{"name", name}};
        a.curves = {curve};
        return a;
    };
    return z64test::uiAnimXml({anim("t_in", "0", "255"), anim("t_out", "255", "0"),
                               anim("t_zero", "0", "0"), anim("t_full", "255", "255")});
}

// A part: a node that owns "fadeIn", "fadeOut", "a0" and "a255", each bound to the part itself.
inline z64test::UILayoutElement part(const std::string& name) {
    auto ctrl = [](const char* ctrlName, const char* anim) {
        return element("anim_ctrl", {{"name", ctrlName}},
                       {element("bind_node", {{"node", "."}, {"anim", anim}})});
    };
    return element("node", {{"name", name}},
                   {ctrl("fadeIn", "t_in"), ctrl("fadeOut", "t_out"), ctrl("a0", "t_zero"),
                    ctrl("a255", "t_full")});
}

// Every caption of the name table, hidden, at captionX / captionY, under one group node.
inline std::string layoutXml() {
    std::vector<z64test::UILayoutElement> captions;
    for (int i = 0; i < EventTelop::kCaptionCount; ++i) {
        std::vector<z64test::UILayoutElement> parts;
        for (int p = 0; p < kPartsPerCaption; ++p)
            parts.push_back(part("part" + std::to_string(p)));
        const std::string pos = std::to_string(static_cast<int>(captionX(i))) + "," +
                                std::to_string(static_cast<int>(captionY(i))) + ",0";
        captions.push_back(
            element("node", {{"name", telopCaptionName(i)}, {"visible", "false"}, {"pos", pos}},
                    std::move(parts)));
    }
    return z64test::uiLayoutXml(
        element("root", {},
                {element("command", {{"load_anim", kAnimFile}}),
                 element("node", {{"name", "captions"}}, std::move(captions))}));
}

class TelopLayoutTest : public vantor::testing::UILayoutTest {
protected:
    void writeFile(const std::string& path, const std::string& text) {
        writeHost(path, vantor::files_test::bytesOf(text));
    }
    void writeTelopLayout() {
        writeFile(kAnimFile, animFileXml());
        writeFile(EventTelop::kLayoutPath, layoutXml());
    }
};

}  // namespace event_telop_test
