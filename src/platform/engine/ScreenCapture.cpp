/*
 * Passes capture requests to an installed handler and remembers the latest request and the latest
 * report of a written file, with a count of each. The handler is expected to call ReportWritten
 * itself; Request does not wait for it.
 */
#include "platform/engine/ScreenCapture.h"

#include <utility>

namespace engine {

namespace {
struct State {
    ScreenCapture::Handler handler;
    ScreenCapture::LastRequest last;
    int count = 0;
    ScreenCapture::Written written;
    int writtenCount = 0;
};
State& S() {
    static State s;
    return s;
}
} // namespace

bool ScreenCapture::Request(const std::filesystem::path& file, int superSize) {
    State& s = S();
    // Recorded before the handler check, so a request without a handler still counts. A superSize
    // of 0 or less becomes 1.
    s.last = {file, superSize < 1 ? 1 : superSize};
    ++s.count;
    if (!s.handler) return false;
    s.handler(s.last.file, s.last.superSize);
    return true;
}

void ScreenCapture::ReportWritten(const std::filesystem::path& file, bool ok, std::string error) {
    State& s = S();
    s.written = {file, ok, std::move(error)};
    ++s.writtenCount;
}
const ScreenCapture::Written& ScreenCapture::lastWritten() { return S().written; }
int ScreenCapture::writtenCount() { return S().writtenCount; }

void ScreenCapture::SetHandler(Handler handler) { S().handler = std::move(handler); }
const ScreenCapture::LastRequest& ScreenCapture::last() { return S().last; }
int ScreenCapture::requestCount() { return S().count; }

// Requests return false afterwards until SetHandler is called again.
void ScreenCapture::Reset() {
    State& s = S();
    s.last = {};
    s.count = 0;
    s.written = {};
    s.writtenCount = 0;
    s.handler = nullptr;
}

} // namespace engine
