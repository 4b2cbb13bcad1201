// GetFullPathNameA/W over the native full path of the file calls.
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/win32/native_path.h"
#include "platform/win32/win32_paths.h"

namespace win32 {
namespace {

// The full path in code page 932; false with the last error set.
bool fullPathOf(const char* fileName, std::string& full) {
    if (fileName == nullptr) return detail::fail(ERROR_INVALID_PARAMETER) != FALSE;
    if (fileName[0] == '\0') return detail::fail(ERROR_INVALID_NAME) != FALSE;
    // errno carries the reason for a failure, so it is read before any other call can change it.
    if (!detail::fullNativePath(fileName, full)) {
        return detail::fail(detail::errorFromErrno(errno, ERROR_INVALID_NAME)) != FALSE;
    }
    return true;
}

// Copies 'text' (length units) with its terminator when it fits; answers as the call does.
template <class Char>
DWORD answer(const Char* text, std::size_t length, DWORD bufferLength, Char* buffer,
             Char** filePart) {
    // Cleared first, so a caller whose buffer is too small, or whose path ends in a separator,
    // gets null and not a stale pointer.
    if (filePart != nullptr) *filePart = nullptr;
    // The size needed counts the terminator, while success returns the length without it. For the
    // 8 characters of C:\a.txt a buffer of 8 gets the answer 9 and stays untouched; a buffer of 9
    // is filled and gets 8.
    if (buffer == nullptr || length + 1 > bufferLength) return static_cast<DWORD>(length + 1);
    std::memcpy(buffer, text, (length + 1) * sizeof(Char));
    if (filePart != nullptr) {
        // Walked by character: a trail byte 0x5C of the narrow form is no separator.
        std::size_t start = 0;
        // Starts true so that an empty text yields no file part.
        bool endsInSeparator = true;
        for (std::size_t i = 0; i < length; ++i) {
            endsInSeparator = false;
            if constexpr (sizeof(Char) == 1) {
                const char* p = reinterpret_cast<const char*>(buffer + i);
                // A two-byte character is skipped whole: one step here, one by the loop.
                if (CharNextA(p) == p + 2) {
                    ++i;
                    continue;
                }
            }
            if (buffer[i] == Char('\\')) {
                start = i + 1;
                endsInSeparator = true;
            }
        }
        // Points into the caller's buffer, just past the last separator: offset 7 in C:\dir\a.txt.
        if (!endsInSeparator) *filePart = buffer + start;
    }
    return static_cast<DWORD>(length);
}

}  // namespace

DWORD GetFullPathNameA(const char* fileName, DWORD bufferLength, char* buffer, char** filePart) {
    std::string full;
    if (!fullPathOf(fileName, full)) return 0;
    return answer(full.c_str(), full.size(), bufferLength, buffer, filePart);
}

DWORD GetFullPathNameW(const char16_t* fileName, DWORD bufferLength, char16_t* buffer,
                       char16_t** filePart) {
    if (fileName == nullptr) return detail::fail(ERROR_INVALID_PARAMETER), 0;
    // Wide names take a round trip through code page 932, so both forms share one path routine.
    // Each conversion runs twice, first for the size and then for the text; the length -1 makes
    // both counts include the terminator.
    const int narrowLength = WideCharToMultiByte(CP_SHIFT_JIS, fileName, -1, nullptr, 0);
    if (narrowLength <= 0) return detail::fail(ERROR_INVALID_NAME), 0;
    std::string narrow(static_cast<std::size_t>(narrowLength), '\0');
    if (WideCharToMultiByte(CP_SHIFT_JIS, fileName, -1, narrow.data(), narrowLength) <= 0) {
        return detail::fail(ERROR_INVALID_NAME), 0;
    }
    std::string full;
    // Passed as a C string because 'narrow' holds the converted terminator as its last element.
    if (!fullPathOf(narrow.c_str(), full)) return 0;
    const int wideLength = MultiByteToWideChar(CP_SHIFT_JIS, full.c_str(), -1, nullptr, 0);
    if (wideLength <= 0) return detail::fail(ERROR_INVALID_NAME), 0;
    std::u16string wide(static_cast<std::size_t>(wideLength), u'\0');
    if (MultiByteToWideChar(CP_SHIFT_JIS, full.c_str(), -1, wide.data(), wideLength) <= 0) {
        return detail::fail(ERROR_INVALID_NAME), 0;
    }
    // Drops the terminator from the count. Lengths here are UTF-16 units, so a two-byte character
    // counts once, not twice as in the narrow call.
    return answer(wide.c_str(), static_cast<std::size_t>(wideLength - 1), bufferLength, buffer,
                  filePart);
}

}  // namespace win32
