// Full-screen pictures: the 197-row picture table, one picture (Ipu) and the picture layer.
//
// Ipu shows a picture of the table, or for picture 0 a copy of the finished frame taken into a
// screen texture of its own, and fades its opacity in and out; it draws as one screen quad
// through the device's immediate 2D batch. Panning, zoom and shake come with the full picture
// and its camera. Game thread, or the now-loading thread while the game thread is stalled; one
// thread at a time.
//
// IpuManager is provisional: an inert layer that keeps the shader kind, the picture shown, how
// long it has been shown and the front fade it was asked for, and draws nothing; the real
// picture layer replaces it. Game thread only.
#pragma once

#include <cstdint>
#include <string>

namespace mgfx {
class CDX9GraphicsDevice;
class CDX9Texture;
}  // namespace mgfx

namespace vantor {
class UITextureRef;
}

// One row of the picture table: the picture's size, the scales of its quad over the screen and
// its texture file under "Ipu/" (empty for rows 0 and 1, which have none).
struct IpuPictureRecord {
    std::int32_t width = 1280;
    std::int32_t height = 720;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    const char* file = "";
};

constexpr std::int32_t kIpuPictureCount = 197;
// The folder of every picture file, below "RES:".
constexpr const char kIpuPictureFolder[] = "Ipu/";

// The row of picture 0..196; null for any other number.
const IpuPictureRecord* getIpuPictureRecord(std::int32_t number);
// "Ipu/" + the row's file; empty for a number without a file.
std::string ipuPicturePath(std::int32_t number);

class Ipu {
public:
    static constexpr std::int32_t kShaderPlain = 52;
    static constexpr std::int32_t kShaderDrive = 53;

    // The screen texture of picture 0 gets the given size; 0 takes the back buffer's (1280 x 720
    // without a device).
    explicit Ipu(std::int32_t shaderKind = kShaderPlain, std::int32_t screenWidth = 0,
                 std::int32_t screenHeight = 0);
    ~Ipu();
    Ipu(const Ipu&) = delete;
    Ipu& operator=(const Ipu&) = delete;

    // Advances the opacity while the picture is shown.
    void update(float dt);
    // Draws the picture on the device (the process's device when none is given), inside a scene;
    // false when hidden, without a texture or outside a scene.
    bool draw();
    bool draw(mgfx::CDX9GraphicsDevice* device);
    // Shows picture n. Unless n is the picture shown (and force clear): a row with a file loads
    // it (waiting for it), picture 0 takes the screen texture, which the next drawn frame fills
    // with a copy of itself, and any other number hides the picture (its index becomes -1); the
    // opacity becomes 1 at once.
    void setPicture(std::int32_t number, bool force);
    // Opacity from 0 to 1 (fadeIn) or 1 to 0 (fadeOut) over the seconds; at once when not
    // positive.
    void fadeIn(float seconds);
    void fadeOut(float seconds);
    bool isFading() const { return m_fade.remaining > 0.0f; }
    // Hidden, index -1.
    void hide();

    std::int32_t getPicture() const { return index; }
    bool isShown() const { return m_shown; }
    bool isScreenTexture() const { return m_screenCapture != 0; }
    float opacity() const { return m_fade.current; }
    std::int32_t shaderKind() const { return m_shaderKind; }
    // 0 none, 1 a texture file, 2 the screen texture.
    std::int32_t textureKind() const { return m_textureKind; }
    // The screen texture, once picture 0 has been shown with a device.
    mgfx::CDX9Texture* screenTexture() const { return m_screen; }

    // The picture shown, -1 when none or hidden.
    std::int32_t index = -1;

private:
    // The timed opacity tween: linear, ending exactly on the target.
    struct Fade {
        float start = 1.0f;
        float target = 1.0f;
        float current = 1.0f;
        float remaining = 0.0f;
        void set(float value);
        void moveTo(float from, float to, float seconds);
        void update(float dt);
    };

    void loadTexture(const std::string& path);
    void useScreenTexture();
    void releaseScreenTexture();

    std::int32_t m_shaderKind;
    std::int32_t m_screenWidth;
    std::int32_t m_screenHeight;
    bool m_shown = false;
    std::int32_t m_screenCapture = 0;
    std::int32_t m_textureKind = 0;
    Fade m_fade;
    vantor::UITextureRef* m_file = nullptr;  // owned
    mgfx::CDX9Texture* m_screen = nullptr;   // one reference
};

class IpuManager {
public:
    IpuManager() = default;
    virtual ~IpuManager() = default;
    IpuManager(const IpuManager&) = delete;
    IpuManager& operator=(const IpuManager&) = delete;

    // Runs the fades down, counts the time the picture is shown and drops a hidden front
    // picture (picture() becomes -1).
    void update(float dt);
    // Tells whether anything was drawn: never, here.
    bool draw() { return false; }
    // Shows the picture at once (no cross fade) as the front picture.
    void showPicture(std::int32_t picture, bool forced = false);
    void setShaderKind(std::int32_t kind) { m_shaderKind = kind; }
    // Starts the front picture's fade over the given seconds.
    void front(float fadeSeconds);
    // Keeps only the front picture and fades to a new picture showing the number over the
    // given seconds; 0 shows it at once.
    void crossFade(std::int32_t picture, float fadeSeconds);
    // True while a cross fade or the front fade runs.
    bool isAnyFading() const;
    // The front picture (its index is the picture shown, -1 when none or hidden).
    Ipu* frontPicture() { return &m_front; }

    std::int32_t shaderKind() const { return m_shaderKind; }
    // -1 before any picture is shown.
    std::int32_t picture() const { return m_picture; }
    // Seconds of update since the picture was shown (0 right after showPicture).
    float shownSeconds() const { return m_shownSeconds; }
    bool isFading() const { return m_fadeLeft > 0.0f; }
    bool frontStarted() const { return m_frontStarted; }

private:
    std::int32_t m_shaderKind = 0;
    std::int32_t m_picture = -1;
    float m_fadeLeft = 0.0f;
    float m_shownSeconds = 0.0f;
    bool m_frontStarted = false;
    Ipu m_front;
    float m_crossFadeLeft = 0.0f;
};
