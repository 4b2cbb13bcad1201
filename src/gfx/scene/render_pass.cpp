// The device's current render pass.
#include "gfx/scene/render_pass.h"

namespace mgfx {

namespace {
IRenderPass* g_currentRenderPass = nullptr;
}  // namespace

IRenderPass* currentRenderPass() { return g_currentRenderPass; }
void setCurrentRenderPass(IRenderPass* pass) { g_currentRenderPass = pass; }

}  // namespace mgfx
