// Tests of the save slots: slot images made in code (an "Info" block with chosen texts and a
// one-word "money" block), and a mounted save folder whose slot files are read and written on
// the host side.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/memory/byte_buffer.h"
#include "save/image/save_image.h"
#include "save/image/user_data_base.h"
#include "save/image/user_data_kinds.h"
#include "save/state/save_summary.h"
#include "testing/mounted_folder.h"

namespace slot_test {

using Bytes = std::vector<std::uint8_t>;

// A kind "money" that writes one word and keeps the last word read.
class SlotWordKind : public UserDataBase {
public:
    const char* keyName() const override { return "money"; }
    void write() override { writeRaw(&value, sizeof value, sizeof value); }
    bool read() override {
        std::uint32_t v = 0;
        if (!readRaw(&v, sizeof v, sizeof v)) return false;
        value = v;
        return true;
    }
    std::uint32_t value = 0;
};

inline UserDataKindPtr slotWordKind(std::uint32_t value) {
    UserDataKindPtr kind = makeUserDataKind<SlotWordKind>();
    static_cast<SlotWordKind*>(kind.get())->value = value;
    return kind;
}

inline std::uint32_t slotWordOf(const UserDataKindList& kinds) {
    return static_cast<const SlotWordKind*>(kinds.at(0).get())->value;
}

// The three texts of an "Info" block, copied raw (at most 1,024 bytes each, unterminated when
// they fill it).
struct SlotInfoTexts {
    std::string date;
    std::string playTime;
    std::string place;
};

inline void slotCopyText(char (&field)[kSummaryTextSize], const std::string& text) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field));
}

// A whole user image: the header, an "Info" block when info is given, the "money" word, zeros
// to 768,000 bytes. The summary record is left clear.
inline Bytes slotImage(const SlotInfoTexts* info, std::uint32_t money) {
    ByteBuffer image;
    if (!beginSaveImage(image, kUserImageSize)) return {};
    if (info != nullptr) {
        clearInfo();
        slotCopyText(saveSummary().saveDate, info->date);
        slotCopyText(saveSummary().playTime, info->playTime);
        slotCopyText(saveSummary().place, info->place);
        UserDataInfo kind;
        const bool written = writeKindBlock(kind, image);
        clearInfo();
        if (!written) return {};
    }
    SlotWordKind word;
    word.value = money;
    if (!writeKindBlock(word, image)) return {};
    finishSaveImage(image);
    return Bytes(image.getData(), image.getData() + image.getLength());
}

// The "SAVEDATA:" folder mounted on a fresh host folder for the fixture's life.
class SlotFolder {
public:
    SlotFolder() : m_mounted(std::make_unique<z64test::MountedFolder>("SAVEDATA:", 8)) {
        dir = m_mounted->folder() / "SAVEDATA";
    }
    bool ok() const { return m_mounted->ok(); }

    static std::string name(std::int32_t slot) {
        char text[16];
        std::snprintf(text, sizeof text, "GAMEDATA%02d", static_cast<int>(slot));
        return text;
    }
    void write(std::int32_t slot, const Bytes& bytes) const { writeNamed(name(slot), bytes); }
    void writeNamed(const std::string& file, const Bytes& bytes) const {
        std::filesystem::create_directories(dir);
        std::ofstream out(dir / file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    Bytes read(std::int32_t slot) const { return readNamed(name(slot)); }
    Bytes readNamed(const std::string& file) const {
        std::ifstream in(dir / file, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(std::int32_t slot) const { return std::filesystem::exists(dir / name(slot)); }
    // The names in the save folder, sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        if (!std::filesystem::is_directory(dir)) return names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string path(std::int32_t slot) {
        std::string text = "SAVEDATA:SAVEDATA/";
        text += name(slot);
        return text;
    }

    std::filesystem::path dir;

private:
    std::unique_ptr<z64test::MountedFolder> m_mounted;
};

}  // namespace slot_test
