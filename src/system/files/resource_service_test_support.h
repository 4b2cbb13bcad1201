// Test fixture of the resource service: the engine file layer, the service started on the
// graphics system's allocator, sleeps turned into yields, and a creation callback that can hold
// a channel until the test lets it go.
#pragma once

#include <atomic>
#include <string>

#include "system/files/files_test_support.h"
#include "system/files/resource_service.h"
#include "system/files/resource_service_internal.h"
#include "testing/platform_hooks.h"

namespace vantor::resource_test {

// A counted object that carries the bytes its callback read.
class TestObject : public mgfx::CResource {
public:
    explicit TestObject(std::string bytes) : text(std::move(bytes)) { ++live; }
    ~TestObject() override { --live; }
    void onFinalRelease() override { delete this; }
    std::string text;
    static inline std::atomic<int> live{0};
};

// Reads the whole (non-archive) file and answers it as a TestObject.
inline mgfx::CResource* readAll(mgfx::IInputStream* stream, VNResourceHandle*, std::uint32_t,
                                const void*) {
    std::string text;
    std::uint8_t byte = 0;
    while (stream != nullptr && stream->readByte(byte) == 1)
        text.push_back(static_cast<char>(byte));
    auto* object = new TestObject(text);
    object->addRef();
    return object;
}

// Holds the channel: signals 'entered', waits for 'open', then reads like readAll.
struct Gate {
    win32::HANDLE entered = win32::CreateEventA(win32::TRUE, win32::FALSE, nullptr);
    win32::HANDLE open = win32::CreateEventA(win32::TRUE, win32::FALSE, nullptr);
    ~Gate() {
        win32::CloseHandle(entered);
        win32::CloseHandle(open);
    }
    static inline Gate* current = nullptr;
};

inline std::atomic<int> gCalls{0};

inline mgfx::CResource* gated(mgfx::IInputStream* stream, VNResourceHandle* handle,
                              std::uint32_t length, const void* params) {
    ++gCalls;
    win32::SetEvent(Gate::current->entered);
    win32::WaitForSingleObject(Gate::current->open, win32::INFINITE);
    return readAll(stream, handle, length, params);
}

inline mgfx::CResource* counted(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                std::uint32_t length, const void* params) {
    ++gCalls;
    return readAll(stream, handle, length, params);
}

class ResourceServiceTest : public files_test::EngineFilesTest {
protected:
    void SetUp() override {
        files_test::EngineFilesTest::SetUp();
        if (HasFatalFailure()) return;
        gCalls = 0;
        TestObject::live = 0;
        Gate::current = &gate;
        ASSERT_TRUE(startResourceService(system->getAllocator(), 5, 64));
    }
    void TearDown() override {
        win32::SetEvent(gate.open);  // never leave a channel held
        shutdownResourceService();
        EXPECT_EQ(TestObject::live.load(), 0);
        Gate::current = nullptr;
        files_test::EngineFilesTest::TearDown();
    }

    // A file under RES: ('/'-separated name).
    void writeResource(const std::string& name, const std::string& text) {
        writeHost("Data/Win32/" + name, files_test::bytesOf(text));
    }
    void writeResource(const std::string& name, const files_test::Bytes& bytes) {
        writeHost("Data/Win32/" + name, bytes);
    }

    // Holds the channel with a request of "hold.bin" whose callback waits for the gate.
    VNResourceHandle* holdChannel(int channel) {
        writeResource("hold.bin", "held");
        VNResourceHandle* held = requestResource("hold.bin", channel, &gated, nullptr, 0);
        if (held != nullptr) win32::WaitForSingleObject(gate.entered, win32::INFINITE);
        return held;
    }

    z64test::InstantSleep instantSleep;
    Gate gate;
};

}  // namespace vantor::resource_test
