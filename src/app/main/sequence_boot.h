// The boot sequence: waits for the install hand-off, reads the system save data, then shows the
// two logo pictures (each fades in over 0.5 s, shows for 2.0 s unless confirm or button 11 cuts
// it short, and fades out over 0.5 s) and rests in state 9 until the application replaces it.
//
// Game thread. The state is also published in a process-wide atomic (one writer: the boot
// sequence alive on the game thread) that the loading thread reads; it is -1 while no boot
// sequence lives.
#pragma once

#include <cstdint>

#include "app/framework/sequence.h"

class Ipu;
class SaveDataManager;

class SequenceBoot : public vantor::VNSequenceBase {
public:
    static constexpr std::int32_t kFirstLogo = 5;
    static constexpr std::int32_t kSecondLogo = 4;
    static constexpr std::int32_t kLogoShaderKind = 52;
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr float kShowSeconds = 2.0f;
    static constexpr std::uint32_t kClearColor = 0xFF000000u;
    // The state the application waits for before it replaces the sequence.
    static constexpr std::int32_t kStateDone = 9;

    // Sets the framework's clear colour to opaque black.
    SequenceBoot();
    ~SequenceBoot() override;

    void update(float frameTime) override;
    // Draws the filled picture slots.
    void draw() override;

    std::int32_t state() const { return m_state; }
    float timer() const { return m_timer; }
    // Slot 1 the first logo, slot 2 the second; null until made (slot 0 is never filled).
    Ipu* picture(int slot) const { return slot >= 0 && slot < 3 ? m_pictures[slot] : nullptr; }
    // The system-data loader while state 2 polls it, else null.
    SaveDataManager* systemDataLoader() const { return m_loader; }

    // The state of the live boot sequence, -1 when none lives. Any thread.
    static std::int32_t publishedState();

private:
    void setState(std::int32_t state);
    // Makes the logo of a slot, shows the picture and starts its fade-in.
    void showLogo(int slot, std::int32_t pictureNumber);
    // Waits in 1 ms sleeps until the shader list's loader step has ended (with the 2D shader set
    // ready, or without it); false when the framework asked to exit.
    bool waitFor2DShaders();

    Ipu* m_pictures[3] = {nullptr, nullptr, nullptr};
    std::int32_t m_state = 0;
    float m_timer = 0.0f;
    SaveDataManager* m_loader = nullptr;
    // The loader's request failed: an idle poll counts as a failed read.
    bool m_loadRequestFailed = false;
};
