// Tests that show the choice list: the sample data's files that its menu loads, copied into a
// test's data folder (the one mounted as "ROOT:"), and for fixtures without a data folder or
// input, a scope that brings both with the fonts the list measures its texts with.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/input/scripted_pad_test_support.h"
#include "system/files/engine_files.h"
#include "system/fs/file_system.h"
#include "system/mgfx/system.h"
#include "testing/engine_heaps.h"
#include "testing/fuzz_engine_folder.h"
#include "testing/known_answer.h"
#include "testing/mounted_folder.h"
#include "ui/text/jtext_test_support.h"

namespace balloon_select_test {

// The shared menu files and the list's own template and line, under folder/Saves/ui.
inline void copyChoiceListUi(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    const char* const files[] = {
        "uia_common.xml",
        "uis_common.xml",
        "uil_template.xml",
        "uil_scroll_bar_template.xml",
        "simple_menu/uil_simple_menu_anim_ctrl.xml",
        "_menu_templates/uil_mt_common_menu_balloon_select.xml",
        "_line_format/uil_lf_common_menu_balloon_select.xml",
    };
    const fs::path source = z64test::sourceRoot() / "sample-data" / "Saves" / "ui";
    for (const char* file : files) {
        const fs::path target = folder / "Saves" / "ui" / file;
        fs::create_directories(target.parent_path());
        fs::copy_file(source / file, target, fs::copy_options::overwrite_existing);
    }
}

// For a test that has its own graphics system and engine heaps but no engine file layer: the
// layer on the heaps' main heap with a fresh folder as "ROOT:" holding the list's files, for the
// object's lifetime.
class ScopedChoiceListFiles {
public:
    explicit ScopedChoiceListFiles(z64test::ScopedEngineHeaps& heaps) {
        static int counter = 0;
        folder =
            std::filesystem::temp_directory_path() /
            ("z64-choice-list-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(folder);
        copyChoiceListUi(folder);
        started = vantor::initFileSystem(&heaps.main());
        if (started)
            vantor::mountPathAlias(z64test::MountedFolder::nativeOf(folder).c_str(), "ROOT:");
    }
    ~ScopedChoiceListFiles() {
        if (started) {
            vantor::shutdownFileSystem();
            if (mgfx::getSystem() != nullptr) mgfx::getSystem()->getFileSystem()->unmount("ROOT:");
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    ScopedChoiceListFiles(const ScopedChoiceListFiles&) = delete;
    ScopedChoiceListFiles& operator=(const ScopedChoiceListFiles&) = delete;

    std::filesystem::path folder;
    bool started = false;
    vantor::jtext_test::ScopedAsciiFontTables tables;
};

// A graphics system with engine heaps and the engine's files over a fresh folder as "ROOT:"
// holding the list's files (unless the test already has a system), the test fonts and a scripted
// pad, for the object's lifetime. Objects made on the engine heaps must go before it.
class ScopedChoiceListInput {
public:
    ScopedChoiceListInput() {
        if (mgfx::getSystem() == nullptr) {
            root = std::make_unique<z64test::FuzzEngineFolder>("choice-list", 1u << 20);
            copyChoiceListUi(root->folder());
        }
        pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
    }
    ~ScopedChoiceListInput() {
        pad.reset();
        root.reset();
    }
    ScopedChoiceListInput(const ScopedChoiceListInput&) = delete;
    ScopedChoiceListInput& operator=(const ScopedChoiceListInput&) = delete;

    // A frame without input.
    void poll() { pad->poll(); }
    // A frame with the logical button newly down (an input poll first lets a press of the
    // frame before go).
    void press(std::uint32_t logical) {
        pad->poll();
        pad->press(logical);
    }
    // A frame with the pad's hat pushed down (one cursor step); centred for the next poll.
    void pressDown() {
        dinput::Hardware::setHat(pad->pad, 18000);
        pad->poll();
        dinput::Hardware::setHat(pad->pad, 0xFFFFFFFFu);
    }

    std::unique_ptr<z64test::FuzzEngineFolder> root;
    vantor::jtext_test::ScopedAsciiFontTables tables;
    std::unique_ptr<scripted_pad::ScopedScriptedPad> pad;
};

}  // namespace balloon_select_test
