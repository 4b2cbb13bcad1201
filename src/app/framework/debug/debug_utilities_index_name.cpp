// The index,name table reader: text split into lines, each "number,name" line kept as a record.
// The text is read through a small window, so a file of any size takes no allocation.
#include <cstring>

#include "app/framework/debug/debug_utilities.h"
#include "system/mgfx/streams.h"

namespace {

// Turns text of "number,name" lines into fixed-size records, one character at a time, with a small
// state machine. Both public functions build a parser over the caller's table and counter, feed it
// text, then call finish for a last line without a line end. All progress is kept in the parser
// between feed calls, so a line may be split across windows at any point. The caller's counter is
// also the next free slot. Once a record finds no room, the parser stays full and ignores further
// text.
constexpr std::uint32_t kIndexNameChars = sizeof(S_INDEX_NAME::name) - 1;
constexpr std::uint32_t kIndexNameWindow = 4096;
// This is 2147483648: one more than the largest index, and exactly the magnitude of the smallest.
constexpr std::int64_t kIndexNameLimit = std::int64_t{1} << 31;  // magnitude beyond int32 range

class IndexNameParser {
public:
    // A null table counts as capacity 0, so store reports full before it touches a record. The
    // counter must not be null; both callers check it first.
    IndexNameParser(S_INDEX_NAME* records, std::uint32_t capacity, std::uint32_t* count)
        : m_records(records), m_capacity(records ? capacity : 0), m_count(count) {
        *m_count = 0;
    }

    // False once a record found the table full; nothing more is read then.
    bool feed(const char* text, std::size_t size) {
        for (std::size_t i = 0; i < size && !m_full; ++i) step(text[i]);
        return !m_full;
    }
    // The end of the text ends the last line.
    bool finish() {
        // Only a line that has reached its comma gives a record; one still in its number is
        // dropped like any line without a comma.
        if (!m_full && m_phase == Phase::Name) store();
        m_phase = Phase::LineStart;
        return !m_full;
    }

private:
    enum class Phase { LineStart, Skip, Index, Name };
    enum class Number { Blanks, Digits, Done };

    void step(char c) {
        const bool lineEnd = c == '\r' || c == '\n';
        switch (m_phase) {
            case Phase::LineStart:
                if (lineEnd) return;
                if (c == ';') {
                    m_phase = Phase::Skip;
                    return;
                }
                m_phase = Phase::Index;
                m_number = Number::Blanks;
                m_negative = false;
                m_magnitude = 0;
                // The first character takes the normal path, so a line that starts with a comma
                // goes straight to its name with index 0.
                indexChar(c);
                return;
            case Phase::Skip:
                if (lineEnd) m_phase = Phase::LineStart;
                return;
            case Phase::Index:
                if (lineEnd)
                    m_phase = Phase::LineStart;  // no comma: skipped
                else
                    indexChar(c);
                return;
            case Phase::Name:
                if (lineEnd) {
                    store();
                    m_phase = Phase::LineStart;
                } else if (m_nameLength < kIndexNameChars) {
                    // Past 31 characters the rest is dropped, but the phase stays Name until the
                    // line ends, so the tail can't start a new line.
                    m_name[m_nameLength++] = c;
                }
                return;
        }
    }

    void indexChar(char c) {
        if (c == ',') {
            m_phase = Phase::Name;
            m_nameLength = 0;
            return;
        }
        const bool digit = c >= '0' && c <= '9';
        switch (m_number) {
            case Number::Blanks:
                if (c == ' ' || c == '\t' || c == '\v' || c == '\f') return;
                // One sign at most is taken, because the state moves on before the sign is looked
                // at. In "--3" the second '-' ends the number and the index is 0.
                m_number = Number::Digits;
                if (c == '-' || c == '+') {
                    m_negative = c == '-';
                    return;
                }
                if (!digit)
                    m_number = Number::Done;
                else
                    addDigit(c);
                return;
            case Number::Digits:
                if (digit)
                    addDigit(c);
                else
                    m_number = Number::Done;
                return;
            case Number::Done:
                return;
        }
    }

    void addDigit(char c) {
        m_magnitude = m_magnitude * 10 + (c - '0');
        // Clamping after each digit keeps the next step at or below 21474836489, well inside 64
        // bits, however many digits follow.
        if (m_magnitude > kIndexNameLimit) m_magnitude = kIndexNameLimit;
    }

    void store() {
        // One slot is left unused: capacity 3 takes two records, capacity 0 or 1 none. The sum is
        // made in 64 bits so that it can't wrap.
        if (std::uint64_t{*m_count} + 1 >= m_capacity) {
            m_full = true;
            return;
        }
        S_INDEX_NAME& r = m_records[(*m_count)++];
        const std::int64_t value = m_negative ? -m_magnitude : m_magnitude;
        // Only the positive side needs lowering, to 2147483647; -2147483648 fits as it is.
        r.index = static_cast<std::int32_t>(value >= kIndexNameLimit ? kIndexNameLimit - 1 : value);
        // m_name has no terminator of its own. Clearing all 32 bytes and copying at most 31 ends
        // the name and leaves nothing of an earlier one.
        std::memset(r.name, 0, sizeof r.name);
        std::memcpy(r.name, m_name, m_nameLength);
    }

    S_INDEX_NAME* m_records;
    std::uint32_t m_capacity;
    std::uint32_t* m_count;
    Phase m_phase = Phase::LineStart;
    Number m_number = Number::Blanks;
    bool m_negative = false;
    std::int64_t m_magnitude = 0;
    char m_name[kIndexNameChars] = {};
    std::uint32_t m_nameLength = 0;
    bool m_full = false;
};

}  // namespace

bool parseIndexNameText(const char* text, std::size_t size, S_INDEX_NAME* records,
                        std::uint32_t capacity, std::uint32_t* count) {
    if (!count) return false;
    IndexNameParser parser(records, capacity, count);
    // Null text reads as empty text: true, with no records.
    if (text && !parser.feed(text, size)) return false;
    return parser.finish();
}

bool readIndexNameFile(const char* path, S_INDEX_NAME* records, std::uint32_t capacity,
                       std::uint32_t* count) {
    if (!count) return false;
    *count = 0;
    mgfx::CSimpleFileInputStream file;
    if (!path || !file.open(path, 0, 2, false)) return false;
    IndexNameParser parser(records, capacity, count);
    std::uint64_t left = file.getSize();
    char window[kIndexNameWindow];
    while (left > 0) {
        const auto want =
            static_cast<std::uint32_t>(left < kIndexNameWindow ? left : kIndexNameWindow);
        const std::uint32_t got = file.read(window, 0, want);
        // A read that gives nothing before the stated size is reached is a failure; records stored
        // so far stay in the table and in the count.
        if (got == 0) return false;
        if (!parser.feed(window, got)) return false;
        // The smaller value is taken off so that the unsigned remainder can't wrap below zero.
        left -= got < left ? got : left;
    }
    return parser.finish();
}
