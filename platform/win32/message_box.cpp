// Message boxes: the text goes to standard error, the answer comes from the test setting.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/win32.h"

namespace win32 {
namespace {

std::atomic<int> g_answer{IDOK};
std::atomic<std::size_t> g_count{0};

// The buttons of a box type, in order.
std::vector<int> buttonsOf(UINT type) {
    switch (type & 0xF) {
        case MB_OKCANCEL:
            return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE:
            return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL:
            return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO:
            return {IDYES, IDNO};
        case MB_RETRYCANCEL:
            return {IDRETRY, IDCANCEL};
        default:
            return {IDOK};
    }
}

}  // namespace

int MessageBoxA(HWND /*window*/, const char* text, const char* caption, UINT type) {
    std::string line = caption != nullptr ? caption : "Error";
    line += ": ";
    line += text != nullptr ? text : "";
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    g_count.fetch_add(1);

    const std::vector<int> buttons = buttonsOf(type);
    const int answer = g_answer.load();
    if (std::find(buttons.begin(), buttons.end(), answer) != buttons.end()) return answer;
    const std::size_t defaultButton = (type >> 8) & 0xF;
    return defaultButton < buttons.size() ? buttons[defaultButton] : buttons[0];
}

void setMessageBoxAnswer(int answer) { g_answer.store(answer == 0 ? IDOK : answer); }

std::size_t messageBoxCount() { return g_count.load(); }

}  // namespace win32
