// UTF-8 counting over a standard string.
#include "widgets/choice/string_utf8.h"

#include "app/memory/text.h"
#include "ui/text/font_manager.h"

namespace {
constexpr std::size_t kStringUtf8Reserve = 256;
}  // namespace

StringUtf8::StringUtf8() { m_text.reserve(kStringUtf8Reserve); }

StringUtf8::StringUtf8(const char* text) {
    m_text.reserve(kStringUtf8Reserve);
    // std::string must not be assigned a null pointer, so null leaves the text empty.
    if (text != nullptr) m_text = text;
}

std::size_t StringUtf8::sequenceLength(unsigned char lead) {
    return vantor::utf8SequenceLength(lead);
}

std::size_t StringUtf8::countChars(std::size_t* byteLength) const {
    std::size_t count = 0;
    std::size_t index = 0;
    const std::size_t size = m_text.size();
    while (index < size) {
        const std::size_t step = sequenceLength(static_cast<unsigned char>(m_text[index]));
        // A zero step would never advance index, so a zero byte ends the loop and is left out of
        // both totals.
        if (step == 0) break;
        ++count;
        // If the text is just E3 81, step 3 exceeds the 2 bytes left, so index becomes 2 and count
        // is 1.
        index = step > size - index ? size : index + step;
    }
    if (byteLength != nullptr) *byteLength = index;
    return count;
}

// The index is in bytes, not characters; on a continuation byte the result is 1.
std::size_t StringUtf8::charLengthAt(std::size_t index) const {
    if (index >= m_text.size()) return 0;
    return sequenceLength(static_cast<unsigned char>(m_text[index]));
}

void StringUtf8::assignFromShiftJis(const char* text) {
    if (text == nullptr || *text == '\0') {
        m_text.clear();
        return;
    }
    m_text = vantor::shiftJisToUtf8(text);
}
