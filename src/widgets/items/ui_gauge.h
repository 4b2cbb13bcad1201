// A horizontal bar gauge: an image node whose visible width follows a value between a minimum
// and a maximum, by shortening the image from the right through its "offset_uvwh" width offset
// (empty at the minimum, full at the maximum). Without a bar it only keeps its numbers. A range
// whose maximum is not above its minimum shows a full bar. Game thread only.
#pragma once

namespace vantor {
class UIImage;
}

class UIGauge {
public:
    // Keeps the numbers as given (no clamping, nothing applied); the width is the bar's style
    // entry 0 width, 0 without a bar.
    explicit UIGauge(vantor::UIImage* bar = nullptr, float value = 0.0f, float min = 0.0f,
                     float max = 0.0f);

    // Binds the bar (null unbinds) and takes its width.
    void attach(vantor::UIImage* bar);
    // Store, clamp into the range and apply to the bar.
    void setValue(float value);
    void setRange(float value, float min, float max);
    void setRange(int value, int min, int max);

    vantor::UIImage* bar() const { return m_bar; }
    float width() const { return m_width; }
    float value() const { return m_value; }
    float min() const { return m_min; }
    float max() const { return m_max; }
    // The width offset the last apply computed: -width (empty) .. 0 (full).
    float offset() const { return m_offset; }

private:
    void apply();

    vantor::UIImage* m_bar = nullptr;
    float m_width = 0.0f;
    float m_value = 0.0f;
    float m_min = 0.0f;
    float m_max = 0.0f;
    float m_offset = 0.0f;
};
