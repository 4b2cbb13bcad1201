// One full-screen picture: a textured quad seen through a camera of its own, so that a still, a
// tutorial page, a logo or a frozen copy of the last frame covers the screen whatever the
// back-buffer size. It fades its opacity, pans over pictures larger than the screen, zooms and
// takes a shake offset. Pictures come from the 197-row picture table (ipu_picture_table.h);
// showing a numbered picture marks it in the player's seen-picture set.
//
// Tweens are linear in time and end exactly on their targets (UtilMove). The picture advances
// its opacity only while shown; its position always. It draws through engine shader 52 or 53
// ("fAlphaRate"; 53 also "rate", "widthRate" and "heightRate"), a four-vertex strip of 28-byte
// vertices, with depth test and write off around the draw. Game thread, or the now-loading
// thread while the game thread is stalled; one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "app/modes/core/event_exec.h"
#include "camera/camera/util_move.h"

namespace mgfx {
class CDX9Texture;
class CDX9VertexDeclaration;
class CDX9VertexStream;
class CShader;
struct S_DX9_GD_TEXTURE;
struct SViewRecord;
}  // namespace mgfx

namespace vantor {
class VNCamera;
class VNResourceHandle;
}  // namespace vantor

class Ipu : public EventExec {
public:
    static constexpr std::int32_t kShaderPlain = 52;
    static constexpr std::int32_t kShaderDrive = 53;

    // One vertex of the quad as written into the stream: position (x, y, z, w), colour, (u, v).
    struct Vertex {
        float x, y, z, w;
        std::uint32_t colour;
        float u, v;
    };
    static_assert(sizeof(Vertex) == 28);

    // Shader kind 52 or 53 (any other kind has no shader and draws nothing). The camera sees
    // the plane z = 0 as exactly the back buffer's size (the device's at construction; 1280 x
    // 720 without one), y growing downward.
    explicit Ipu(std::int32_t shaderKind = kShaderPlain);
    ~Ipu() override;
    Ipu(const Ipu&) = delete;
    Ipu& operator=(const Ipu&) = delete;

    // Takes no event commands: the EventExec answers are all "no", execute and finished true.
    bool execute(const EventCommand& cmd) override;

    // Position tween always; the camera and the opacity tween while shown.
    virtual void update(float dt);
    // Draws when shown; false otherwise (or without a device, shader or texture).
    virtual bool draw();
    // Marks n seen (0..196). Unless n is the picture shown (and force clear): a row with a
    // file loads it (waiting for it), picture 0 takes the captured frame, any other number
    // hides the picture (index -1); the opacity becomes 1 at once. Then index := n and the
    // quad is rebuilt.
    virtual void setPicture(std::int32_t number, bool force);
    // Shows the texture file at the path (below "RES:"), waiting for it; a failed request
    // leaves no texture.
    virtual void loadTexture(const std::string& path);
    // Shows the frame that is on screen at the end of the current frame.
    virtual void useScreenTexture();
    // Rebuilds the quad from the back-buffer size and the current picture's row.
    virtual void fitToScreen();
    virtual bool isScreenTexture() const { return m_screenCapture != 0; }
    virtual bool isFading() const { return m_opacity.remaining > 0.0f; }
    virtual std::int32_t getPicture() const { return m_index; }
    // Hidden, index -1.
    virtual void hide();
    // Opacity 0 -> 1 (fadeIn) or 1 -> 0 (fadeOut) over the seconds; at once when not positive.
    virtual void fadeIn(float seconds);
    virtual void fadeOut(float seconds);
    // The shake offset added to the view centre.
    virtual void setScroll(float x, float y);
    // View position (the view offsets of the layout space) from -> to over the seconds.
    virtual void moveTo(const Vector4& from, const Vector4& to, float seconds);
    virtual void moveFromCurrent(const Vector4& to, float seconds);
    // At once; not moving afterwards.
    virtual void setPosition(const Vector4& position);
    virtual bool isMoving() const { return m_position.remaining > 0.0f; }
    // Zoom factors: a larger value shows a smaller part of the picture.
    virtual void setScale(float x, float y);
    // Stores the index only; nothing is loaded.
    virtual void setPictureIndex(std::int32_t number) { m_index = number; }

    // Read-outs for owners and tests.
    bool isShown() const { return m_shown; }
    float opacity() const { return m_opacity.current; }
    std::int32_t shaderKind() const { return m_shaderKind; }
    // 0 none, 1 a texture file, 2 the captured frame.
    std::int32_t textureKind() const { return m_textureKind; }
    const Vector4& position() const { return m_position.current; }
    float scrollX() const { return m_scrollX; }
    float scrollY() const { return m_scrollY; }
    float scaleX() const { return m_scaleX; }
    float scaleY() const { return m_scaleY; }
    std::int32_t backBufferWidth() const { return m_backWidth; }
    std::int32_t backBufferHeight() const { return m_backHeight; }
    // The shader's index of "fAlphaRate", -1 when it has none (or there is no shader).
    std::int32_t opacityParameter() const { return m_opacityParameter; }
    // The picture's own camera (null when it could not be made).
    const vantor::VNCamera* camera() const { return m_camera; }
    // The quad as last written by fitToScreen.
    const Vertex* quad() const { return m_quad; }
    // The captured-frame texture, once picture 0 has been shown with a device.
    mgfx::CDX9Texture* screenTexture() const { return m_screenTexture; }
    // The texture the draw binds (null when none).
    const mgfx::S_DX9_GD_TEXTURE* drawTexture() const { return m_drawTexture; }

private:
    void createDrawContext();
    void releaseDrawContext();
    void releaseTextureResource();
    // Shader 52 or 53 of the engine's list; null for another kind or when the list has none.
    mgfx::CShader* pictureShader() const;
    void setAlphaRate(float value);
    void updateCamera();

    // Draw context.
    mgfx::CDX9VertexDeclaration* m_declaration = nullptr;
    mgfx::CDX9VertexStream* m_stream = nullptr;
    mgfx::CDX9Texture* m_screenTexture = nullptr;  // one reference
    const mgfx::S_DX9_GD_TEXTURE* m_drawTexture = nullptr;
    vantor::VNCamera* m_camera = nullptr;           // owned
    mgfx::SViewRecord* m_view = nullptr;            // owned
    vantor::VNResourceHandle* m_texture = nullptr;  // one reference

    bool m_shown = false;
    UtilMove<float> m_opacity{1.0f};
    std::int32_t m_screenCapture = 0;
    std::int32_t m_textureKind = 0;
    std::int32_t m_index = -1;
    float m_scrollX = 0.0f;
    float m_scrollY = 0.0f;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    std::int32_t m_opacityParameter = -1;
    UtilMove<Vector4> m_position;
    std::int32_t m_backWidth = 1280;
    std::int32_t m_backHeight = 720;
    std::int32_t m_shaderKind;
    Vertex m_quad[4] = {};
};
