#pragma once
// Shader programs from GLSL sources: compiled, linked, and on failure the driver's log in err.
#include <epoxy/gl.h>

#include <string>
#include <string_view>

namespace backend::gl {

/// A compiled shader of kind, or 0 with "<what> shader does not compile: <log>" in err.
GLuint CompileShader(GLenum kind, const std::string& source, std::string& err, std::string_view what = {});
/// A linked program of the two sources, or 0 with err saying which step failed; `what` names the
/// renderer in the message ("model" gives "model shaders do not link: ...").
GLuint LinkProgram(const std::string& vertex, const std::string& fragment, std::string& err, std::string_view what = {});

} // namespace backend::gl
