# cmake -DSOURCE_DIR=<project> -P CheckThirdPartyIncludes.cmake
# The game and the app reach third-party libraries only through engine/: this lists every
# include of a third-party header under game/ and app/ and fails when there is one. (Their
# include folders are not on the game's path, but some sit in /usr/include, where any file
# could reach them; this catches those.)
set(forbidden "rapidjson/|simdjson|nlohmann/|SDL|btBullet|bullet/|LinearMath/|BulletCollision/|BulletDynamics/|AL/|sqlite3|epoxy/|GL/|GLES|EGL/|stb_|fmt/")
set(faults "")
foreach(layer IN ITEMS game app)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(f IN LISTS files)
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${forbidden})")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
      string(APPEND faults "  ${rel}: ${line}\n")
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "third-party headers included outside engine/ (go through the engine module that wraps the library):\n${faults}")
endif()
message(STATUS "game/ and app/ include no third-party header")
