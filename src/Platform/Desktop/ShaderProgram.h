#pragma once
// A linked GLSL program with its uniform locations looked up once by name. Shader sources carry no
// `#version` line: the header of the dialect chosen at start (GLSL 3.30 core on desktop OpenGL, GLSL ES
// 3.00 on WebGL2) goes in front of every source, so one source serves both.
#include "Platform/Desktop/GL.h"
#include "Platform/Math.h"

#include <string>
#include <utility>
#include <vector>

enum class ShaderDialect { Glsl330Core, GlslEs300 };

class ShaderProgram {
public:
    // Chosen once, before the first Build, by the front end that made the context.
    static void SetDialect(ShaderDialect d);
    static ShaderDialect Dialect();
    // The `#version` line (and, for GLSL ES, the default precisions) put in front of every source.
    static const char* Header();

    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Attribute locations: 0 position, 1 normal, 2 texture coordinates, 3 colour, 4 joints, 5 joint
    // weights. False with `error`.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error);
    void Use() const { gl::UseProgram(program); }
    GLint Location(const char* uniform); // -1 if the program does not use it

    void Set(const char* u, int v) { gl::Uniform1i(Location(u), v); }
    void Set(const char* u, float v) { gl::Uniform1f(Location(u), v); }
    void Set(const char* u, const Vec2& v) { gl::Uniform2f(Location(u), v.x, v.y); }
    void Set(const char* u, const Vec3& v) { gl::Uniform3f(Location(u), v.x, v.y, v.z); }
    void Set(const char* u, const Color& c) { gl::Uniform4f(Location(u), c.r, c.g, c.b, c.a); }
    void Set(const char* u, const Mat4& m) { gl::UniformMatrix4fv(Location(u), 1, GL_FALSE, &m[0][0]); }
    void Set(const char* u, const Mat4* m, int count) {
        if (count > 0) gl::UniformMatrix4fv(Location(u), count, GL_FALSE, &m[0][0][0]);
    }

private:
    GLuint program = 0;
    std::vector<std::pair<const char*, GLint>> locations; // keyed by the literal's address
};
