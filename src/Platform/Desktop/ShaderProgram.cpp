/*
 * Compiles a vertex and a fragment shader, links them into one GL program and remembers the
 * uniform locations asked for. Build puts the header of the current dialect before both sources,
 * so SetDialect affects only programs built after it. A failing step reports through the error
 * string and releases the GL objects made so far. GL calls are made throughout, the destructor
 * included, so the context must still be current when a program is destroyed.
 */
#include "Platform/Desktop/ShaderProgram.h"

#include <fmt/format.h>

#include <cstring>

ShaderProgram::~ShaderProgram() {
    if (program) gl::DeleteProgram(program);
}

namespace {
ShaderDialect dialect = ShaderDialect::Glsl330Core;

GLuint Compile(GLenum kind, const char* source, const char* name, std::string& error) {
    GLuint s = gl::CreateShader(kind);
    // GLSL wants `#version` before anything else, so the header is the first of the two strings.
    // The null lengths below mean both end at their zero byte.
    const char* parts[2] = {ShaderProgram::Header(), source};
    gl::ShaderSource(s, 2, parts, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
        error = fmt::format("{} {} shader: {}", name, kind == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
        gl::DeleteShader(s);
        return 0;
    }
    return s;
}
} // namespace

void ShaderProgram::SetDialect(ShaderDialect d) {
    dialect = d;
}

ShaderDialect ShaderProgram::Dialect() {
    return dialect;
}

const char* ShaderProgram::Header() {
    // GLSL ES gives fragment shaders no default precision for float, nor one for sampler2DShadow,
    // so both must be declared.
    if (dialect == ShaderDialect::GlslEs300)
        return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp "
               "sampler2DShadow;\n";
    return "#version 330 core\n";
}

bool ShaderProgram::Build(const char* name, const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, name, error);
    if (!v) return false;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, name, error);
    if (!f) {
        gl::DeleteShader(v);
        return false;
    }
    program = gl::CreateProgram();
    gl::AttachShader(program, v);
    gl::AttachShader(program, f);
    // Bindings take effect at the next link, so they must come before LinkProgram. Names a shader
    // does not use are harmless.
    gl::BindAttribLocation(program, 0, "aPosition");
    gl::BindAttribLocation(program, 1, "aNormal");
    gl::BindAttribLocation(program, 2, "aUV");
    gl::BindAttribLocation(program, 3, "aColor");
    gl::BindAttribLocation(program, 4, "aJoints");
    gl::BindAttribLocation(program, 5, "aWeights");
    // Per-instance attributes of particles.
    gl::BindAttribLocation(program, 6, "iPosition");
    gl::BindAttribLocation(program, 7, "iVelocity");
    gl::BindAttribLocation(program, 8, "iColor");
    gl::BindAttribLocation(program, 9, "iSize");
    gl::LinkProgram(program);
    // A shader still attached is only marked here; GL frees it when the program goes.
    gl::DeleteShader(v);
    gl::DeleteShader(f);
    GLint ok = 0;
    gl::GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        gl::GetProgramInfoLog(program, sizeof log, nullptr, log);
        error = fmt::format("{} shader program: {}", name, log);
        gl::DeleteProgram(program);
        // Zero keeps the destructor from deleting the program a second time.
        program = 0;
        return false;
    }
    return true;
}

GLint ShaderProgram::Location(const char* uniform) {
    for (auto& [n, loc] : locations)
        if (n == uniform || std::strcmp(n, uniform) == 0) return loc;
    GLint loc = gl::GetUniformLocation(program, uniform);
    // Only the pointer is kept, so the name must outlive this object, as a string literal does. A
    // result of -1 is remembered as well, and GL ignores uniform writes to it.
    locations.emplace_back(uniform, loc);
    return loc;
}
