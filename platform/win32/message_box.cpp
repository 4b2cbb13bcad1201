// Message boxes: the text goes to standard error and to a short list tests read; the answer
// comes from the test setting.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/crt/crt_alloc.h"
#include "platform/win32/native_path.h"
#include "platform/win32/win32.h"

namespace win32 {
namespace {

std::atomic<int> g_answer{IDOK};
// Counts each box shown, including those dropped from the list; clearing the records does not
// reset it.
std::atomic<std::size_t> g_count{0};

struct KeptBox {
    platform::CrtString caption;
    platform::CrtString text;
    UINT type;
};
std::mutex g_boxesLock;
platform::CrtDeque<KeptBox> g_boxes;  // oldest first, at most MESSAGE_BOX_RECORDS_KEPT

// The buttons of a box type, in order.
std::vector<int> buttonsOf(UINT type) {
    // Only the low four bits choose the buttons; icon and default-button flags lie above them.
    // Type 0x124 leaves 4, which is MB_YESNO.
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

// Code page 932 as UTF-8 for the terminal; bytes that are not valid 932 pass as given.
std::string shown(const std::string& native) {
    std::string host;
    return detail::hostFromNative(native, host) ? host : native;
}

void keep(const std::string& caption, const std::string& text, UINT type) {
    std::lock_guard guard(g_boxesLock);
    // Makes room first, so the list stays within its limit and loses its oldest box.
    if (g_boxes.size() >= MESSAGE_BOX_RECORDS_KEPT) g_boxes.pop_front();
    g_boxes.push_back(KeptBox{platform::CrtString(caption.begin(), caption.end()),
                              platform::CrtString(text.begin(), text.end()), type});
}

}  // namespace

int MessageBoxA(HWND /*window*/, const char* text, const char* caption, UINT type) {
    const std::string captionText = caption != nullptr ? caption : "Error";
    const std::string bodyText = text != nullptr ? text : "";
    std::string line = shown(captionText);
    line += ": ";
    line += shown(bodyText);
    line += '\n';
    // The whole line goes out in one call and is flushed at once, so it is visible even if the
    // program stops right after.
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // The records hold the bytes as the caller gave them, not the converted text of the terminal.
    keep(captionText, bodyText, type);
    g_count.fetch_add(1);

    const std::vector<int> buttons = buttonsOf(type);
    const int answer = g_answer.load();
    // The set answer counts only if this box has such a button, so a caller does not get a reply
    // its box could not give.
    if (std::find(buttons.begin(), buttons.end(), answer) != buttons.end()) return answer;
    // Bits 8 to 11 hold the default button's index. With MB_YESNO, 0x104 gives index 1 and so
    // IDNO; 0x304 gives index 3, past the two buttons, and falls back to IDYES.
    const std::size_t defaultButton = (type >> 8) & 0xF;
    return defaultButton < buttons.size() ? buttons[defaultButton] : buttons[0];
}

// 0 restores the initial answer, IDOK.
void setMessageBoxAnswer(int answer) { g_answer.store(answer == 0 ? IDOK : answer); }

std::size_t messageBoxCount() { return g_count.load(); }

std::size_t messageBoxRecordCount() {
    std::lock_guard guard(g_boxesLock);
    return g_boxes.size();
}

MessageBoxRecord messageBoxRecord(std::size_t newestFirst) {
    std::lock_guard guard(g_boxesLock);
    if (newestFirst >= g_boxes.size()) return MessageBoxRecord{};
    // With five boxes kept, 0 reads index 4 and 4 reads index 0. The check above keeps the
    // subtraction from wrapping.
    const KeptBox& box = g_boxes[g_boxes.size() - 1 - newestFirst];
    return MessageBoxRecord{std::string(box.caption.begin(), box.caption.end()),
                            std::string(box.text.begin(), box.text.end()), box.type};
}

void clearMessageBoxRecords() {
    std::lock_guard guard(g_boxesLock);
    g_boxes.clear();
}

}  // namespace win32
