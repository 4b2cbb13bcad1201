// One page of a message balloon: who speaks, how the page is placed and framed, its voice and
// its text (code page 932, with the text mark-up). Pages come from code, from the system-message
// table or from an event's message file. Plain data; copies copy every field.
#pragma once

#include <cstdint>
#include <string>

namespace vantor {
struct SystemMessage;
}

struct BalloonMessage {
    std::int32_t kind = 0;            // page kind 0..9
    std::int32_t characterId = -1;    // the speaker; kinds 0 and 1 place the window at it
    std::int32_t reserved = 0;        // carried unchanged
    std::int32_t speakerNameId = -1;  // 0..95 names a speaker; any other value none
    std::int32_t talkMotion = 0;      // carried for the event balloon's talk acting
    std::int32_t talkExpression = 0;  // carried for the event balloon's talk acting
    std::int32_t voice = -1;          // added to the balloon's voice base; -1 none
    std::int32_t windowKind = 0;      // frame layout kind 0..4
    std::string text;
    std::int32_t pageIndex = 0;  // written only into the copies of Balloon::getPageHistory

    // By the message's balloon mode: 0, 1, 2, 3, 6, 8 give (kind, window kind) (0, 0), (1, 1),
    // (2, 2), (3, 3), (6, 2), (8, 2); other modes keep both. Then speaker, name, voice and text;
    // reserved := 0. Null pointers do nothing.
    static void assignSystemMessage(BalloonMessage* page, const vantor::SystemMessage* message);
    // assignSystemMessage with system message `index`; an index without a message changes
    // nothing.
    static void fromSystemMessage(BalloonMessage& page, std::int32_t index);
    // The second entry point: the same over the same table.
    static void fromSystemMessage2(BalloonMessage& page, std::int32_t index);
};

// The system message of the index (the tables made on first use); null outside the table.
const vantor::SystemMessage* getSystemMessage2(std::int32_t index);
