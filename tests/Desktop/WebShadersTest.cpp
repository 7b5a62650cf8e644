// The scene's shaders as the web page builds them: GLSL ES 3.00 in an OpenGL ES 3.0 context (Mesa's,
// offscreen), so a change to a shader source that WebGL2 would refuse fails here and not only in a
// browser.
#include "HiddenDisplay.h"
#include "Platform/Desktop/GL.h"
#include "Platform/Desktop/SceneRenderer.h"
#include "Platform/Desktop/ShaderProgram.h"
#include "Platform/Desktop/TextureCache.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {
// An OpenGL ES 3.0 context on a hidden window for the test's lifetime, and the ES dialect with it.
class EsContext {
public:
    EsContext() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why = SDL_GetError();
            return;
        }
        video = true;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        window = SDL_CreateWindow("es", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
        if (!context) {
            why = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
            return;
        }
        SDL_GL_MakeCurrent(window, context);
        const char* missing = nullptr;
        if (!gl::Load(&missing)) {
            why = std::string("the driver lacks ") + missing;
            return;
        }
        saved = ShaderProgram::Dialect();
        ShaderProgram::SetDialect(ShaderDialect::GlslEs300);
        ready = true;
    }
    ~EsContext() {
        if (ready) ShaderProgram::SetDialect(saved);
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        // Back to the desktop profile for whatever opens a window next in this process.
        SDL_GL_ResetAttributes();
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool ready = false;
    std::string why;

private:
    bool video = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ShaderDialect saved = ShaderDialect::Glsl330Core;
};
} // namespace

TEST(WebShaders, EverySceneShaderCompilesAndLinksAsGlslEs300) {
    HiddenDisplay none;
    EsContext es;
    if (!es.ready) GTEST_SKIP() << es.why;
    const std::string version = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
    ASSERT_NE(version.find("OpenGL ES"), std::string::npos) << version;
    {
        TextureCache textures;
        SceneRenderer renderer(textures);
        std::string error;
        EXPECT_TRUE(renderer.Init(error)) << error;
    }
}
