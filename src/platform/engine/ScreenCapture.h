#pragma once
// Saving what the player sees as a PNG. The game asks here; the windowed backend installs the
// function that reads the frame back and writes the file. Headless runs have no frame to read, so
// a request writes nothing there (it is still counted and remembered for checks). Main thread only.
#include <filesystem>
#include <functional>
#include <string>

namespace engine {

class ScreenCapture {
public:
    /// file: where the PNG goes; superSize: how many times the screen resolution to render at.
    using Handler = std::function<void(const std::filesystem::path& file, int superSize)>;

    /// Asks for a capture of the current frame. Returns whether a backend took the request.
    static bool Request(const std::filesystem::path& file, int superSize = 1);
    /// Null removes the handler.
    static void SetHandler(Handler handler);

    struct LastRequest {
        std::filesystem::path file;
        int superSize = 0;
    };
    /// What the backend reports once it has tried to write a requested file.
    struct Written {
        std::filesystem::path file;
        bool ok = false;
        std::string error;  // why it was not written
    };
    static void ReportWritten(const std::filesystem::path& file, bool ok, std::string error = {});
    static const Written& lastWritten();
    /// Reports since Reset.
    static int writtenCount();

    /// The latest request and how many there were since Reset (headless checks).
    static const LastRequest& last();
    static int requestCount();
    /// Forgets the requests and the handler (tests).
    static void Reset();
};

} // namespace engine
