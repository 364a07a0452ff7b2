# The browser build (cmake --preset web, made by scripts/web.sh): Emscripten's own toolchain
# file, then what the game's build needs on top of it.
#  - The libraries scripts/web.sh built live outside Emscripten's sysroot, in build/web-deps/:
#    pkg-config looks there only (never at the desktop's libraries), also when the build runs
#    CMake again by itself, and find_library may look outside the sysroot for them.
#  - engine/platform/web/include holds the few headers Emscripten lacks: <coroutine> (its C++
#    library keeps coroutines under <experimental/>), <epoxy/gl.h> (WebGL 2 needs no loader) and
#    <AL/alext.h>.
if(DEFINED ENV{EMSCRIPTEN_ROOT})
  set(ridgerun_emscripten_root $ENV{EMSCRIPTEN_ROOT})
else()
  set(ridgerun_emscripten_root /usr/share/emscripten)
endif()
include(${ridgerun_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)

get_filename_component(ridgerun_web_deps ${CMAKE_CURRENT_LIST_DIR}/../build/web-deps/prefix ABSOLUTE)
set(ENV{PKG_CONFIG_LIBDIR} ${ridgerun_web_deps}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

get_filename_component(ridgerun_web_include ${CMAKE_CURRENT_LIST_DIR}/../engine/platform/web/include ABSOLUTE)
# clang 14 warns that the experimental coroutine traits go away in clang 15; this toolchain is 14.
set(CMAKE_CXX_FLAGS_INIT "-isystem ${ridgerun_web_include} -Wno-deprecated-experimental-coroutine")
set(CMAKE_C_FLAGS_INIT "-isystem ${ridgerun_web_include}")
