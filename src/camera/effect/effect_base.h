// Effect-base curves: the keyed animations of "Saves/effectBase/effectBaseData.bin" (position
// offset, rotation, scale and colour channels of four values each) and `EffectBase`, the player
// of one row at 60 frames per second with a start delay and an optional loop.
//
// The table is read once by the loading thread during boot and kept in the live-object
// registry's effect base storage, so it goes with the registry when the application finalises.
// A player copies its row when it starts, so it never points into the table. Game thread only
// once loaded.
#pragma once

#include <cstdint>
#include <vector>

constexpr const char kEffectBaseFile[] = "Saves/effectBase/effectBaseData.bin";
// The header's tag: the bytes "3PBE" read as one little-endian word.
constexpr std::uint32_t kEffectBaseTag = 0x45425033u;

// The key's four targets leave a component alone when they hold this value.
constexpr std::int16_t kEffectBaseKeep = -32768;

struct EffectBaseKey {
    std::int16_t targets[4] = {};
    std::int8_t channel = 0;  // 0 position, 1 rotation, 2 scale, 3 colour
    std::uint8_t ease = 0;    // 0 and 255 linear, else an engine curve id (as a signed byte)
    std::int16_t startFrame = 0;
    std::int16_t endFrame = 0;
    std::int16_t reserved = 0;
};

struct EffectBaseRow {
    // Position (x, y, z, 0), rotation in degrees (x, y, z, 0), scale in percent (x, y, z, 0),
    // colour (r, g, b, a) 0..255.
    std::int16_t base[4][4] = {};
    std::int16_t keyCount = 0;  // as the file gives it
    std::int16_t reserved[2] = {};
    std::int16_t frameCount = 0;
    std::vector<EffectBaseKey> keys;
};

// Reads the table into the registry's storage. True when the storage already holds rows
// (nothing is read) or the file was read; false when it is missing or malformed (wrong tag, a
// first-row offset other than 20, rows under 34 bytes, keys under 16 bytes, rows or keys past
// the end of the file): the table then stays empty. When the framework is quitting, the rows
// are kept without their keys.
bool loadEffectBaseTable();
// Rows of the loaded table (0 when none is loaded).
std::int32_t effectBaseRowCount();
// Copies row 'index' into out; false (out untouched) for an index outside the table.
bool getEffectBaseRow(std::int32_t index, EffectBaseRow& out);

class EffectBase {
public:
    // Starts row 'rowIndex' of the table as setRow does.
    EffectBase(std::int32_t rowIndex, std::int32_t delayFrames);
    virtual ~EffectBase() = default;
    EffectBase(const EffectBase&) = delete;
    EffectBase& operator=(const EffectBase&) = delete;

    // Starts row 'index' of the table. An index outside the table leaves the object without a
    // row: it does not play and evaluate answers zero.
    virtual void setRow(std::int32_t index, std::int32_t delayFrames);
    // Starts a copy of the row (null: no row, not playing); row index -1, time 0, no loop.
    virtual void start(const EffectBaseRow* row, std::int32_t delayFrames);
    // The value of channel 0..3 at the current time, converted for its use (position with y
    // flipped, rotation in radians, scale as a factor, colour as 0..1); zero without a row.
    virtual void evaluate(float out[4], std::int32_t channel) const;
    // Advances the time (after the delay); false once the frame count is run through without
    // loop (playing then stops), or when not playing.
    virtual bool update(float dt);
    virtual bool hasRow() const { return m_hasRow; }
    virtual bool isPlaying() const { return m_playing; }
    virtual void setLoop(bool loop) { m_loop = loop; }
    virtual void setDelayFrames(std::int32_t frames);
    // Time to the last frame; answers frame count - 1 (-1 and no change without a row).
    virtual std::int32_t jumpToEnd();
    // frame count / 60 + delay - time.
    virtual float getRemainingTime() const;
    virtual void setTime(float seconds) { m_time = seconds; }

    std::int32_t rowIndex() const { return m_rowIndex; }
    float time() const { return m_time; }
    float delay() const { return m_delay; }

private:
    void applyKey(const EffectBaseKey& key, std::int16_t frame, float out[4]) const;

    EffectBaseRow m_row;
    bool m_hasRow = false;
    std::int32_t m_rowIndex = -1;
    bool m_playing = false;
    float m_time = 0.0f;
    bool m_loop = false;
    float m_delay = 0.0f;
};
