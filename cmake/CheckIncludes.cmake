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
# - A module's DEPS are exactly the project modules its headers include (DEPS_FROM, below): a
#   header's include of a module that is only a PRIVATE_DEPS would fail in every user of the
#   header, and a DEPS entry no header needs would show its headers to every user for nothing.
#
# With FILES_FROM (a file naming one source per line, as the build writes it for each library)
# it checks those files and touches STAMP when they pass: the build runs it before compiling
# the library, so a broken rule fails the build. DEPS_FROM names a file of three lines, as the
# build writes it for each module: its name, its DEPS, its PRIVATE_DEPS (space-separated).
# Without FILES_FROM, it checks every source of engine/, game/ and app/ (the Layers tests).
cmake_minimum_required(VERSION 3.25)  # the project's policies in script mode too (IN_LIST)
set(third_party "rapidjson/|simdjson|nlohmann/|SDL|btBullet|bullet/|LinearMath/|BulletCollision/|BulletDynamics/|AL/|sqlite3|epoxy/|GL/|GLES|EGL/|stb_|fmt/")

if(DEFINED FILES_FROM)
  file(STRINGS ${FILES_FROM} files)
else()
  file(GLOB_RECURSE files ${SOURCE_DIR}/engine/*.h ${SOURCE_DIR}/engine/*.cpp ${SOURCE_DIR}/game/*.h
       ${SOURCE_DIR}/game/*.cpp ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp)
endif()

set(module "")
set(public_deps "")
if(DEFINED DEPS_FROM)
  file(READ ${DEPS_FROM} deps_text)
  string(REGEX MATCH "^([^\n]*)\n([^\n]*)\n" _ "${deps_text}")
  set(module "${CMAKE_MATCH_1}")
  set(public_deps "${CMAKE_MATCH_2}")
  separate_arguments(public_deps UNIX_COMMAND "${public_deps}")
endif()

set(faults "")
set(header_modules "")
foreach(f IN LISTS files)
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" path "${line}")
    if(path MATCHES "(^|/)\\.\\.(/|$)")
      string(APPEND faults "  ${rel}: ${line}\n    climbs out of its folder with \"..\"; include the header by its path from the top of the tree, and list its module in DEPS\n")
    elseif(rel MATCHES "^(game|app)/" AND path MATCHES "^(${third_party})")
      string(APPEND faults "  ${rel}: ${line}\n    is a third-party header outside engine/; go through the engine module that wraps the library\n")
    elseif(module AND rel MATCHES "\\.h$" AND path MATCHES "^(engine|game)/([a-z_]+)/")
      set(used "${CMAKE_MATCH_1}_${CMAKE_MATCH_2}")
      if(NOT used STREQUAL module)
        list(APPEND header_modules ${used})
        if(NOT used IN_LIST public_deps)
          string(APPEND faults "  ${rel}: ${line}\n    is a header's include of ${used}, which every user of the header needs too: list ${used} in DEPS of ${module}, not in PRIVATE_DEPS\n")
        endif()
      endif()
    endif()
  endforeach()
endforeach()

foreach(dep IN LISTS public_deps)
  if(dep MATCHES "^(engine|game)_" AND NOT dep IN_LIST header_modules)
    string(APPEND faults "  ${module}: DEPS names ${dep}, which none of its headers includes: move ${dep} to PRIVATE_DEPS\n")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "include rules broken (docs/architecture.md, \"Layers\"):\n${faults}")
endif()
if(DEFINED STAMP)
  file(TOUCH ${STAMP})
else()
  message(STATUS "every include of engine/, game/ and app/ keeps to its folder and layer")
endif()
