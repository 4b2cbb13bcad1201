// The event message file writer, its sample file and its fuzz corpus.
#include "testing/event_message_writer.h"

#include <cstdio>

#include "testing/byte_writer.h"

namespace z64test {
namespace {

using EbmBytes = std::vector<std::uint8_t>;

// Writes message files from records, with at most one deliberate fault and an optional cut, and
// builds the corpus the reader is fuzzed with. Records are laid out in one pass by
// eventMessageFile; a length that must overrun the file is patched in afterwards with
// putMessageWord, which overwrites four bytes already there. Each valid corpus file pairs the
// UTF-8 bytes with a payload made from the code page 932 form of the same texts, which the caller
// supplies, since nothing here converts between them.
void putMessageWord(EbmBytes& out, std::size_t at, std::int32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

EbmBytes messageTextBytes(const std::string& text) { return EbmBytes(text.begin(), text.end()); }

// A valid corpus file: the records, each with the code page 932 form of its text.
struct KnownMessage {
    EventMessageRecord record;
    std::string shiftJis;
};

EventMessageCorpusFile validMessageFile(const std::string& name,
                                        const std::vector<KnownMessage>& messages) {
    std::vector<EventMessageRecord> records;
    std::string payload = "pages " + std::to_string(messages.size()) + "\n";
    for (std::size_t i = 0; i < messages.size(); ++i) {
        records.push_back(messages[i].record);
        payload += eventMessagePayloadLine(i, messages[i].record.words, messages[i].shiftJis);
    }
    return {name, eventMessageFile(records), true, messageTextBytes(payload)};
}

// ASCII reads the same in both code pages.
KnownMessage asciiMessage(EventMessageRecord record) {
    // The text is copied before the record is moved from, since both members of the result need
    // it.
    std::string text = record.text;
    return {std::move(record), std::move(text)};
}

}  // namespace

std::vector<std::uint8_t> eventMessageFile(const std::vector<EventMessageRecord>& records,
                                           const EventMessageFileOptions& options) {
    EbmBytes out;
    const bool countPast = options.fault == EventMessageFault::CountPastBytes;
    appendWord(out, static_cast<std::uint32_t>(records.size() + (countPast ? 1 : 0)));
    std::size_t faultLengthAt = 0;
    bool hasFaultLength = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const EventMessageRecord& r = records[i];
        for (const std::int32_t word : r.words) appendWord(out, static_cast<std::uint32_t>(word));
        std::string text = r.text;
        // text is a copy, so the caller's record stays whole. The bad byte goes in before the
        // length is written and is counted by it, which leaves the encoding as the sole fault.
        if (options.fault == EventMessageFault::BadUtf8 && i == options.faultRecord) text += '\xFF';
        if (options.fault == EventMessageFault::LengthPastBytes && i == options.faultRecord) {
            faultLengthAt = out.size();
            hasFaultLength = true;
        }
        appendWord(out, static_cast<std::uint32_t>(text.size()));
        out.insert(out.end(), text.begin(), text.end());
    }
    if (hasFaultLength) {
        // From the text's first byte to one byte past the end of the file.
        const std::size_t textStart = faultLengthAt + 4;
        // Adding one to the record's own length would still fit in the file if other records
        // followed, hence the measure from the end. In length_past_bytes the text starts at 131
        // and the file ends at 149, so 19 is written over 18.
        putMessageWord(out, faultLengthAt, static_cast<std::int32_t>(out.size() - textStart + 1));
    }
    if (options.keepBytes && *options.keepBytes < out.size()) out.resize(*options.keepBytes);
    return out;
}

EventMessageRecord eventMessageRecord(std::int32_t kind, std::int32_t characterId,
                                      std::int32_t speakerNameId, std::int32_t voice,
                                      std::int32_t windowKind, std::string text) {
    // Words 2, 4 and 5 are not parameters and keep the defaults 0, -1 and -1.
    EventMessageRecord r;
    r.words[0] = kind;
    r.words[1] = characterId;
    r.words[3] = speakerNameId;
    r.words[6] = voice;
    r.words[7] = windowKind;
    r.text = std::move(text);
    return r;
}

// eventMessageCorpus passes these through asciiMessage and picks the first three by index, so keep
// the texts ASCII and the order stable.
std::vector<EventMessageRecord> eventMessageSampleRecords() {
    return {
        eventMessageRecord(2, 0, 0, -1, 2,
                           "The lamps along the harbour road are lit early tonight."),
        eventMessageRecord(2, 1, 1, -1, 2, "Then we had better hurry.\nThe ferry will not wait."),
        eventMessageRecord(3, -1, -1, -1, 3, "A cold wind comes in from the sea."),
        eventMessageRecord(2, 0, 0, -1, 2, "Keep close, and mind the steps."),
    };
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> eventMessageSampleFiles() {
    // The constant itself starts with a lower-case event folder, so the path becomes
    // Event/event/MM01/EVENT_MESSAGE_MM01_010.ebm.
    return {{std::string("Event/") + kEventMessageSamplePath,
             eventMessageFile(eventMessageSampleRecords())}};
}

std::string eventMessagePayloadLine(std::size_t index, const std::int32_t (&words)[8],
                                    const std::string& shiftJisText) {
    std::string line = "page " + std::to_string(index);
    for (const std::int32_t word : words) line += " " + std::to_string(word);
    line += " text ";
    for (const char c : shiftJisText) {
        char hex[3];
        // Where char is signed, 0x82 would widen to ffffff82 without the inner cast. A line break
        // in the text comes out as 0a, so a page stays on one line.
        std::snprintf(hex, sizeof hex, "%02x",
                      static_cast<unsigned>(static_cast<unsigned char>(c)));
        line += hex;
    }
    line += "\n";
    return line;
}

std::vector<EventMessageCorpusFile> eventMessageCorpus() {
    std::vector<EventMessageCorpusFile> files;
    std::vector<KnownMessage> sample;
    for (const EventMessageRecord& r : eventMessageSampleRecords())
        sample.push_back(asciiMessage(r));
    files.push_back(validMessageFile("sample_four_pages", sample));
    files.push_back(validMessageFile("no_pages", {}));

    // Kana and a kanji with their code page 932 bytes; an empty text; every word in use.
    EventMessageRecord wide = eventMessageRecord(0, 12, 5, 3, 0,
                                                 "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1"
                                                 "\xE3\x81\xAF\xE5\xA3\xB0");
    wide.words[2] = 77;
    wide.words[4] = 14;
    wide.words[5] = 2;
    EventMessageRecord empty = eventMessageRecord(7, -1, 96, -1, 4, "");
    EventMessageRecord tags = eventMessageRecord(9, 3, 95, 20000, 1, "<IM00> to turn the page.");
    files.push_back(validMessageFile("kana_empty_tags",
                                     {{wide, "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\x90\xBA"},
                                      {empty, ""},
                                      asciiMessage(tags)}));

    // Seeds the reader must refuse.
    const std::vector<EventMessageRecord> two = {sample[0].record, wide};
    // Offsets in the first record: count at 0, words at 4, length at 36, text at 40. Keeping 20
    // bytes leaves four of the eight words, 50 leaves ten bytes of text, and 3 cuts the count.
    const struct {
        const char* name;
        EventMessageFileOptions options;
    } faults[] = {
        {"count_past_bytes", {EventMessageFault::CountPastBytes, 0, std::nullopt}},
        {"length_past_bytes", {EventMessageFault::LengthPastBytes, 1, std::nullopt}},
        {"bad_utf8", {EventMessageFault::BadUtf8, 0, std::nullopt}},
        {"cut_in_words", {EventMessageFault::None, 0, std::size_t{20}}},
        {"cut_in_text", {EventMessageFault::None, 0, std::size_t{50}}},
        {"cut_in_count", {EventMessageFault::None, 0, std::size_t{3}}},
    };
    for (const auto& f : faults)
        files.push_back({f.name, eventMessageFile(two, f.options), false, {}});
    EbmBytes negativeCount(4, 0xFF);
    files.push_back({"negative_count", negativeCount, false, {}});
    EbmBytes negativeLength = eventMessageFile({sample[2].record});
    // The count takes 4 bytes and the eight words 32, so the first record's length is at 36.
    putMessageWord(negativeLength, 4 + 32, -2);
    files.push_back({"negative_length", negativeLength, false, {}});
    EbmBytes hugeCount = eventMessageFile({sample[1].record});
    // One record follows a count of 2147483647, so a reader that sized its storage by the count
    // alone would ask for far too much.
    putMessageWord(hugeCount, 0, 0x7FFFFFFF);
    files.push_back({"huge_count", hugeCount, false, {}});
    return files;
}

}  // namespace z64test
