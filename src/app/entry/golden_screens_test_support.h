// The golden screens shared by the golden-image tests, the window test and the rasteriser's
// benchmark: their size and background, the "text" screen's layout and the "menu" screen's (a
// heading) written into the game folder, the list menu drawn over it, and where the expected
// images live.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "ui/menu/simple_menu.h"

namespace vantor::golden_test {

constexpr unsigned kGoldenWidth = 1280;
constexpr unsigned kGoldenHeight = 720;
// Expected images, under the source root; failures leave images in the output folder, under the
// test's working directory.
constexpr char kGoldenFolder[] = "src/app/entry/golden";
constexpr char kGoldenOutput[] = "golden_output";
// The frame's clear colour, an engine colour word (0xAABBGGRR): a dark blue.
constexpr std::uint32_t kGoldenBackground = 0xFF302018u;

// The text screen: texts in the two fonts' sizes, colours, alignments, a shadow, an outline and a
// wrapped paragraph on a framed panel.
constexpr char kGoldenTextLayout[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
  <image name="title_bar" style="dialog_frame" pos="100,80,0" size_wh="560,72"/>
  <text name="title" pos="120,90,0" font_size="48" font_color="255,230,120,255"
        text="Golden screen: text"/>
  <text name="body" pos="120,170,0" font_size="24"
        text="The quick brown fox jumps over the lazy dog. 0123456789"/>
  <text name="small" pos="120,210,0" font_size="16" font_color="160,200,255,255"
        text="Small print at sixteen pixels, still legible."/>
  <text name="shadow" pos="120,260,0" font_size="32" drop_shadow="true"
        text="A drop shadow under this line"/>
  <text name="bold" pos="120,320,0" font_size="32" bold_size="2" bold_color="200,40,40,255"
        text="An outlined line"/>
  <text name="right" pos="1160,380,0" font_size="24" align="right"
        text="Aligned to the right edge"/>
  <text name="centre" pos="640,420,0" font_size="24" align="center" font_color="120,255,160,255"
        text="Centred"/>
  <text name="wrapped" pos="120,470,0" font_size="24" limit_width="520"
        text="A longer paragraph that the limit width wraps onto more than one line of text."/>
  <text name="kana" pos="700,470,0" font_size="32" text="テキストの表示"/>
  <text name="number" pos="700,540,0" font="Z64_NUMBER01_48PX" text="1234567890"/>
</root>
)";

constexpr char kGoldenTextPath[] = "Saves/ui/golden/uil_golden_text.xml";

// The menu screen: the sample list menu (its window, scroll bar and cursor) beside a heading.
constexpr char kGoldenMenuLayout[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
  <text name="heading" pos="440,100,0" font_size="32" text="Golden screen: menu"/>
</root>
)";
constexpr char kGoldenMenuPath[] = "Saves/ui/golden/uil_golden_menu.xml";
// The cursor's line when the screen is built.
constexpr std::int32_t kGoldenMenuCursor = 2;
constexpr std::int32_t kGoldenMenuLines = 8;

// Writes the menu screen's layout into the game folder; false when it cannot.
inline bool writeGoldenMenuLayout(const std::filesystem::path& game) {
    const std::filesystem::path path = game / kGoldenMenuPath;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out << kGoldenMenuLayout;
    return static_cast<bool>(out.flush());
}

// The menu screen's list menu, active, at its place, with the cursor on kGoldenMenuCursor and
// animated to its start; what goes wrong is added to 'problems'.
inline std::unique_ptr<SimpleMenu> buildGoldenMenu(std::vector<std::string>& problems) {
    auto menu = std::make_unique<SimpleMenu>();
    menu->load(6, 0.0f, false, "default_menu");
    const char* const lines[kGoldenMenuLines] = {"New game",   "Continue", "Options", "Gallery",
                                                 "Music room", "Credits",  "Quit",    "Extras"};
    for (const char* line : lines)
        if (menu->addItem(line) == nullptr) problems.push_back("no menu line");
    menu->syncItemCount();
    menu->setActive(true);
    menu->setPosition(440.0f, 160.0f, 0.0f, 1.0f);
    menu->setCursorIndex(kGoldenMenuCursor);
    menu->animate(0.0f);
    return menu;
}

}  // namespace vantor::golden_test
