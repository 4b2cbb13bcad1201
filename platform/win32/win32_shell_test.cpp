// The documents folder query.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/win32/win32.h"

namespace win32 {
namespace {

// Sets (or with nullopt removes) an environment variable for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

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
        ScopedEnv xdg("XDG_DOCUMENTS_DIR", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(documents(), c.expected) << c.xdg.value_or("(unset)");
    }
}

TEST(Win32Shell, RefusesOtherFoldersAndANullBuffer) {
    ScopedEnv xdg("XDG_DOCUMENTS_DIR", "/srv/docs");
    char path[MAX_PATH] = "untouched";
    EXPECT_NE(SHGetFolderPathA(nullptr, 0x1A, nullptr, SHGFP_TYPE_CURRENT, path), 0);
    EXPECT_STREQ(path, "untouched");
    EXPECT_NE(SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, nullptr), 0);
}

}  // namespace
}  // namespace win32
