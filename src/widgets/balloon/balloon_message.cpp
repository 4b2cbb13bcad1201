// Balloon pages from the system-message table.
#include "widgets/balloon/balloon_message.h"

#include "data/tables/system_messages.h"

void BalloonMessage::assignSystemMessage(BalloonMessage* page,
                                         const vantor::SystemMessage* message) {
    // Both pointers are checked before anything is written, so a page is never left partly filled.
    if (page == nullptr || message == nullptr) return;
    switch (message->balloonMode) {
        case 0:
        case 1:
        case 2:
        case 3:
            // Modes 0 to 3 are valid as page kind and as frame kind alike.
            page->kind = message->balloonMode;
            page->windowKind = message->balloonMode;
            break;
        case 6:
        case 8:
            page->kind = message->balloonMode;
            // Frame kinds end at 4, so modes 6 and 8 borrow frame 2 while the page keeps its own
            // kind.
            page->windowKind = 2;
            break;
        default:
            break;
    }
    page->characterId = message->chara;
    page->reserved = 0;
    page->speakerNameId = message->name;
    page->voice = message->voiceNo;
    if (&page->text != &message->text) page->text = message->text;
}

void BalloonMessage::fromSystemMessage(BalloonMessage& page, std::int32_t index) {
    // An index without a message yields null here, which assignSystemMessage turns into no change.
    assignSystemMessage(&page, vantor::getSystemMessage(index));
}

const vantor::SystemMessage* getSystemMessage2(std::int32_t index) {
    return vantor::getSystemMessage(index);
}

void BalloonMessage::fromSystemMessage2(BalloonMessage& page, std::int32_t index) {
    assignSystemMessage(&page, getSystemMessage2(index));
}
