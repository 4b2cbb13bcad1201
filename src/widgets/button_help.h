// The button-help bar in the small form the game-mode manager calls: counts of its updates and
// draws.
//
// A singleton between create and release (get answers null otherwise). Game thread only.
#pragma once

class ButtonHelp {
public:
    static ButtonHelp* create();
    static void release();
    static ButtonHelp* get();

    // dt above 0.1 s counts as 0.1 s.
    void update(float dt);
    // Draws at most once per frame (the next update opens the next frame).
    void drawOnce();

    int updates = 0;
    float lastDt = 0.0f;
    int draws = 0;

private:
    ButtonHelp() = default;
    bool m_drawnThisFrame = false;
};
