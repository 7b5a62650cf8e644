# The web page's program: the game's own run (HeadlessRun, the automatic player) under the web front
# end. Linked into kickrange.js / kickrange.wasm with the data package beside them.
file(GLOB WEB_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/kickrange/*.cpp)
list(FILTER WEB_APP_SOURCES EXCLUDE REGEX "/kickrange/main.cpp$")
file(GLOB WEB_FRONT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/Platform/Web/*.cpp)
add_executable(kickrange-web ${CMAKE_CURRENT_SOURCE_DIR}/kickrange-web/main.cpp ${WEB_APP_SOURCES}
  ${WEB_FRONT_SOURCES})
target_include_directories(kickrange-web PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/kickrange)
target_link_libraries(kickrange-web PRIVATE kickrange_desktop SDL2::SDL2 SDL2_mixer::SDL2_mixer
  PkgConfig::IMGUI OpenGL::GL CLI11::CLI11)
kickrange_link(kickrange-web)
kickrange_program_pch(kickrange-web)
kickrange_unity(kickrange-web)
set_source_files_properties(kickrange-web/main.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

set(web_out ${KICKRANGE_WEB_OUT})
if(NOT web_out)
  set(web_out ${CMAKE_BINARY_DIR}/page)
endif()
set(web_page ${PROJECT_SOURCE_DIR}/src/Platform/Web/page)
set_target_properties(kickrange-web PROPERTIES OUTPUT_NAME kickrange SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${web_out})
# The data folder and the fonts the desktop finds under /usr/share/fonts, at the same paths.
set(web_font /usr/share/fonts/truetype/dejavu)
target_link_options(kickrange-web PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=1048576
  -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXPORTED_FUNCTIONS=_main,_kickrange_report,_kickrange_where,_kickrange_look
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,ccall,FS
  # SDL 2.26 calls these, which this emscripten leaves out unless asked (its audio resumes itself
  # at the first touch, click or key, as browsers want)
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/src/Platform/Web/library-functions.json
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/data@/data"
  "SHELL:--preload-file ${web_font}/DejaVuSans.ttf@${web_font}/DejaVuSans.ttf"
  "SHELL:--preload-file ${web_font}/DejaVuSans-Bold.ttf@${web_font}/DejaVuSans-Bold.ttf")
# The page itself, beside the program, copied again whenever it is edited.
set(web_page_files)
foreach(file index.html page.css page.js)
  add_custom_command(OUTPUT ${web_out}/${file} DEPENDS ${web_page}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${web_page}/${file} ${web_out}/${file})
  list(APPEND web_page_files ${web_out}/${file})
endforeach()
add_custom_target(kickrange-web-page DEPENDS ${web_page_files})
add_dependencies(kickrange-web kickrange-web-page)
# An edited data file is packed again.
file(GLOB_RECURSE web_data CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/*)
set_property(TARGET kickrange-web APPEND PROPERTY LINK_DEPENDS ${web_data})
