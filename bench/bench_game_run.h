// A whole run of the program for a benchmark: a temporary copy of sample-data/ as the current
// directory, its own documents and lock folders, a Direct3D stand-in that rasterises, and every
// process-wide setting put back afterwards. prepare may change the copy before the run.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include "app/entry/entry.h"
#include "app/framework/framework_test_support.h"
#include "app/main/tolm_app.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_device.h"
#include "platform/steam/steam.h"
#include "platform/win32/win32.h"
#include "testing/known_answer.h"
#include "testing/platform_hooks.h"

namespace z64bench {

// Runs app on a fresh copy of the sample data; false when the folder could not be prepared (the
// app did not run). factory is the stand-in the app draws with, for the app to switch its
// rasterising; it starts on.
inline bool runOnSampleCopy(TolmApp& app, const char* tag,
                            const std::function<bool(const std::filesystem::path& game)>& prepare,
                            d3d9::IDirect3D9*& factory) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / (std::string("z64-") + tag + "-" + std::to_string(::getpid()));
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder / "docs", error);
    fs::create_directories(folder / "lock", error);
    const fs::path game = folder / "game";
    fs::copy(z64test::sourceRoot() / "sample-data", game, fs::copy_options::recursive, error);
    char previous[4096];
    if (error || (prepare && !prepare(game)) || ::getcwd(previous, sizeof previous) == nullptr ||
        ::chdir(game.c_str()) != 0) {
        fs::remove_all(folder, error);
        return false;
    }
    std::optional<std::string> documents;
    if (const char* old = std::getenv("XDG_DOCUMENTS_DIR")) documents = old;
    ::setenv("XDG_DOCUMENTS_DIR", (folder / "docs").c_str(), 1);
    win32::setInstanceLockFolder((folder / "lock").c_str());
    resetProcessFlags();
    steam::resetSteam();
    factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
    {
        z64test::InstantSleep sleep;
        if (factory != nullptr) {
            factory->script().rasterize = true;
            vantor::HeapSizes sizes = vantor::framework_test::smallHeapSizes();
            sizes.main = 40u << 20;  // the main font texture file while it loads
            sizes.unaligned = 12u << 20;
            app.setHeapSizes(sizes);
            app.displayParams().device.direct3D = factory;
            winMain(app);
        }
    }
    if (factory != nullptr) factory->Release();
    factory = nullptr;
    steam::resetSteam();
    win32::setDisplayModes(nullptr, 0);
    win32::resetWindowSystem();
    win32::setInstanceLockFolder(nullptr);
    if (documents)
        ::setenv("XDG_DOCUMENTS_DIR", documents->c_str(), 1);
    else
        ::unsetenv("XDG_DOCUMENTS_DIR");
    if (::chdir(previous) != 0) {
        // The benchmarks that follow do not read files.
    }
    fs::remove_all(folder, error);
    return true;
}

}  // namespace z64bench
