// A client of a sound device core that notes, at each update, whether the Direct3D device's call
// log already holds a Present: frames must update the sound before they present.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "sound/msnd/msnd_device_core.h"

namespace z64test {

class PresentWatch final : public msnd::IMsndDeviceClient {
public:
    explicit PresentWatch(d3d9::IDirect3DDevice9* d3d) : m_d3d(d3d) {}
    void applyRequests(int) override {}
    void update(int) override {
        ++updates;
        const std::vector<std::string> calls = m_d3d->callLog();
        if (std::find(calls.begin(), calls.end(), "Present") != calls.end()) ++afterPresent;
    }
    int updates = 0;
    int afterPresent = 0;

private:
    d3d9::IDirect3DDevice9* m_d3d;
};

}  // namespace z64test
