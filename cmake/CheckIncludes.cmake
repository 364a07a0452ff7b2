# The include rules the compiler cannot hold by itself (docs/architecture.md, "Layers").
#
#   cmake -DSOURCE_DIR=<project> [-DFILES_FROM=<list file> -DSTAMP=<file>] -P CheckIncludes.cmake
#
# - No include climbs out of its folder with "..": a quoted include is looked up beside the
#   including file first, so `#include "../../game/progress/ProgressKeys.h"` would reach any
#   module from anywhere, whatever DEPS say. Another module's header is included by its path
#   from the top ("game/progress/ProgressKeys.h"), which is found only when that module is linked.
# - game/ and app/ include no third-party header: they go through the engine module that wraps
#   the library. (The libraries' include folders are not on the game's path, but some sit in
#   /usr/include, where any file could reach them.)
#
# With FILES_FROM (a file naming one source per line, as the build writes it for each library)
# it checks those files and touches STAMP when they pass: the build runs it before compiling
# the library, so a broken rule fails the build. Without, it checks every source of engine/,
# game/ and app/ (the Layers tests).
set(third_party "rapidjson/|simdjson|nlohmann/|SDL|btBullet|bullet/|LinearMath/|BulletCollision/|BulletDynamics/|AL/|sqlite3|epoxy/|GL/|GLES|EGL/|stb_|fmt/")

if(DEFINED FILES_FROM)
  file(STRINGS ${FILES_FROM} files)
else()
  file(GLOB_RECURSE files ${SOURCE_DIR}/engine/*.h ${SOURCE_DIR}/engine/*.cpp ${SOURCE_DIR}/game/*.h
       ${SOURCE_DIR}/game/*.cpp ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp)
endif()

set(faults "")
foreach(f IN LISTS files)
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" path "${line}")
    if(path MATCHES "(^|/)\\.\\.(/|$)")
      string(APPEND faults "  ${rel}: ${line}\n    climbs out of its folder with \"..\"; include the header by its path from the top of the tree, and list its module in DEPS\n")
    elseif(rel MATCHES "^(game|app)/" AND path MATCHES "^(${third_party})")
      string(APPEND faults "  ${rel}: ${line}\n    is a third-party header outside engine/; go through the engine module that wraps the library\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "include rules broken (docs/architecture.md, \"Layers\"):\n${faults}")
endif()
if(DEFINED STAMP)
  file(TOUCH ${STAMP})
else()
  message(STATUS "every include of engine/, game/ and app/ keeps to its folder and layer")
endif()
