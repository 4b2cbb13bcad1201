// The button-help bar in the small form the game-mode manager calls: counts of its updates and
// draws, the positions of its 15 help texts and its shade layout.
//
// A singleton between create and release (get answers null otherwise). Game thread, except load
// (the loading thread during boot) and resetEntryPositions (the now-loading thread while the
// game thread is stalled).
#pragma once

namespace vantor {
class UIDataBase;
}

class ButtonHelp {
public:
    static constexpr int kEntryCount = 15;
    // Where a help text rests while it is not shown: the right edge of the screen.
    static constexpr float kRestX = 1280.0f;
    static constexpr float kRestY = 666.0f;
    static constexpr const char* kShadeLayout = "Saves/ui/z64_button_help/uil_z64_shade.xml";

    static ButtonHelp* create();
    static void release();
    static ButtonHelp* get();

    // Loads the shade layout (emptied first) and shows its root; false when it cannot be read.
    bool load();
    bool isLoaded() const { return m_shade != nullptr; }
    vantor::UIDataBase* shadeLayout() const { return m_shade; }

    // dt above 0.1 s counts as 0.1 s.
    void update(float dt);
    // Draws at most once per frame (the next update opens the next frame).
    void drawOnce();

    // Puts every help text at (1280, 666).
    void resetEntryPositions();
    struct EntryPosition {
        float x = kRestX;
        float y = kRestY;
    };
    // Entry 0..14 (entry 0 for any other index).
    const EntryPosition& entryPosition(int entry) const;
    // Moves an entry, as the sliding texts do (tests); other indices are ignored.
    void setEntryPosition(int entry, float x, float y);

    int updates = 0;
    float lastDt = 0.0f;
    int draws = 0;

private:
    ButtonHelp() = default;
    ~ButtonHelp();
    ButtonHelp(const ButtonHelp&) = delete;
    ButtonHelp& operator=(const ButtonHelp&) = delete;

    bool m_drawnThisFrame = false;
    EntryPosition m_entries[kEntryCount];
    vantor::UIDataBase* m_shade = nullptr;  // owned
};
