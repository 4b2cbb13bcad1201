// The OpenGL draw back end of the Direct3D stand-in: the device's calls handed to a resident
// executor, with the context passed between the drawing threads.
#include "platform/gl/device_backend.h"

#include <cstdio>

namespace gl {

using d3d9::raster::Image;

std::unique_ptr<DeviceBackend> DeviceBackend::create(std::string* why) {
    std::unique_ptr<Context> context = Context::createHeadless(why);
    if (!context) return nullptr;
    std::unique_ptr<DeviceBackend> backend(new DeviceBackend);
    // The Executor constructor makes GL calls, so it needs the new context still current on this
    // thread; the release comes only after it.
    backend->executor_ = std::make_unique<Executor>();
    backend->executor_->setResident(true);
    // owner_ keeps its default id, which stands for no holder, so the first call that needs GL can
    // bind the context on whichever thread makes it.
    context->release();
    backend->context_ = std::move(context);
    return backend;
}

DeviceBackend::~DeviceBackend() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The executor's GL objects go with the context; it must be current here to delete them.
    if (owner_ == std::thread::id() && context_->makeCurrent()) owner_ = std::this_thread::get_id();
    // Also true where this thread drew and has not presented since. The executor goes before the
    // context is released, as its destructor deletes GL objects.
    if (owner_ == std::this_thread::get_id()) {
        executor_.reset();
        context_->release();
    } else {
        executor_.release();  // held by another thread: its objects go with the context
    }
}

// An unheld context is bound here, one already held here is checked, and one held elsewhere is
// refused. If thread A draws without presenting, B gets false; after A's presented() owner_ is the
// default id again and B's next call can take the context.
bool DeviceBackend::enter() {
    const std::thread::id self = std::this_thread::get_id();
    if (owner_ != self) {
        if (owner_ != std::thread::id() || !context_->makeCurrent()) return false;
        owner_ = self;
    } else if (!context_->isCurrent() && !context_->makeCurrent()) {
        return false;  // another context was made current here meanwhile
    }
    forgetDropped();
    return true;
}

void DeviceBackend::forgetDropped() {
    for (const Image& image : drops_) executor_->forget(image);
    drops_.clear();
    for (std::uint64_t buffer : bufferDrops_) executor_->forgetBuffer(buffer);
    bufferDrops_.clear();
}

void DeviceBackend::failedNow() {
    // failed_ is never set back, so the message appears at most once in the life of the back end.
    if (failed_) return;
    failed_ = true;
    const std::string& error = executor_->lastError();
    std::fprintf(stderr, "z64: the OpenGL renderer stopped (%s); drawing with the software\n",
                 error.empty() ? "a draw failed" : error.c_str());
}

bool DeviceBackend::draw(const d3d9::raster::DrawState& state,
                         const d3d9::raster::DrawCall& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    // failed_ is tested first, so a stopped back end does not bind the context again for a draw.
    if (failed_ || !enter()) return false;
    if (!executor_->draw(state, call)) {
        failedNow();
        return false;
    }
    ++draws_;
    // Remembered for dropBuffer, which queues only these ids; 0 means that the stream names no
    // device buffer.
    for (const d3d9::raster::Stream& st : state.streams)
        if (st.buffer != 0) drawnBuffers_.insert(st.buffer);
    if (state.indexBuffer != 0) drawnBuffers_.insert(state.indexBuffer);
    return true;
}

bool DeviceBackend::clearColour(const Image& image, d3d9::D3DCOLOR colour,
                                const d3d9::RECT* rect) {
    std::lock_guard<std::mutex> lock(mutex_);
    return !failed_ && enter() && executor_->clearColour(image, colour, rect);
}

bool DeviceBackend::clearDepth(const Image& image, float z, d3d9::DWORD stencil, bool depth,
                               bool stencilToo, const d3d9::RECT* rect) {
    std::lock_guard<std::mutex> lock(mutex_);
    return !failed_ && enter() &&
           executor_->clearDepth(image, z, stencil, depth, stencilToo, rect);
}

bool DeviceBackend::stretch(const Image& source, const d3d9::RECT& s, const Image& dest,
                            const d3d9::RECT& d) {
    std::lock_guard<std::mutex> lock(mutex_);
    return !failed_ && enter() && executor_->stretch(source, s, dest, d);
}

bool DeviceBackend::fetch(const Image& image) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Unlike the draws and clears, this does not test failed_: a surface drawn before the failure
    // may have its newest picture only in GL, and the software needs it to go on.
    if (!enter()) {
        if (!staleNoted_)
            std::fprintf(stderr,
                         "z64: a surface the OpenGL renderer holds was read on another thread; "
                         "its picture is stale\n");
        staleNoted_ = true;
        return false;
    }
    return executor_->readBack(image);
}

void DeviceBackend::drop(const Image& image) {
    std::lock_guard<std::mutex> lock(mutex_);
    drops_.push_back(image);
}

// The id leaves drawnBuffers_ as it is queued, so a second drop of the same buffer adds nothing
// until another draw names it.
void DeviceBackend::dropBuffer(std::uint64_t buffer) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only buffers a draw named can have a copy: the queue stays as short as the copies.
    if (drawnBuffers_.erase(buffer) != 0) bufferDrops_.push_back(buffer);
}

void DeviceBackend::presented() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A present on a thread that does not hold the context changes nothing; the holder keeps it
    // until its own present.
    if (owner_ != std::this_thread::get_id()) return;
    forgetDropped();
    context_->release();
    owner_ = std::thread::id();
}

bool DeviceBackend::failed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
}

std::size_t DeviceBackend::draws() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return draws_;
}

std::size_t DeviceBackend::bufferCopies() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counts without calling enter(), so copies whose drops are still queued are included.
    return executor_->bufferCount();
}

void DeviceBackend::appendToPixelShadersForTest(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (enter()) executor_->appendToPixelShadersForTest(text);
}

}  // namespace gl
