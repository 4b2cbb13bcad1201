// Key-code and character tables of the keyboard (US and Japanese 106-key layouts).
#include "system/input/key_codes.h"

#include <array>

#include "system/input/standard_devices.h"
#include "platform/dinput/dinput.h"

namespace mgfx::keys {
namespace {

using namespace dinput;

// Turns a DirectInput key code into a keyboard usage and then into a character, in two separate
// steps. A 256-entry table, built at compile time and indexed by key code, gives mapKey the usage,
// flags and lock toggle; mapKey then adjusts the usage for the Japanese layout. Its result goes to
// keyCharacter, which works from the usage, the layout, the modifiers and the locks. No state is
// kept here: the caller owns the toggles and modifiers and passes them in.
enum : std::uint8_t {
    kNone = 0,
    kNoChar = 0x01,    // the key never gives a character
    kKeypad = 0x02,    // no character while Num Lock is set
    kModifier = 0x04,  // 'usage' holds the modifier bit
};

// One row of the table. A row that was never filled keeps handled false, which tells an unknown
// key code from a listed one.
struct Entry {
    std::uint8_t usage = 0;
    std::uint8_t flags = 0;
    std::uint8_t lock = 0;
    bool handled = false;
};

// Several key codes may share a usage, as DIK_EQUALS and DIK_CIRCUMFLEX do with 0x2E; the layout
// passed to keyCharacter then decides the character.
constexpr std::array<Entry, 256> buildTable() {
    std::array<Entry, 256> t{};
    auto key = [&t](DWORD dik, std::uint8_t usage, std::uint8_t flags = kNone,
                    std::uint8_t lock = 0) {
        t[dik] = Entry{usage, flags, lock, true};
    };

    key(DIK_ESCAPE, 0x29, kNoChar);
    const DWORD digits[] = {DIK_1, DIK_2, DIK_3, DIK_4, DIK_5, DIK_6, DIK_7, DIK_8, DIK_9, DIK_0};
    // The usage comes from the position in the list, so the order matters: DIK_1 gets 0x1E and
    // DIK_0, at index 9, gets 0x27. The letters, keypad and function keys are numbered the same
    // way.
    for (int i = 0; i < 10; ++i) key(digits[i], static_cast<std::uint8_t>(0x1E + i));
    key(DIK_MINUS, 0x2D);
    key(DIK_EQUALS, 0x2E);
    key(DIK_CIRCUMFLEX, 0x2E);
    key(DIK_BACK, 0x2A);
    key(DIK_TAB, 0x2B);
    key(DIK_RETURN, 0x28);
    key(DIK_SPACE, 0x2C);
    const DWORD letters[26] = {DIK_A, DIK_B, DIK_C, DIK_D, DIK_E, DIK_F, DIK_G, DIK_H, DIK_I,
                               DIK_J, DIK_K, DIK_L, DIK_M, DIK_N, DIK_O, DIK_P, DIK_Q, DIK_R,
                               DIK_S, DIK_T, DIK_U, DIK_V, DIK_W, DIK_X, DIK_Y, DIK_Z};
    for (int i = 0; i < 26; ++i) key(letters[i], static_cast<std::uint8_t>(0x04 + i));
    key(DIK_LBRACKET, 0x2F);
    key(DIK_RBRACKET, 0x30);
    key(DIK_SEMICOLON, 0x33);
    key(DIK_APOSTROPHE, 0x34);
    key(DIK_COLON, 0x34);
    key(DIK_GRAVE, 0x35);
    key(DIK_BACKSLASH, 0x31);
    key(DIK_COMMA, 0x36);
    key(DIK_PERIOD, 0x37);
    key(DIK_SLASH, 0x38);
    key(DIK_AT, 0x2F);
    key(DIK_YEN, 0x89);
    key(DIK_MULTIPLY, 0x55);
    key(DIK_SUBTRACT, 0x56);
    key(DIK_ADD, 0x57);
    key(DIK_DIVIDE, 0x54);
    key(DIK_NUMPADENTER, 0x58);
    const DWORD pad[] = {DIK_NUMPAD1, DIK_NUMPAD2, DIK_NUMPAD3, DIK_NUMPAD4,
                         DIK_NUMPAD5, DIK_NUMPAD6, DIK_NUMPAD7, DIK_NUMPAD8,
                         DIK_NUMPAD9, DIK_NUMPAD0, DIK_DECIMAL};
    // NUMPAD1 to NUMPAD9 take 0x59 to 0x61, NUMPAD0 takes 0x62 and DECIMAL 0x63; keyCharacter
    // relies on this numbering.
    for (int i = 0; i < 11; ++i) key(pad[i], static_cast<std::uint8_t>(0x59 + i), kKeypad);
    key(DIK_CAPITAL, 0x39, kNoChar, KEY_LOCK_CAPS);
    key(DIK_NUMLOCK, 0x53, kNoChar, KEY_LOCK_NUM);
    key(DIK_SCROLL, 0x47, kNoChar, KEY_LOCK_SCROLL);
    const DWORD functions[] = {DIK_F1, DIK_F2, DIK_F3, DIK_F4,  DIK_F5,  DIK_F6,
                               DIK_F7, DIK_F8, DIK_F9, DIK_F10, DIK_F11, DIK_F12};
    for (int i = 0; i < 12; ++i) key(functions[i], static_cast<std::uint8_t>(0x3A + i), kNoChar);
    key(DIK_SYSRQ, 0x46, kNoChar);
    key(DIK_PAUSE, 0x48, kNoChar);
    key(DIK_INSERT, 0x49, kNoChar, KEY_LOCK_INSERT);
    key(DIK_HOME, 0x4A, kNoChar);
    key(DIK_PRIOR, 0x4B, kNoChar);
    key(DIK_DELETE, 0x4C, kNoChar);
    key(DIK_END, 0x4D, kNoChar);
    key(DIK_NEXT, 0x4E, kNoChar);
    key(DIK_RIGHT, 0x4F, kNoChar);
    key(DIK_LEFT, 0x50, kNoChar);
    key(DIK_DOWN, 0x51, kNoChar);
    key(DIK_UP, 0x52, kNoChar);
    key(DIK_APPS, 0x65, kNoChar);
    key(DIK_KANA, 0x88, kNoChar);
    key(DIK_CONVERT, 0x8A, kNoChar);
    key(DIK_NOCONVERT, 0x8B, kNoChar);
    key(DIK_KANJI, 0x35, kNoChar);
    // From here the second argument is a bit for the modifier mask, not a usage. The eight bits
    // are distinct, so left and right keys can be held and released independently.
    key(DIK_LCONTROL, 0x01, kModifier);
    key(DIK_LSHIFT, 0x02, kModifier);
    key(DIK_LMENU, 0x04, kModifier);
    key(DIK_LWIN, 0x08, kModifier);
    key(DIK_RCONTROL, 0x10, kModifier);
    key(DIK_RSHIFT, 0x20, kModifier);
    key(DIK_RMENU, 0x40, kModifier);
    key(DIK_RWIN, 0x80, kModifier);
    return t;
}

constexpr std::array<Entry, 256> kTable = buildTable();

// Characters of the punctuation usages: US, US with Shift, Japanese, Japanese with Shift.
struct Punctuation {
    std::uint8_t usage;
    std::uint8_t chars[4];
};
// Searched by usage, so the order of rows is free. A 0 means that the usage has no character in
// that layout.
constexpr Punctuation kPunctuation[] = {
    {0x2D, {0x2D, 0x5F, 0x2D, 0x3D}}, {0x2E, {0x3D, 0x2B, 0x5E, 0x7E}},
    {0x2F, {0x5B, 0x7B, 0x40, 0x60}}, {0x30, {0x5D, 0x7D, 0x5B, 0x7B}},
    {0x31, {0x5C, 0x7C, 0, 0}},       {0x32, {0, 0, 0x5D, 0x7D}},
    {0x33, {0x3B, 0x3A, 0x3B, 0x2B}}, {0x34, {0x27, 0x22, 0x3A, 0x2A}},
    {0x35, {0x60, 0x7E, 0, 0}},       {0x36, {0x2C, 0x3C, 0x2C, 0x3C}},
    {0x37, {0x2E, 0x3E, 0x2E, 0x3E}}, {0x38, {0x2F, 0x3F, 0x2F, 0x3F}},
    {0x87, {0, 0, 0x5C, 0x7C}},       {0x89, {0, 0, 0x5C, 0x5F}},
};

// Shifted digit keys 1..9, 0 (0: none).
constexpr char kShiftedDigitsUs[10] = {'!', '@', '#', '$', '%', '^', '&', '*', '(', ')'};
constexpr char kShiftedDigitsJp[10] = {'!', '"', '#', '$', '%', '&', '\'', '(', ')', 0};

}  // namespace

// Translates without changing any toggle: the lock to flip is returned for the caller to apply. Of
// the locks passed in, Num Lock alone affects the result, through the no-character bit of keypad
// keys.
KeyMapping mapKey(std::uint32_t dik, bool japanese, std::uint32_t locks) {
    KeyMapping m;
    // The range test must come first, as it guards the index. An unknown code returns the default
    // mapping, whose kind is Ignored.
    if (dik >= kTable.size() || !kTable[dik].handled) return m;
    const Entry& e = kTable[dik];
    if ((e.flags & kModifier) != 0) {
        m.kind = KeyKind::Modifier;
        m.modifier = e.usage;
        return m;
    }
    std::uint16_t usage = e.usage;
    bool noChar = (e.flags & kNoChar) != 0 || ((e.flags & kKeypad) != 0 && (locks & KEY_LOCK_NUM));
    if (japanese) {
        // Key codes name positions that carry other characters on the Japanese layout.
        // DIK_LBRACKET moves from 0x2F to 0x30, which leaves 0x2F to DIK_AT.
        switch (dik) {
            case DIK_0:
                noChar = true;
                break;
            case DIK_LBRACKET:
                usage = 0x30;
                break;
            case DIK_RBRACKET:
                usage = 0x32;
                break;
            case DIK_BACKSLASH:
                usage = 0x87;
                break;
            default:
                break;
        }
    }
    m.kind = KeyKind::Key;
    // The bit sits above the usage, so the low 8 bits still identify the key: DIK_F1 becomes
    // 0x803A, DIK_A plain 0x04.
    m.code = static_cast<std::uint16_t>(usage | (noChar ? KEY_NO_CHARACTER : 0));
    m.lock = e.lock;
    return m;
}

// Tries the ranges and fixed cases first and the punctuation table last; a usage found in none of
// them gives 0.
std::uint16_t keyCharacter(std::uint16_t code, bool japanese, std::uint32_t modifiers,
                           std::uint32_t locks) {
    if ((code & KEY_NO_CHARACTER) != 0) return 0;
    const std::uint32_t usage = code & 0xFF;
    const bool shift = (modifiers & 0x22) != 0;  // left or right Shift
    if (usage >= 0x04 && usage <= 0x1D) {
        // Shift and Caps Lock cancel each other: usage 0x04 gives 'A' with one of them and 'a'
        // with both or neither.
        const bool upper = shift != ((locks & KEY_LOCK_CAPS) != 0);
        return static_cast<std::uint16_t>((upper ? 'A' : 'a') + (usage - 0x04));
    }
    if (usage >= 0x1E && usage <= 0x27) {
        const std::uint32_t i = usage - 0x1E;  // keys 1..9, 0
        if (japanese && usage == 0x27) return 0;
        // Usage 0x1F has i = 1 and gives '2' without Shift; with Shift it gives '@' on the US
        // layout and a double quote on the Japanese one. Zero needs its own case because its usage
        // follows that of 9.
        if (!shift) return static_cast<std::uint16_t>(usage == 0x27 ? '0' : '1' + i);
        return static_cast<std::uint16_t>(japanese ? kShiftedDigitsJp[i] : kShiftedDigitsUs[i]);
    }
    switch (usage) {
        case 0x28:
            return 10;
        case 0x2A:
            return 8;
        case 0x2B:
            return 9;
        case 0x2C:
            return 32;
        case 0x54:
            return '/';
        case 0x55:
            return '*';
        case 0x56:
            return '-';
        case 0x57:
            return '+';
        case 0x58:
            return 10;
        case 0x62:
            return '0';
        case 0x63:
            return '.';
        default:
            break;
    }
    // Usages 0x62 and 0x63 were answered in the switch, so this run covers 1 to 9: 0x5D gives '5'.
    if (usage >= 0x59 && usage <= 0x61) return static_cast<std::uint16_t>('1' + (usage - 0x59));
    for (const Punctuation& p : kPunctuation) {
        // Usage 0x33 with Shift on the Japanese layout picks index 2 + 1 = 3, which holds 0x2B.
        if (p.usage == usage) return p.chars[(japanese ? 2 : 0) + (shift ? 1 : 0)];
    }
    return 0;
}

}  // namespace mgfx::keys
