// Native path text: _fullpath, ANSI character walking, and name comparison and patterns.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win32/native_path.h"

namespace win32 {
namespace detail {
namespace {

// Treats native path text as characters of one or two bytes, with CharNextA setting the step.
// fullNativePath picks a starting point (a network root, the current directory or a drive's root)
// and lets appendComponents apply the dots on top of it. Name comparison and pattern matching both
// read their text through nextUnit, so they agree on which characters are equal. The host is asked
// only for the current directory; no path is checked for existence.
constexpr char kCurrentDrive = 'Z';

bool isSeparator(char c) { return c == '\\' || c == '/'; }
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

struct SplitPath {
    std::vector<std::string> parts;
    bool trailing = false;  // the text ended in a separator
};

// Appends the components of 'text' to 'out', applying "." and ".." (never above the root).
void appendComponents(const char* text, SplitPath& out) {
    std::string current;
    auto flush = [&] {
        if (current == "..") {
            if (!out.parts.empty()) out.parts.pop_back();
        } else if (!current.empty() && current != ".") {
            out.parts.push_back(current);
        }
        current.clear();
    };
    for (const char* p = text; *p != '\0';) {
        const char* next = CharNextA(p);
        // The bytes 0x95 0x5C are one character in code page 932. The step over them is two bytes,
        // so the 0x5C goes into the name instead of ending it.
        if (next == p + 1 && isSeparator(*p)) {
            flush();
            // Set by a separator and cleared by the next character, so at the end it tells how the
            // text closed.
            out.trailing = true;
        } else {
            current.append(p, next);
            out.trailing = false;
        }
        p = next;
    }
    // The last component has no separator behind it to trigger this.
    flush();
}

// One character as a comparable unit, and the text after it: ASCII letters folded, a
// double-byte character whole.
unsigned nextUnit(const char*& p) {
    const char* next = CharNextA(p);
    const auto byte = static_cast<unsigned char>(*p);
    // The 0x10000 bit keeps double-byte units apart from single bytes: 0x83 0x61 becomes 0x18361,
    // and its second byte is not folded as the letter 'a'.
    const unsigned unit = next == p + 2
                              ? 0x10000u | byte << 8 | static_cast<unsigned char>(p[1])
                              : static_cast<unsigned char>(upper(static_cast<char>(byte)));
    p = next;
    return unit;
}

std::vector<unsigned> unitsOf(const std::string& text) {
    std::vector<unsigned> units;
    for (const char* p = text.c_str(); *p != '\0';) units.push_back(nextUnit(p));
    return units;
}

}  // namespace

bool fullNativePath(const char* path, std::string& out) {
    const char* text = path == nullptr ? "" : path;
    SplitPath split;
    if (isSeparator(text[0]) && isSeparator(text[1])) {
        // A network path: "\\server\share" is its root.
        const char* p = text + 2;
        out = "\\\\";
        // The first pass copies the server and the second the share. Later components start from
        // an empty list, so ".." cannot remove either: "\\s\d\a\..\b" becomes "\\s\d\b".
        for (int field = 0; field < 2 && *p != '\0'; ++field) {
            if (field == 1) out += '\\';
            while (*p != '\0' && !isSeparator(*p)) {
                const char* next = CharNextA(p);
                out.append(p, next);
                p = next;
            }
            if (isSeparator(*p)) ++p;
        }
        appendComponents(p, split);
        for (const std::string& part : split.parts) out += '\\' + part;
        if (split.trailing && !split.parts.empty()) out += '\\';
        return true;
    }
    const char* rest = text;
    char drive = kCurrentDrive;  // as the caller spelled it
    const bool driveGiven = isAsciiLetter(text[0]) && text[1] == ':';
    if (driveGiven) {
        drive = text[0];
        rest = text + 2;
    }
    // Relative paths, and drive-relative ones on the current drive, start at the current
    // directory; another drive's current directory is its root.
    if (!isSeparator(*rest) && (!driveGiven || upper(drive) == kCurrentDrive)) {
        std::string cwd;
        if (!currentNativeDirectory(cwd)) return false;
        // A letter given by the caller keeps its case, so "z:a" yields a path that starts with
        // "z:".
        if (!driveGiven) drive = cwd[0];
        // The current directory goes in first so that ".." can climb out of it: "..\x" in "Z:\a\b"
        // gives "Z:\a\x". The offset skips the letter and colon.
        appendComponents(cwd.c_str() + 2, split);
    }
    split.trailing = false;
    appendComponents(rest, split);
    out.assign({drive, ':', '\\'});
    for (std::size_t i = 0; i < split.parts.size(); ++i) {
        if (i != 0) out += '\\';
        out += split.parts[i];
    }
    // A bare root already ends in its separator and must not get a second one.
    if (split.trailing && !split.parts.empty()) out += '\\';
    return true;
}

bool hostToNative(const std::string& hostPath, std::string& native) {
    std::string text;
    if (!nativeFromHost(hostPath, text)) return false;
    native.assign({kCurrentDrive, ':'});
    if (text.empty() || text == "/") {
        native += '\\';
        return true;
    }
    // '/' is never a trail byte in code page 932, so every one left is a separator.
    for (char c : text) native += c == '/' ? '\\' : c;
    return true;
}

bool currentNativeDirectory(std::string& native) {
    char* cwd = getcwd(nullptr, 0);  // glibc allocates the exact size
    if (cwd == nullptr) return false;
    const bool named = hostToNative(cwd, native);
    std::free(cwd);
    // Set after free, which might otherwise overwrite it.
    if (!named) errno = EILSEQ;
    return named;
}

bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    return sameNameIgnoringCase(a.c_str(), b.c_str());
}

bool sameNameIgnoringCase(const char* a, const char* b) {
    while (*a != '\0' && *b != '\0') {
        if (nextUnit(a) != nextUnit(b)) return false;
    }
    // Both texts must end together, so "ab" does not equal "abc".
    return *a == '\0' && *b == '\0';
}

// A '*' first takes nothing. On a later mismatch the latest '*' takes one more character and
// matching restarts behind it. For "a*c" on "abcc" the star takes nothing, then "b", then "bc",
// which matches. Both texts are compared as units, so '?' takes a double-byte character whole.
bool matchesPattern(const std::string& pattern, const std::string& name) {
    const std::vector<unsigned> p = unitsOf(pattern);
    const std::vector<unsigned> n = unitsOf(name);
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t pi = 0, ni = 0, star = kNone, starName = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            starName = ni;
        } else if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (star != kNone) {
            pi = star + 1;
            ni = ++starName;
        } else {
            return false;
        }
    }
    while (pi < p.size() && (p[pi] == '*' || p[pi] == '.')) ++pi;
    // For "*.*" on "readme" the star takes the whole name, the loop above skips the remaining
    // ".*", and the match succeeds.
    return pi == p.size();
}

