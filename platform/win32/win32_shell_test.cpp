// The documents folder query.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/win32/win32.h"
#include "testing/scoped_env.h"

namespace win32 {
namespace {

// Asks for the documents folder under controlled environment variables and turns the answer into
// one string: the path, or "failed:" followed by what the buffer then holds. The buffer starts
// with a known text, so a single comparison shows both that a call failed and that it wrote
// nothing.
std::string documents() {
    char path[MAX_PATH] = "untouched";
    if (SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path) != 0) {
        return "failed:" + std::string(path);
    }
    return path;
}

TEST(Win32Shell, DocumentsFolderComesFromTheEnvironmentInNativeForm) {
    struct Case {
        std::optional<std::string> xdg, home;
        std::string expected;
    };
    // XDG_DOCUMENTS_DIR wins over HOME, which gets Documents appended. A trailing slash is
    // dropped, and a relative path or one too long for MAX_PATH fails without falling back to
    // HOME.
    const Case cases[] = {
        {"/srv/docs", "/home/a", "Z:\\srv\\docs"},
        {"/srv/docs/", "/home/a", "Z:\\srv\\docs"},
        {std::nullopt, "/home/a", "Z:\\home\\a\\Documents"},
        {"", "/home/a", "Z:\\home\\a\\Documents"},
        {std::nullopt, std::nullopt, "failed:untouched"},
        {"relative/docs", "/home/a", "failed:untouched"},
        {"/" + std::string(300, 'x'), "/home/a", "failed:untouched"},
    };
    for (const Case& c : cases) {
        z64test::ScopedEnv xdg("XDG_DOCUMENTS_DIR", c.xdg);
        z64test::ScopedEnv home("HOME", c.home);
        EXPECT_EQ(documents(), c.expected) << c.xdg.value_or("(unset)");
    }
}

TEST(Win32Shell, RefusesOtherFoldersAndANullBuffer) {
    // A usable folder is set, so the refusals below come from the arguments.
    z64test::ScopedEnv xdg("XDG_DOCUMENTS_DIR", "/srv/docs");
    char path[MAX_PATH] = "untouched";
    EXPECT_NE(SHGetFolderPathA(nullptr, 0x1A, nullptr, SHGFP_TYPE_CURRENT, path), 0);
    EXPECT_STREQ(path, "untouched");
    EXPECT_NE(SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, nullptr), 0);
}

}  // namespace
}  // namespace win32
