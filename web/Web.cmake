# The web build: the client's sources compiled with emscripten against the SDL2 family that
# scripts/setup-web.sh builds. Configure with
#   emcmake cmake -S . -B build-web -G Ninja -DNM_WEB_PREFIX=$(scripts/setup-web.sh)
# (or `cmake --preset web` after exporting NM_WEB_PREFIX). The built-in atlases and sounds come
# from a desktop build (NM_HOST_BUILD_DIR, default build/), which makes them with artgen.
set(NM_WEB_PREFIX "$ENV{NM_WEB_PREFIX}" CACHE PATH "the SDL2 family built for emscripten (scripts/setup-web.sh)")
set(NM_HOST_BUILD_DIR "${CMAKE_SOURCE_DIR}/build" CACHE PATH "a desktop build holding the generated resources")
set(NM_WEB_FONT "/usr/share/fonts/truetype/nanum/NanumGothic.ttf" CACHE FILEPATH "the Hangul font to package")
if(NOT EXISTS "${NM_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "NM_WEB_PREFIX does not hold the SDL2 family; run scripts/setup-web.sh")
endif()
if(NOT EXISTS "${NM_HOST_BUILD_DIR}/resources/.artgen-stamp")
  message(FATAL_ERROR "no generated resources in ${NM_HOST_BUILD_DIR}/resources; build the desktop client first")
endif()

file(GLOB_RECURSE web_srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/*.cpp")
list(FILTER web_srcs EXCLUDE REGEX "/src/app/(main|CommandLine|StoryPreview)\\.cpp$|/engine/HttpRequest\\.cpp$|/engine/Md5\\.cpp$")
add_executable(nightmark "${CMAKE_SOURCE_DIR}/web/WebMain.cpp" ${web_srcs})
set_target_properties(nightmark PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")

# Header-only libraries from the host, without the rest of /usr/include.
set(web_inc "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${web_inc}")
file(CREATE_LINK /usr/include/nlohmann "${web_inc}/nlohmann" SYMBOLIC)

target_include_directories(nightmark BEFORE PRIVATE "${CMAKE_SOURCE_DIR}/web/compat")
target_include_directories(nightmark PRIVATE "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/server")
# Plain -I, so these come before the compiler's own SDL headers.
target_include_directories(nightmark PRIVATE "${NM_WEB_PREFIX}/include/SDL2" "${NM_WEB_PREFIX}/include")
target_include_directories(nightmark SYSTEM PRIVATE "${web_inc}")
target_compile_definitions(nightmark PRIVATE NM_RESOURCE_DIR="/resources" NM_GENERATED_RESOURCE_DIR="/generated")
target_compile_options(nightmark PRIVATE -fexceptions -Wno-deprecated-experimental-coroutine)
target_precompile_headers(nightmark PRIVATE "${CMAKE_SOURCE_DIR}/src/engine/meta/Pch.h")

# The font, cut to the scripts the game writes in when fonttools is there.
# Debian's python3-fonttools (in the system Python, not any other on the path).
find_program(NM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
set(NM_FONTTOOLS OFF)
if(NM_PYTHON3)
  execute_process(COMMAND ${NM_PYTHON3} -c "import fontTools.subset" RESULT_VARIABLE nm_no_fonttools OUTPUT_QUIET ERROR_QUIET)
  if(nm_no_fonttools EQUAL 0)
    set(NM_FONTTOOLS ON)
  endif()
endif()
set(web_font "${CMAKE_BINARY_DIR}/fonts/NanumGothic.ttf")
if(NM_FONTTOOLS)
  add_custom_command(OUTPUT "${web_font}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/fonts"
    COMMAND ${NM_PYTHON3} -m fontTools.subset "${NM_WEB_FONT}" --output-file=${web_font} --layout-features=* --no-hinting
            "--unicodes=U+0020-007E,U+00A0-00FF,U+2000-206F,U+2190-21FF,U+2460-24FF,U+25A0-27BF,U+3000-303F,U+1100-11FF,U+3130-318F,U+AC00-D7A3,U+FF00-FFEF"
    DEPENDS "${NM_WEB_FONT}" COMMENT "web: the Hangul font subset")
else()
  add_custom_command(OUTPUT "${web_font}" COMMAND ${CMAKE_COMMAND} -E copy "${NM_WEB_FONT}" "${web_font}" DEPENDS "${NM_WEB_FONT}")
endif()
add_custom_target(nm_web_font DEPENDS "${web_font}")
add_dependencies(nightmark nm_web_font)

set(web_libs SDL2_mixer SDL2_image SDL2_ttf SDL2 freetype png16 z)
set(web_lib_paths)
foreach(l ${web_libs})
  list(APPEND web_lib_paths "${NM_WEB_PREFIX}/lib/lib${l}.a")
endforeach()
file(GLOB_RECURSE web_data CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/resources/*" "${NM_HOST_BUILD_DIR}/resources/*")
set_property(TARGET nightmark APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/pre.js" ${web_data} "${web_font}")
target_link_libraries(nightmark PRIVATE ${web_lib_paths})
# emcc works in the private cache setup-web.sh made (the system one is frozen), and its JavaScript
# passes need Debian's node modules (acorn), which a newer node does not search.
set(web_env env "EM_CACHE=${NM_WEB_PREFIX}/em-cache" EM_FROZEN_CACHE=0 NODE_PATH=/usr/share/nodejs)
string(REPLACE ";" " " web_env "${web_env}")
set_property(TARGET nightmark PROPERTY RULE_LAUNCH_COMPILE "${web_env}")
set_property(TARGET nightmark PROPERTY RULE_LAUNCH_LINK "${web_env}")
# SDL's audio resumes on the first touch through these; a file keeps the $ names from the shell.
set(web_funcs "${CMAKE_BINARY_DIR}/library-funcs.json")
file(WRITE "${web_funcs}" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
target_link_options(nightmark PRIVATE
  -fexceptions -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sFETCH=1 -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXIT_RUNTIME=0 -sMAX_WEBGL_VERSION=2 -sENVIRONMENT=web
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web_funcs}"
  "-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"IDBFS\",\"addRunDependency\",\"removeRunDependency\",\"ccall\",\"UTF8ToString\"]"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/resources@/resources"
  "SHELL:--preload-file ${NM_HOST_BUILD_DIR}/resources@/generated"
  "SHELL:--preload-file ${web_font}@/fonts/NanumGothic.ttf")

# The page: emitting it from emcc crashes at -O2, so it is written from a template.
string(TIMESTAMP NM_WEB_STAMP "%Y%m%d%H%M%S" UTC)
configure_file("${CMAKE_SOURCE_DIR}/web/index.html.in" "${CMAKE_BINARY_DIR}/index.html" @ONLY)
