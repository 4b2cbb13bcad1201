// Development sequences of the UI framework: a message-log sample over the layout
// "Saves/ui/message_log/uil_message_log2.xml" (triangle adds a numbered line, cross removes the
// line under the cursor, square clears the list; it leaves on pad button 9), and an empty
// placeholder that leaves on pad button 1. Both also leave on the development exit key.
// Nothing in the game makes them. Game thread only.
#pragma once

#include <cstdint>

#include "app/framework/sequence.h"
#include "ui/database/ui_database.h"

namespace vantor {
class UIMenu;
}

class SequenceUISample : public vantor::VNSequenceBase {
public:
    static constexpr const char* kLayout = "Saves/ui/message_log/uil_message_log2.xml";
    static constexpr std::uint32_t kEndButton = 9;
    static constexpr std::uint32_t kAddButton = 3;
    static constexpr std::uint32_t kRemoveButton = 1;
    static constexpr std::uint32_t kClearButton = 0;

    SequenceUISample();
    ~SequenceUISample() override = default;

    void preUpdate(float frameTime) override;
    void update(float frameTime) override;
    void draw() override;

    vantor::UIDataBase& getLayout() { return m_layout; }
    // The layout's "msg_log" menu; null when the layout has none.
    vantor::UIMenu* getMenu() const { return m_menu; }
    // The number the next added line gets; it counts on across visits.
    static std::int32_t nextItemNumber();

private:
    void addLine();

    vantor::UIDataBase m_layout;
    vantor::UIMenu* m_menu = nullptr;
};

class SequenceDLCTest : public vantor::VNSequenceBase {
public:
    static constexpr std::uint32_t kEndButton = 1;

    SequenceDLCTest() = default;
    ~SequenceDLCTest() override = default;

    void preUpdate(float frameTime) override;
    void update(float) override {}
    void draw() override {}

private:
    vantor::UIDataBase m_layout;  // never loaded
};
