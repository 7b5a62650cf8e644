# The libraries of the web build, under the names the native build finds them by. scripts/web builds
# SDL2, SDL2_mixer and Bullet from Debian's source packages into ${KICKRANGE_WEB_DEPS}/prefix and
# unpacks Dear ImGui's source there; the header-only libraries are the machine's own.
set(KICKRANGE_WEB_DEPS "" CACHE PATH "where scripts/web keeps the libraries built for the web")
if(NOT KICKRANGE_WEB_DEPS)
  message(FATAL_ERROR "The web build is made by scripts/web (KICKRANGE_WEB_DEPS is not set)")
endif()
set(web_prefix ${KICKRANGE_WEB_DEPS}/prefix)
set(web_imgui ${KICKRANGE_WEB_DEPS}/src/imgui/current)

# fmt without its compiled library; coroutines with symmetric transfer need wasm tail calls, and
# emscripten 3.1.6's libc++ still calls its coroutines experimental.
add_compile_definitions(FMT_HEADER_ONLY IMGUI_IMPL_OPENGL_ES3)
add_compile_options(-mtail-call -Wno-deprecated-experimental-coroutine)
add_link_options(-mtail-call)

add_library(web_headers INTERFACE)
target_include_directories(web_headers SYSTEM INTERFACE ${web_prefix}/include ${web_prefix}/include/stb)
foreach(name nlohmann_json::nlohmann_json fmt::fmt glm::glm CLI11::CLI11)
  add_library(${name} ALIAS web_headers)
endforeach()

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE ${web_prefix}/include/bullet)
target_link_libraries(PkgConfig::BULLET INTERFACE ${web_prefix}/lib/libBulletDynamics.a
  ${web_prefix}/lib/libBulletCollision.a ${web_prefix}/lib/libLinearMath.a)

add_library(SDL2::SDL2 INTERFACE IMPORTED GLOBAL)
target_include_directories(SDL2::SDL2 SYSTEM INTERFACE ${web_prefix}/include/SDL2)
target_link_libraries(SDL2::SDL2 INTERFACE ${web_prefix}/lib/libSDL2.a)
add_library(SDL2_mixer::SDL2_mixer INTERFACE IMPORTED)
target_link_libraries(SDL2_mixer::SDL2_mixer INTERFACE ${web_prefix}/lib/libSDL2_mixer.a SDL2::SDL2)

# WebGL2 through emscripten's GL library; the renderer's GL 3.3 declarations are Khronos' header,
# which emscripten does not carry.
add_library(OpenGL::GL INTERFACE IMPORTED)
target_include_directories(OpenGL::GL SYSTEM INTERFACE ${web_prefix}/include/khronos)
target_link_options(OpenGL::GL INTERFACE -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2)

# Dear ImGui with its SDL2 and OpenGL 3 back ends, as Debian's libimgui.a holds them.
add_library(web_imgui STATIC ${web_imgui}/imgui.cpp ${web_imgui}/imgui_draw.cpp ${web_imgui}/imgui_tables.cpp
  ${web_imgui}/imgui_widgets.cpp ${web_imgui}/backends/imgui_impl_sdl.cpp
  ${web_imgui}/backends/imgui_impl_opengl3.cpp)
target_include_directories(web_imgui SYSTEM PUBLIC ${web_imgui})
target_link_libraries(web_imgui PRIVATE SDL2::SDL2)
target_compile_options(web_imgui PRIVATE -w)
add_library(PkgConfig::IMGUI ALIAS web_imgui)
