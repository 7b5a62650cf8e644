#include "Platform/Desktop/GL.h"

#include <SDL.h>

#include <string_view>

namespace gl {
#define KR_GL_DEFINE(type, name) type name = nullptr;
KR_GL_FUNCTIONS(KR_GL_DEFINE)
#undef KR_GL_DEFINE

#ifdef __EMSCRIPTEN__
// WebGL2 is OpenGL ES 3.0: its depth clear takes a float, and it has no glDrawBuffer (the renderer
// does not call it there). The table keeps the desktop's types, so these stand in.
namespace {
PFNGLCLEARDEPTHFPROC clearDepthf = nullptr;
void APIENTRY ClearDepthAsFloat(GLdouble depth) {
    clearDepthf(static_cast<GLfloat>(depth));
}
void APIENTRY NoDrawBuffer(GLenum) {}
void* Lookup(const char* name) {
    std::string_view n = name;
    if (n == "glClearDepth") {
        clearDepthf = reinterpret_cast<PFNGLCLEARDEPTHFPROC>(SDL_GL_GetProcAddress("glClearDepthf"));
        return clearDepthf ? reinterpret_cast<void*>(&ClearDepthAsFloat) : nullptr;
    }
    if (n == "glDrawBuffer") return reinterpret_cast<void*>(&NoDrawBuffer);
    return SDL_GL_GetProcAddress(name);
}
} // namespace
#else
void* Lookup(const char* name) {
    return SDL_GL_GetProcAddress(name);
}
#endif

bool Load(const char** missing) {
#define KR_GL_LOAD(type, name)                                                                               \
    name = reinterpret_cast<type>(Lookup("gl" #name));                                                       \
    if (!name) {                                                                                             \
        *missing = "gl" #name;                                                                               \
        return false;                                                                                        \
    }
    KR_GL_FUNCTIONS(KR_GL_LOAD)
#undef KR_GL_LOAD
    return true;
}
} // namespace gl
