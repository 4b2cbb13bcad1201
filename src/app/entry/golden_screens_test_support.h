// The "menu" golden screen, shared by the golden-image tests and the window test: its size and
// background, its layout (a heading) written into the game folder, the list menu drawn over it,
// and where its expected image lives.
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
