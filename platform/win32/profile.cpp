// Private profile (initialisation) files: reading an integer key and writing a string key.
#include <sys/stat.h>

#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crt/crt_alloc.h"
#include "platform/win32/host_file.h"
#include "platform/win32/native_path.h"
#include "platform/win32/profile_text.h"

namespace win32 {
namespace {

using Status = detail::HostPath::Status;

// Larger files are not settings files; they read as missing and are never rewritten.
constexpr std::size_t kMaxFileSize = 16u << 20;

// Allocated once and never destroyed, so it stays usable while static objects are being torn down
// at exit.
std::mutex& writeMutex() {
    static std::mutex* m = new (platform::crtAllocate(sizeof(std::mutex))) std::mutex;
    return *m;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // Line ends are cut only at the back, which is where splitLines leaves them.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// Builds a string from b, so b must not be null; locate checks the key before it calls this.
bool sameName(std::string_view a, const char* b) {
    return detail::sameNameIgnoringCase(std::string(a), std::string(b));
}

// Lines with their line ends kept, so untouched lines are written back byte for byte.
std::vector<std::string_view> splitLines(std::string_view bytes) {
    // The views point into the caller's bytes, which must outlive them and stay unchanged.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        // A last line without '\n' runs to the end of the text: "a\nb" gives "a\n" and "b".
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        lines.push_back(bytes.substr(start, end - start));
        start = end;
    }
    return lines;
}

// The section name of a "[name]" line, or nullopt for other lines.
std::optional<std::string_view> sectionOf(std::string_view line, bool first) {
    // A UTF-8 byte order mark can precede only the first line. Left in place, it would hide the
    // '[' of a section there.
    if (first && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    line = trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    const std::size_t close = line.find(']');
    // Text after the bracket is ignored and a missing bracket takes the rest of the line, so "[ a
    // ] x" and "[a" both name section "a".
    return trim(close == std::string_view::npos ? line : line.substr(0, close));
}

// The key of a "key=value" line and its value; nullopt for other lines.
std::optional<std::pair<std::string_view, std::string_view>> entryOf(std::string_view line) {
    // The first '=' divides the line, so "a=b=c" has key "a" and value "b=c".
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return std::pair{trim(line.substr(0, equals)), trim(line.substr(equals + 1))};
}

// Positions in the list of lines given to locate. For the lines "[a]", "x=1", "[b]" and key "x" in
// section "a" they are 0, 2 and 1.
struct Located {
    std::size_t sectionLine = 0;  // the "[name]" line
    std::size_t sectionEnd = 0;   // one past the section's last line
    std::optional<std::size_t> keyLine;
};

// The first section of that name and, when a key is given, its first line of that key.
std::optional<Located> locate(const std::vector<std::string_view>& lines, const char* section,
                              const char* key) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = sectionOf(lines[i], i == 0);
        if (!name || !sameName(*name, section)) continue;
        // The section is taken to reach the end of the file until another header is met.
        Located found{i, lines.size(), std::nullopt};
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            // Any header ends the section, even one that repeats its name, so keys under a later
            // duplicate are not seen.
            if (sectionOf(lines[j], false)) {
                found.sectionEnd = j;
                break;
            }
            const auto entry = entryOf(lines[j]);
            // The loop runs on after a match because sectionEnd is still to be found; the keyLine
            // test keeps the first of several equal keys.
            if (key != nullptr && !found.keyLine && entry && sameName(entry->first, key)) {
                found.keyLine = j;
            }
        }
        return found;
    }
    return std::nullopt;
}

// Leading blanks, an optional sign and decimal digits, modulo 2^32.
UINT parseInteger(std::string_view text) {
    text = trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Unsigned arithmetic wraps without undefined behaviour. "12abc" stops at 'a' with 12, "-1"
    // gives 4294967295, and text with no leading digits gives 0.
    UINT value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10u + static_cast<UINT>(c - '0');
    }
    return negative ? 0u - value : value;
}

bool hasLineBreak(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\r' || *p == '\n') return true;
    }
    return false;
}

}  // namespace

