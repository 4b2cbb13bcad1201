// The display names of the 678 characters, made once from their enumeration names: the party and
// the named townsfolk by name, the townspeople with lines by their speaker's name, the rest by
// kind and number.
#include <cstddef>
#include <string>

#include "event/chara/chara_data_table.h"

namespace {

// The named townsfolk past the eight that speak.
constexpr const char* kCharaNamedExtra[] = {"Jorun", "Kasimir", "Liesl",  "Matthis",
                                            "Nelda", "Olav",    "Pirkko", "Rune"};

// Whether name starts with prefix; rest := the text after it.
bool charaNameAfter(const std::string& name, const char* prefix, std::string& rest) {
    const std::string head = prefix;
    if (name.rfind(head, 0) != 0) return false;
    rest = name.substr(head.size());
    return true;
}

int charaNameNumber(const std::string& digits) {
    int value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return digits.empty() ? -1 : value;
}

std::string charaDisplayNameOf(std::int32_t charaId) {
    const std::string name = getCharaEnumName(charaId);
    const char* speaker = findSpeakerName(charaId);
    if (speaker != nullptr && speaker[0] != '\0') return speaker;
    std::string rest;
    if (charaNameAfter(name, "CHARA_NC", rest)) {
        const int n = charaNameNumber(rest);
        if (n >= 8 && n < 16) return kCharaNamedExtra[n - 8];
        return "Townsfolk " + rest;
    }
    if (charaNameAfter(name, "CHARA_NPC", rest)) return "Villager " + rest;
    if (charaNameAfter(name, "CHARA_MON", rest)) return "Monster " + rest;
    if (charaNameAfter(name, "CHARA_PROP", rest)) return "Object " + rest;
    if (charaNameAfter(name, "CHARA_", rest)) return rest;
    return "Character " + std::to_string(charaId);
}

// Longest name plus its end; a longer one would be cut (none is).
constexpr std::size_t kCharaDisplayNameSize = 48;

struct CharaDisplayNameTable {
    char names[kCharaCount][kCharaDisplayNameSize];
};

// Static storage rather than strings: a process-wide heap copy would outlive the engine heap's
// report at shut-down.
const CharaDisplayNameTable& charaDisplayNames() {
    static const CharaDisplayNameTable table = [] {
        CharaDisplayNameTable out{};
        for (std::int32_t id = 0; id < kCharaCount; ++id) {
            const std::string name = charaDisplayNameOf(id);
            name.copy(out.names[id], kCharaDisplayNameSize - 1);
        }
        return out;
    }();
    return table;
}

}  // namespace

const char* getCharaDisplayName(std::int32_t charaId) {
    if (charaId < 0 || charaId >= kCharaCount) return nullptr;
    return charaDisplayNames().names[charaId];
}
