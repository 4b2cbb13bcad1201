// The settings file: the display settings read once at start-up, screen types and shadow sizes.
#include "app/framework/pc_config.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win32/win32.h"

namespace {

// Display settings are read from an ini file into one global PcConfig, and small lookups turn its
// type numbers into sizes. loadPcConfig resets the global to its defaults before reading, so
// getPcConfig gives usable values even when no folder is found. Loaded numbers are stored without
// a range check; the size lookups handle unknown types themselves. The display mode searches
// accept only sizes from the screen type table at 60 Hz.
constexpr const char* kFileName = "Z64Config.ini";
constexpr const char* kSection = "APP";

struct ScreenSize {
    std::int32_t width;
    std::int32_t height;
};
// The index is the screen type stored in the settings file, so reordering rows would change the
// meaning of existing files. kScreenTypeCount must match the number of rows.
constexpr ScreenSize kScreenTypes[] = {
    {1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
constexpr std::int32_t kScreenTypeCount = 5;
constexpr std::uint32_t kRequiredFrequency = 60;

// Constant initialisation makes the defaults available even to code that runs during static
// start-up.
constinit PcConfig g_config{};
char g_folder[win32::MAX_PATH * 2] = {};

// Creates every missing folder on the way to 'folder' (a native path ending in a separator).
void createFolders(const std::string& folder) {
    for (std::size_t i = 0; i < folder.size(); ++i) {
        const char c = folder[i];
        // Each separator ends one prefix: "C:\a\b\" skips the drive's own separator, then checks
        // "C:\a" and "C:\a\b". Without the final separator the last folder would not be created.
        if ((c == '\\' || c == '/') && i > 0 && folder[i - 1] != ':') {
            const std::string prefix = folder.substr(0, i);
            if (win32::GetFileAttributesA(prefix.c_str()) == win32::INVALID_FILE_ATTRIBUTES) {
                win32::CreateDirectoryA(prefix.c_str(), nullptr);
            }
        }
    }
}

// The folder part of a file name, with its last separator; empty when there is none.
std::string folderOf(const char* file) {
    const std::string name(file);
    const std::size_t slash = name.find_last_of("\\/");
    // The separator stays on because createFolders needs it to reach the last folder.
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

}  // namespace

const char* getPcConfigFolder() {
    char documents[win32::MAX_PATH];
    // The result lives in a shared static buffer that every call rewrites; copy it if it must
    // outlast the next call.
    g_folder[0] = '\0';
    if (win32::SHGetFolderPathA(nullptr, win32::CSIDL_PERSONAL, nullptr, win32::SHGFP_TYPE_CURRENT,
                                documents) != 0) {
        return g_folder;
    }
    const int length = std::snprintf(g_folder, sizeof g_folder, "%s\\Harbeck\\Z64\\", documents);
    // snprintf returns the length it needed, so a value at or above the buffer size means the path
    // was cut; an empty result is given instead of a wrong folder.
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof g_folder) g_folder[0] = '\0';
    return g_folder;
}

void loadPcConfig() {
    PcConfig& config = vantor::getPcConfig();
    config = PcConfig{};
    const char* folder = getPcConfigFolder();
    // Without a documents folder the defaults stand; a bare name would read the current folder.
    if (folder[0] == '\0') return;
    const std::string file = std::string(folder) + kFileName;
    const char* name = file.c_str();
    config.screenType =
        static_cast<std::int32_t>(win32::GetPrivateProfileIntA(kSection, "ScreenType", 0, name));
    // Any nonzero number becomes 1, so a value such as 256 cannot wrap to 0 in the one-byte field.
    config.windowMode = win32::GetPrivateProfileIntA(kSection, "WindowMode", 1, name) != 0 ? 1 : 0;
    config.multiSample =
        static_cast<std::int32_t>(win32::GetPrivateProfileIntA(kSection, "MultiSample", 0, name));
    config.shadowType =
        static_cast<std::int32_t>(win32::GetPrivateProfileIntA(kSection, "ShadowType", 2, name));
}

namespace vantor {
PcConfig& getPcConfig() { return g_config; }
}  // namespace vantor

void getScreenTypeSize(std::int32_t type, std::int32_t* width, std::int32_t* height) {
    // Types outside 0 to 4 fall back to 1280x720, so a stray number from the file still gives a
    // real size.
    const ScreenSize size =
        type >= 0 && type < kScreenTypeCount ? kScreenTypes[type] : kScreenTypes[0];
    if (width) *width = size.width;
    if (height) *height = size.height;
}

std::int32_t findScreenType(std::int32_t width, std::int32_t height) {
    // Both sides must match exactly: 1920x1080 gives 2, while 1920x1200 gives -1.
    for (std::int32_t type = 0; type < kScreenTypeCount; ++type) {
        if (kScreenTypes[type].width == width && kScreenTypes[type].height == height) return type;
    }
    return -1;
}

bool isScreenTypeSize(std::int32_t width, std::int32_t height) {
    return findScreenType(width, height) >= 0;
}

std::int32_t findDisplayModeForScreenType(std::int32_t type) {
    std::int32_t width = 0;
    std::int32_t height = 0;
    getScreenTypeSize(type, &width, &height);
    win32::DEVMODEA mode{};
    // EnumDisplaySettingsA requires the structure size to be set before the call. It returns zero
    // once the index passes the last mode, which ends the loop.
    mode.dmSize = sizeof mode;
    for (win32::DWORD index = 0; win32::EnumDisplaySettingsA(nullptr, index, &mode); ++index) {
        if (mode.dmPelsWidth == static_cast<win32::DWORD>(width) &&
            mode.dmPelsHeight == static_cast<win32::DWORD>(height) &&
            mode.dmDisplayFrequency == kRequiredFrequency &&
            mode.dmDisplayFixedOutput == win32::DMDFO_DEFAULT) {
            return type;
        }
    }
    return -1;
}

std::vector<DisplayModeEntry> listScreenTypeDisplayModes() {
    std::vector<DisplayModeEntry> list;
    win32::DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    for (win32::DWORD index = 0; win32::EnumDisplaySettingsA(nullptr, index, &mode); ++index) {
        const auto width = static_cast<std::int32_t>(mode.dmPelsWidth);
        const auto height = static_cast<std::int32_t>(mode.dmPelsHeight);
        if (mode.dmDisplayFrequency != kRequiredFrequency || !isScreenTypeSize(width, height)) {
            continue;
        }
        // Windows can list one size several times, for example with different fixed output
        // settings, which are not compared here. Each size is kept once, in the order it is first
        // listed.
        bool seen = false;
        for (const DisplayModeEntry& entry : list) {
            seen = seen || (entry.width == width && entry.height == height);
        }
        if (!seen) list.push_back({width, height, static_cast<std::int32_t>(kRequiredFrequency)});
    }
    return list;
}

void getShadowMapSize(std::int32_t type, std::int32_t* width, std::int32_t* height) {
    // Types other than 0 to 3 keep this 512, so only type 0 yields a size of zero.
    std::int32_t size = 512;
    switch (type) {
        case 0:
            size = 0;
            break;  // no shadow map
        case 1:
            size = 1024;
            break;
        case 2:
            size = 2048;
            break;
        case 3:
            size = 4096;
            break;
        default:
            break;
    }
    if (width) *width = size;
    if (height) *height = size;
}

bool writePcConfigValue(const char* file, const char* section, const char* key,
                        std::int32_t value) {
    if (!file || !section || !key) return false;
    const std::string folder = folderOf(file);
    if (!folder.empty()) createFolders(folder);
    // The longest value, -2147483648, takes 11 characters and a terminator, so 16 bytes are
    // enough.
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    return win32::WritePrivateProfileStringA(section, key, text, file) != 0;
}

// A false result can leave a mix: if MultiSample fails, ScreenType and WindowMode are already new
// while ShadowType is still old.
bool PcConfig::write(const char* file) const {
    // Each value replaces the whole file; stopping at the first failure keeps the file as it was
    // when the folder or the disk refuses the first write.
    return writePcConfigValue(file, kSection, "ScreenType", screenType) &&
           writePcConfigValue(file, kSection, "WindowMode", windowMode) &&
           writePcConfigValue(file, kSection, "MultiSample", multiSample) &&
           writePcConfigValue(file, kSection, "ShadowType", shadowType);
}