namespace detail {

UINT profileInt(const std::string& bytes, const char* section, const char* key, int defaultValue) {
    const UINT fallback = static_cast<UINT>(defaultValue);
    const std::vector<std::string_view> lines = splitLines(bytes);
    const std::optional<Located> found = locate(lines, section, key);
    if (!found || !found->keyLine) return fallback;
    std::string_view value = entryOf(lines[*found->keyLine])->second;
    // One matching pair of quotes is removed, so a quoted 7 reads as 7. The size test keeps a lone
    // quote from serving as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    // An empty value counts as absent and gives the default, unlike text that is not a number,
    // which parses as 0.
    if (value.empty()) return fallback;
    return parseInteger(value);
}

// Returns the complete new text, or nullopt when there is nothing to remove. A null key removes
// the whole section, a null value removes the key's line, and otherwise the key is set, adding the
// section if needed.
std::optional<std::string> profileWithString(const std::string& bytes, const char* section,
                                             const char* key, const char* value) {
    const std::vector<std::string_view> views = splitLines(bytes);
    const std::optional<Located> found = locate(views, section, key);
    // Edits need strings of their own. The positions in found fit this list too, but only until a
    // line is inserted or erased.
    std::vector<std::string> lines(views.begin(), views.end());
    // New lines end in CRLF when the text has one anywhere or has no line break at all; only text
    // with bare '\n' gets '\n'.
    const std::string eol =
        bytes.find("\r\n") != std::string::npos || bytes.find('\n') == std::string::npos ? "\r\n"
                                                                                         : "\n";
    // Needed before anything is added after an unfinished last line: "x=1" and "y=2" would
    // otherwise merge into "x=1y=2".
    auto terminate = [&](std::size_t i) {
        if (lines[i].empty() || lines[i].back() != '\n') lines[i] += eol;
    };
    if (key == nullptr) {
        if (!found) return std::nullopt;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(found->sectionLine),
                    lines.begin() + static_cast<std::ptrdiff_t>(found->sectionEnd));
    } else if (value == nullptr) {
        if (!found || !found->keyLine) return std::nullopt;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*found->keyLine));
    } else {
        const std::string entry = std::string(key) + "=" + value;
        if (found && found->keyLine) {
            std::string& line = lines[*found->keyLine];
            const bool crlf = line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0;
            const bool lf = !line.empty() && line.back() == '\n';
            // The replaced line keeps its own ending, even when that differs from eol or is
            // absent.
            line = entry + (crlf ? "\r\n" : lf ? "\n" : "");
        } else if (found) {
            // The entry goes behind the section's last line that is not blank, which keeps the
            // blank lines before the next header. With "[a]", "x=1", "", "[b]" it is inserted at
            // 2. In a section without entries it follows the header.
            std::size_t at = found->sectionLine + 1;
            for (std::size_t i = found->sectionLine + 1; i < found->sectionEnd; ++i) {
                if (!trim(lines[i]).empty()) at = i + 1;
            }
            terminate(at - 1);
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry + eol);
        } else {
            if (!lines.empty()) terminate(lines.size() - 1);
            lines.push_back("[" + std::string(section) + "]" + eol);
            lines.push_back(entry + eol);
        }
    }
    std::string out;
    for (const std::string& line : lines) out += line;
    return out;
}

}  // namespace detail

UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue,
                           const char* fileName) {
    const UINT fallback = static_cast<UINT>(defaultValue);
    if (section == nullptr || key == nullptr || fileName == nullptr) return fallback;
    const detail::HostPath path = detail::resolveNative(fileName);
    // A missing file and a folder both read as the default, as does a file that readHostFile does
    // not return.
    if (path.status != Status::Found || path.stat.directory) return fallback;
    const std::optional<std::string> bytes = detail::readHostFile(path.host, kMaxFileSize);
    if (!bytes) return fallback;
    return detail::profileInt(*bytes, section, key, defaultValue);
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName) {
    // Names and values that would not read back as themselves are refused.
    if (section == nullptr || fileName == nullptr || hasLineBreak(section) ||
        std::string_view(section).find(']') != std::string_view::npos ||
        (key != nullptr &&
         (hasLineBreak(key) || std::string_view(key).find('=') != std::string_view::npos)) ||
        (value != nullptr && hasLineBreak(value))) {
        return detail::fail(ERROR_INVALID_PARAMETER);
    }
    // Held from lookup to replacement. Two threads that each changed the same old text would
    // otherwise lose one of the changes.
    std::lock_guard lock(writeMutex());
    const detail::HostPath path = detail::resolveNative(fileName);
    // A missing file is accepted and starts as empty text; a missing folder is an error.
    if (path.status != Status::Found && path.status != Status::LastMissing) {
        return detail::fail(path.missingError());
    }
    if (path.status == Status::Found && path.stat.directory) {
        return detail::fail(ERROR_ACCESS_DENIED);
    }
    std::string bytes;
    mode_t mode = 0644;
    if (path.status == Status::Found) {
        std::optional<std::string> old = detail::readHostFile(path.host, kMaxFileSize);
        // Going on with empty text here would replace the whole file with just the new entry.
        if (!old) return detail::fail(ERROR_ACCESS_DENIED);
        bytes = std::move(*old);
        struct stat info {};
        // The replacement gets the old file's permission bits, with the file type masked off; 0644
        // serves a new file or a failed stat.
        if (::stat(path.host.c_str(), &info) == 0) mode = info.st_mode & 07777;
    }

    const std::optional<std::string> out = detail::profileWithString(bytes, section, key, value);
    // Removing what is not there succeeds without touching the file or creating one.
    if (!out) return TRUE;
    const DWORD error = detail::replaceHostFile(path.host, *out, mode);
    return error == ERROR_SUCCESS ? TRUE : detail::fail(error);
}

}  // namespace win32
