#pragma once
// Draws the render model and the UI with OpenGL ES 3.0 into the bound framebuffer. Needs a current
// GL context for every call.
#include <string>
#include <vector>

namespace backend::gl {

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Compiles the shaders and builds the primitive meshes. False with err on a context that
    /// cannot run them.
    bool Init(std::string& err);
    /// Frees every GL object (the context must still be current).
    void Shutdown();
    /// The scene through its cameras, then the screen-space canvases, at width x height pixels.
    void Draw(int width, int height);
    /// Draws one frame off-screen at width x height and reads it back: RGBA, rows top to bottom.
    bool Capture(int width, int height, std::vector<unsigned char>& rgba, std::string& err);
    /// Frees the textures read from files (a low-memory warning); each is read again when next
    /// drawn. Files that failed stay remembered, so their error is not repeated. Returns how many.
    int ReleaseTextures();
    /// Draw calls of the last Draw (benchmarks).
    static int drawCalls();
    /// Benchmarks only: finish the GPU's work after each pass of a frame and time it. Slows a frame.
    static void SetPassTiming(bool on);
    struct PassTime {
        const char* name;
        double ms;
    };
    /// The passes of the last Draw with their times, in drawing order (empty unless timing is on).
    static const std::vector<PassTime>& passTimes();

private:
    struct Impl;
    Impl* impl_ = nullptr;
};

} // namespace backend::gl
