/*
 * Defines the function pointers listed in GL.h and fills them from the current context, stopping
 * at the first name SDL cannot find.
 */
#include "Platform/Desktop/GL.h"

#include <SDL.h>

namespace gl {
#define KR_GL_DEFINE(type, name) type name = nullptr;
KR_GL_FUNCTIONS(KR_GL_DEFINE)
#undef KR_GL_DEFINE

bool Load(const char** missing) {
// The # operator turns the listed name into text, so Clear is looked up as "glClear".
#define KR_GL_LOAD(type, name)                                                                               \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                                        \
    if (!name) {                                                                                             \
        *missing = "gl" #name;                                                                               \
        return false;                                                                                        \
    }
    KR_GL_FUNCTIONS(KR_GL_LOAD)
#undef KR_GL_LOAD
    return true;
}
} // namespace gl
