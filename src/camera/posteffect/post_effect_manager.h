// The game's post-effect manager: the engine manager's three lists and passes, plus the permanent
// glow pass, the HDR mode (where the glow runs and how the engine shaders scale their colour
// range), creation of the game's post-effect kinds by number and the post-effect event commands.
//
// Owned by a game-mode manager, which offers it every event command and wait first and applies
// lists 1 and 2 after its modes have drawn. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/modes/core/event_exec.h"
#include "scene/posteffect/post_effect_manager.h"

class EventQueryResult;
class PostEffectBase;
class PostEffectGlow;

class PostEffectManager : public vantor::VNPostEffectManager {
public:
    static constexpr std::int32_t kCmdSetPostEffect = 0x7500000D;
    static constexpr std::int32_t kCmdWaitPostEffect = 0x7500000E;
    static constexpr std::int32_t kCmdRemoveEndless = 0x75000068;
    static constexpr std::int32_t kCmdDeleteAll = 0x7500008B;
    // setHdrMode writes the engine shaders 0 .. kHdrShaderCount - 1.
    static constexpr std::int32_t kHdrShaderCount = 103;
    static constexpr std::uint32_t kGlowClearColor = 0xFF000000u;

    PostEffectManager() = default;
    ~PostEffectManager() override;

    // The engine's lists and base objects, then the glow; applies the stored HDR mode.
    void initialize() override;
    // Deletes the glow, then every object and the base objects.
    void finalize() override;
    // The engine's update (done objects go, the rest advance), then the glow's.
    void update(float dt) override;
    // Mode 0 runs the glow before list 1, mode 1 before list 2; then the list itself.
    void applyList(mgfx::CDX9GraphicsDevice* device, int list) override;
    // Starts a frame: list 1 counts as not applied yet.
    bool beginSceneTarget(mgfx::CDX9GraphicsDevice* device, std::uint32_t clearColor) override;
    // The glow from the current source into render texture 1, which becomes the source; nothing
    // while the HDR mode is -1, post effects are disabled or the glow has no shader file.
    void applyGlow(mgfx::CDX9GraphicsDevice* device);

    // -1 off, 0 or 1. Writes "HdrRangeInv" into every engine shader 0..102 that exists.
    void setHdrMode(std::int32_t mode);
    std::int32_t hdrMode() const { return m_hdrMode; }
    // The "HdrRangeInv" the mode gives shader n.
    static float hdrRangeInv(std::int32_t shader, std::int32_t mode);
    // The permanent glow; null before initialize and after finalize.
    PostEffectGlow* glow() const { return m_glow; }

    // A new object of the kind, initialized, updated once with dt 0 and appended to the list
    // (0..2); null for an unknown kind or list, or while the program is quitting. cursor may be
    // null (no arguments are read then).
    PostEffectBase* createPostEffect(std::int32_t kind, std::int32_t type, float time,
                                     std::int32_t list, const EventCommand* cmd,
                                     std::size_t* cursor);

    // The post-effect commands; any other code is offered to the objects of lists 0, 1, 2 in
    // order until one takes it. True when handled.
    bool executeCommand(float dt, const EventCommand& cmd);
    // Answers the wait 0x7500000E: finished once the three lists are empty (the glow is in none).
    bool isCommandFinished(const EventCommand& cmd, bool& finished);
    // Answers no value query.
    bool answerQuery(const EventCommand& cmd, EventQueryResult* result);
    // No effect is registered under any key.
    PostEffectBase* findEffect(std::int32_t key) const;
    void releaseEffect(std::int32_t key);

    // Once per frame (the switched flag guards it): resolves the scene target and begins the
    // second target.
    void switchToSecondTarget(mgfx::CDX9GraphicsDevice* device, bool clear);
    // Whether list 1 has run since the scene target began (a scene manager may run it).
    bool listOneApplied() const { return m_listOneApplied; }

private:
    PostEffectGlow* m_glow = nullptr;
    std::int32_t m_hdrMode = 0;
    bool m_listOneApplied = false;
};
