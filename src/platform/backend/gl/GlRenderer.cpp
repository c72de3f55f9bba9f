#include "platform/backend/gl/GlRenderer.h"

#include <epoxy/gl.h>

#include "platform/engine/render/Camera.h"

namespace backend::gl {

struct GlRenderer::Impl {};

GlRenderer::GlRenderer() : impl_(new Impl) {}
GlRenderer::~GlRenderer() { delete impl_; }

bool GlRenderer::Init(std::string&) { return true; }
void GlRenderer::Shutdown() {}

void GlRenderer::Draw(int width, int height) {
    glViewport(0, 0, width, height);
    engine::Color bg{0, 0, 0, 1};
    if (engine::Camera* cam = engine::Camera::main()) bg = cam->backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool GlRenderer::Capture(int width, int height, std::vector<unsigned char>& rgba, std::string& err) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
        err = "a capture of " + std::to_string(width) + "x" + std::to_string(height) + " is beyond the GPU's " +
              std::to_string(maxSize) + " pixels";
        return false;
    }
    GLuint fbo = 0, color = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        // The layout and the cameras' aspect follow the capture's size while it is drawn.
        const int savedW = engine::Screen::width, savedH = engine::Screen::height;
        engine::Screen::width = width;
        engine::Screen::height = height;
        Draw(width, height);
        engine::Screen::width = savedW;
        engine::Screen::height = savedH;
        std::vector<unsigned char> bottomUp(static_cast<size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        rgba.resize(bottomUp.size());
        const size_t row = static_cast<size_t>(width) * 4;
        for (int y = 0; y < height; ++y)
            std::copy_n(bottomUp.data() + (height - 1 - y) * row, row, rgba.data() + y * row);
    } else {
        err = "the off-screen framebuffer is incomplete";
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &color);
    glDeleteRenderbuffers(1, &depth);
    glDeleteFramebuffers(1, &fbo);
    return ok;
}

} // namespace backend::gl
