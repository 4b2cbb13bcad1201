// The overlay animation: a game-wide singleton that plays group 0 of the timeline
// "Saves/ez_eff_player/advertise.xml" at random points of a screen area, again every interval
// while repeat is set, through an effect manager and timeline player of its own. Screens that
// leave for the title or a load reset it when it exists; nothing creates it yet, and its draw
// step draws nothing. Game thread only.
#pragma once

#include <cstdint>

#include "app/memory/singleton.h"

class EffectManager;
class EzEffectPlayer;

class AdvertiseCore : public vantor::VNSingleton<AdvertiseCore> {
public:
    static constexpr const char* kTimeline = "Saves/ez_eff_player/advertise.xml";
    static constexpr float kDefaultInterval = 0.1f;

    AdvertiseCore();
    // Deletes the player, then the manager.
    ~AdvertiseCore() override;

    // Creates the manager and the player (the player claims a spare draw group for it), loads
    // the timeline and becomes active.
    void initialize();
    // Only group 0: keeps repeat and interval and plays at once. Any other group does nothing.
    void start(std::int32_t group, bool repeat, float interval);
    // The area in screen pixels (y downwards), kept relative to the screen centre, y upwards.
    void setArea(std::int32_t xFrom, std::int32_t xTo, std::int32_t yFrom, std::int32_t yTo);
    bool update(float dt);
    bool draw() { return true; }
    // Repeat off, no group, area and elapsed time 0, the default interval; the running plays
    // are dropped (their effects keep playing). Active stays as it was.
    void reset();
    void reload();

    // State, for tests and tools.
    EffectManager* effectManager() const { return m_manager; }
    EzEffectPlayer* player() const { return m_player; }
    bool repeat() const { return m_repeat != 0; }
    std::int32_t group() const { return m_group; }
    std::int32_t xFrom() const { return m_xFrom; }
    std::int32_t xTo() const { return m_xTo; }
    std::int32_t yFrom() const { return m_yFrom; }
    std::int32_t yTo() const { return m_yTo; }
    float elapsed() const { return m_elapsed; }
    float interval() const { return m_interval; }
    bool isActive() const { return m_active != 0; }
    bool isEnabled() const { return m_enabled != 0; }
    void setEnabled(bool on) { m_enabled = on ? 1 : 0; }

private:
    void advance(float dt);
    void replay();

    EffectManager* m_manager = nullptr;
    EzEffectPlayer* m_player = nullptr;
    std::uint8_t m_repeat = 0;
    std::int32_t m_group = -1;
    std::int32_t m_xFrom = 0;
    std::int32_t m_xTo = 0;
    std::int32_t m_yFrom = 0;
    std::int32_t m_yTo = 0;
    float m_elapsed = 0.0f;
    float m_interval = kDefaultInterval;
    std::uint8_t m_flag = 0;
    std::uint8_t m_active = 0;
    std::uint8_t m_enabled = 1;
};