bool hasWildcards(const std::string& name) {
    for (const char* p = name.c_str(); *p != '\0';) {
        const char* next = CharNextA(p);
        if (next == p + 1 && (*p == '*' || *p == '?')) return true;
        p = next;
    }
    return false;
}

}  // namespace detail

char* FullPath(char* absolutePath, const char* relativePath, std::size_t maxLength) {
    std::string full;
    if (!detail::fullNativePath(relativePath, full)) return nullptr;
    if (absolutePath == nullptr) {
        // As the C runtime does: a buffer of its own, for the caller to free().
        auto* copy = static_cast<char*>(std::malloc(full.size() + 1));
        if (copy != nullptr) std::memcpy(copy, full.c_str(), full.size() + 1);
        return copy;
    }
    // The limit counts the terminating null: "Z:\a" needs 5 bytes. A smaller buffer is left as it
    // was.
    if (full.size() + 1 > maxLength) {
        errno = ERANGE;
        return nullptr;
    }
    std::memcpy(absolutePath, full.c_str(), full.size() + 1);
    return absolutePath;
}

// Null and the end of the text come back unchanged. A lead byte directly before the terminator
// counts as one byte; stepping two would carry the loops that use this past the end of the text.
const char* CharNextA(const char* text) {
    if (text == nullptr || *text == '\0') return text;
    if (IsDBCSLeadByte(static_cast<unsigned char>(*text)) && text[1] != '\0') return text + 2;
    return text + 1;
}

BOOL IsDBCSLeadByte(unsigned char byte) {
    // The bytes between the two ranges, 0xA0 to 0xDF, stand alone; half-width katakana lie there.
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC) ? TRUE : FALSE;
}

}  // namespace win32
