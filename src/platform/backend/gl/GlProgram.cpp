/*
 * Turns GLSL sources into shader and program objects, handing the driver's log back through err.
 * LinkProgram calls CompileShader for the two stages and frees what it made on each failing path,
 * so a 0 result leaves nothing for the caller to delete.
 */
#include "platform/backend/gl/GlProgram.h"

namespace backend::gl {

namespace {

std::string Prefix(std::string_view what) { return what.empty() ? std::string() : std::string(what) + " "; }

} // namespace

GLuint CompileShader(GLenum kind, const std::string& source, std::string& err, std::string_view what) {
    GLuint s = glCreateShader(kind);
    const char* src = source.c_str();
    // A null length array makes GL read the source up to its terminating zero.
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        err = Prefix(what) + "shader does not compile: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint LinkProgram(const std::string& vertex, const std::string& fragment, std::string& err, std::string_view what) {
    GLuint v = CompileShader(GL_VERTEX_SHADER, vertex, err, what);
    if (!v) return 0;
    GLuint f = CompileShader(GL_FRAGMENT_SHADER, fragment, err, what);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // A shader attached to a program is only flagged here; GL frees it once the program is
    // deleted.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        err = Prefix(what) + "shaders do not link: " + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

} // namespace backend::gl
