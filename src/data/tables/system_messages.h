// The system message tables: the numbered messages the screens show in the message balloon
// (speaker, name plate, balloon kind, voice and text) and two lists of plain texts, the
// information texts and the menu line-help texts, read from plain XML tables under
// "Saves/systemMessage/".
//
// One instance for the run, made on first use from the default heap (tag 45) with three empty
// lists and freed by destroy. A message's number is its row position in SysMess.xml. Loaded on
// the loading thread at start-up and only read afterwards on the game thread; no lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantor {

struct SystemMessage {
    std::int32_t chara = -1;        // speaking character; -1 none
    std::int32_t name = -1;         // name plate; -1 none
    std::int32_t buc = -1;          // -1 none
    std::int32_t balloonMode = -1;  // balloon kind 0..9; -1 none
    std::int32_t voiceNo = 0;
    std::string text;  // code page 932
};

class SystemMessageTables {
public:
    static constexpr const char* kMessagesFile = "Saves/systemMessage/SysMess.xml";
    static constexpr const char* kInfoTextsFile = "Saves/systemMessage/SysInfo.xml";
    static constexpr const char* kLineHelpFile = "Saves/systemMessage/Menu_Line_Help.xml";

    // The instance, made when there is none; null only when it cannot be allocated.
    static SystemMessageTables* instance();
    static void create();
    // Frees the lists and the instance; the next user makes a new, empty one.
    static void destroy();

    // Messages, information texts, line-help texts in that order, stopping at the first load
    // that fails; true only when all three were read.
    static bool loadAll();
    // False when the file cannot be read or parsed; the message list then keeps what it held,
    // else it holds the file's rows in order.
    static bool loadMessages();
    // Each empties its list, then reads the file's rows into it; false (list empty) when the
    // file cannot be read or parsed.
    static bool loadInfoTexts();
    static bool loadLineHelp();

    std::vector<SystemMessage> messages;
    std::vector<std::string> infoTexts;
    std::vector<std::string> lineHelpTexts;
};

// Message number index, or null when the index is negative or not below the message count.
const SystemMessage* getSystemMessage(std::int32_t index);

}  // namespace vantor
