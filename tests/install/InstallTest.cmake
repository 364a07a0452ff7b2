# Run by CTest (see CMakeLists.txt): installs the build under WORK_DIR/root with the prefix /usr
# and checks what a player's machine gets.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
set(root ${WORK_DIR}/root)
set(ENV{DESTDIR} ${root})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix /usr
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${out}")
endif()
unset(ENV{DESTDIR})

foreach(file bin/ridgerun share/ridgerun/content/project.json share/ridgerun/content/scenes/Game.json
             share/applications/ridgerun.desktop share/icons/hicolor/scalable/apps/ridgerun.svg)
  if(NOT EXISTS ${root}/usr/${file})
    message(FATAL_ERROR "not installed: /usr/${file}")
  endif()
endforeach()
file(STRINGS ${root}/usr/share/applications/ridgerun.desktop desktop)
foreach(line "Exec=ridgerun" "Icon=ridgerun" "Type=Application")
  if(NOT line IN_LIST desktop)
    message(FATAL_ERROR "the desktop entry has no line '${line}'")
  endif()
endforeach()

# The installed program is run from another folder, with no content folder given: it must read
# the content installed beside it.
unset(ENV{RIDGERUN_CONTENT_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/elsewhere)
execute_process(COMMAND ${root}/usr/bin/ridgerun --version WORKING_DIRECTORY ${WORK_DIR}/elsewhere
                RESULT_VARIABLE status OUTPUT_VARIABLE version ERROR_VARIABLE version)
if(NOT status EQUAL 0 OR NOT version MATCHES "^ridgerun [0-9.]+, edition [A-Za-z0-9]+\n")
  message(FATAL_ERROR "ridgerun --version (status ${status}) said:\n${version}")
endif()
if(NOT version MATCHES "\ncontent: ${root}/usr/share/ridgerun/content\n")
  message(FATAL_ERROR "the installed game does not read its installed content; --version said:\n${version}")
endif()

execute_process(
  COMMAND ${root}/usr/bin/ridgerun --ride 1 --headless --seconds 400 --until-finish
          --edition BikeCoast --script ${SOURCE_DIR}/tests/game/rides/level1.txt --data-dir ${WORK_DIR}/data
  WORKING_DIRECTORY ${WORK_DIR}/elsewhere RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed game did not ride level 1 to the finish (status ${status}):\n${out}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
