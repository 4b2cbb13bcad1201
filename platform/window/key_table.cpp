// USB keyboard usages to DirectInput key codes.
#include "platform/window/key_table.h"

#include <array>

namespace desktop {
namespace {

using namespace dinput;

// Translates a USB keyboard usage to a DirectInput key code through a 256-entry table that is
// filled at compile time and indexed by the usage itself. Entries not assigned here stay 0, which
// callers read as "no such key". The table describes a US keyboard; the lookup answers the few
// places that differ on a Japanese one before it falls back to the table.
constexpr std::array<DWORD, 256> buildUsTable() {
    std::array<DWORD, 256> t{};
    const DWORD letters[26] = {DIK_A, DIK_B, DIK_C, DIK_D, DIK_E, DIK_F, DIK_G, DIK_H, DIK_I,
                               DIK_J, DIK_K, DIK_L, DIK_M, DIK_N, DIK_O, DIK_P, DIK_Q, DIK_R,
                               DIK_S, DIK_T, DIK_U, DIK_V, DIK_W, DIK_X, DIK_Y, DIK_Z};
    for (int i = 0; i < 26; ++i) t[0x04 + i] = letters[i];
    const DWORD digits[10] = {DIK_1, DIK_2, DIK_3, DIK_4, DIK_5,
                              DIK_6, DIK_7, DIK_8, DIK_9, DIK_0};
    // USB orders the digits 1 to 9 and then 0, so the array ends with DIK_0, which lands on 0x27.
    for (int i = 0; i < 10; ++i) t[0x1E + i] = digits[i];
    t[0x28] = DIK_RETURN;
    t[0x29] = DIK_ESCAPE;
    t[0x2A] = DIK_BACK;
    t[0x2B] = DIK_TAB;
    t[0x2C] = DIK_SPACE;
    t[0x2D] = DIK_MINUS;
    t[0x2E] = DIK_EQUALS;
    t[0x2F] = DIK_LBRACKET;
    t[0x30] = DIK_RBRACKET;
    t[0x31] = DIK_BACKSLASH;
    t[0x32] = DIK_BACKSLASH;  // the key left of Return on ISO keyboards sits on the same code
    t[0x33] = DIK_SEMICOLON;
    t[0x34] = DIK_APOSTROPHE;
    t[0x35] = DIK_GRAVE;
    t[0x36] = DIK_COMMA;
    t[0x37] = DIK_PERIOD;
    t[0x38] = DIK_SLASH;
    t[0x39] = DIK_CAPITAL;
    const DWORD functions[12] = {DIK_F1, DIK_F2, DIK_F3, DIK_F4,  DIK_F5,  DIK_F6,
                                 DIK_F7, DIK_F8, DIK_F9, DIK_F10, DIK_F11, DIK_F12};
    for (int i = 0; i < 12; ++i) t[0x3A + i] = functions[i];
    t[0x46] = DIK_SYSRQ;
    t[0x47] = DIK_SCROLL;
    t[0x48] = DIK_PAUSE;
    t[0x49] = DIK_INSERT;
    t[0x4A] = DIK_HOME;
    t[0x4B] = DIK_PRIOR;
    t[0x4C] = DIK_DELETE;
    t[0x4D] = DIK_END;
    t[0x4E] = DIK_NEXT;
    t[0x4F] = DIK_RIGHT;
    t[0x50] = DIK_LEFT;
    t[0x51] = DIK_DOWN;
    t[0x52] = DIK_UP;
    t[0x53] = DIK_NUMLOCK;
    t[0x54] = DIK_DIVIDE;
    t[0x55] = DIK_MULTIPLY;
    t[0x56] = DIK_SUBTRACT;
    t[0x57] = DIK_ADD;
    t[0x58] = DIK_NUMPADENTER;
    const DWORD keypad[10] = {DIK_NUMPAD1, DIK_NUMPAD2, DIK_NUMPAD3, DIK_NUMPAD4, DIK_NUMPAD5,
                              DIK_NUMPAD6, DIK_NUMPAD7, DIK_NUMPAD8, DIK_NUMPAD9, DIK_NUMPAD0};
    // The keypad also puts 0 last: 0x59 is DIK_NUMPAD1 and 0x62 is DIK_NUMPAD0.
    for (int i = 0; i < 10; ++i) t[0x59 + i] = keypad[i];
    t[0x63] = DIK_DECIMAL;
    t[0x64] = DIK_OEM_102;
    t[0x65] = DIK_APPS;
    // International keys of Japanese keyboards: Ro, Katakana/Hiragana, Yen, Henkan, Muhenkan.
    t[0x87] = DIK_ABNT_C1;
    // DIK_KANA is shared with 0x92 and 0x93, so a key code does not lead back to a single usage.
    t[0x88] = DIK_KANA;
    t[0x89] = DIK_YEN;
    t[0x8A] = DIK_CONVERT;
    t[0x8B] = DIK_NOCONVERT;
    // Language keys: Katakana, Hiragana, Zenkaku/Hankaku.
    t[0x92] = DIK_KANA;
    t[0x93] = DIK_KANA;
    t[0x94] = DIK_KANJI;
    // The modifiers run Ctrl, Shift, Alt (MENU), Win, first the left four and then the right four.
    t[0xE0] = DIK_LCONTROL;
    t[0xE1] = DIK_LSHIFT;
    t[0xE2] = DIK_LMENU;
    t[0xE3] = DIK_LWIN;
    t[0xE4] = DIK_RCONTROL;
    t[0xE5] = DIK_RSHIFT;
    t[0xE6] = DIK_RMENU;
    t[0xE7] = DIK_RWIN;
    return t;
}

constexpr std::array<DWORD, 256> kUsTable = buildUsTable();

}  // namespace

DWORD directInputKeyOf(int usage, bool japanese) {
    // This must come before the indexing below: a negative usage or one from 256 up answers 0.
    if (usage < 0 || usage >= static_cast<int>(kUsTable.size())) return 0;
    // Only these four usages change: 0x2E gives DIK_CIRCUMFLEX instead of DIK_EQUALS, while 0x04
    // still reaches the table and gives DIK_A.
    if (japanese) {
        switch (usage) {
            case 0x2E:
                return DIK_CIRCUMFLEX;
            case 0x2F:
                return DIK_AT;
            case 0x34:
                return DIK_COLON;
            case 0x35:
                return DIK_KANJI;
            default:
                break;
        }
    }
    return kUsTable[static_cast<std::size_t>(usage)];
}

}  // namespace desktop
