# The project's modules and the rules the build holds them to (docs/architecture.md):
#
#   app -> game -> engine -> third-party
#
# - Every folder of engine/ and game/ with a CMakeLists.txt is one static library, named after
#   its path (engine/scene -> engine_scene), built from the folder's .cpp files. New folders and
#   files are picked up on the next build.
# - A library exports only its own folder: `#include "engine/scene/Scene.h"` resolves through
#   build/<preset>/include/engine_scene/engine/scene, a link to the source folder. A header of a
#   library that is not linked (DEPS or PRIVATE_DEPS) is not found, so a forbidden include fails
#   to build.
# - DEPS may only name libraries of the same layer or a lower one, and the libraries form no
#   cycle; configuring fails otherwise, naming the libraries.
# - A module whose folder holds RegisterTypes.cpp defines `<layer>::<folder>::RegisterTypes`
#   (engine::scene::RegisterTypes). Programs register the types of every module they link,
#   in the module order, through a generated RegisterLinkedTypes (ridgerun_register_types).
# - No include climbs out of its folder with "..", and game/ and app/ include no third-party
#   header: every library checks its own sources before it compiles (cmake/CheckIncludes.cmake).
# - A module's DEPS are exactly the project modules its headers include; what only its .cpp
#   files use is PRIVATE_DEPS, so a user sees no more than the headers it includes need. The
#   same check holds this.

set(RIDGERUN_LAYERS engine game app)

# Layer rank of a library name (engine_* 0, game_* 1, app and ridgerun_* 2); -1 for anything
# else (third-party targets).
function(ridgerun_layer_of target out)
  set(rank -1)
  if(target MATCHES "^engine(_|$)")
    set(rank 0)
  elseif(target MATCHES "^game(_|$)")
    set(rank 1)
  elseif(target MATCHES "^(app_|ridgerun_)")
    set(rank 2)
  endif()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

# Makes `target` export exactly the source folder `folder` (relative to the project top) as its
# include path, through a link in the build tree.
function(ridgerun_export_folder target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  set(link ${root}/${folder})
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${link})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${link} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# Makes building `target` check the include rules (cmake/CheckIncludes.cmake) on the headers
# and sources in ARGN first: a broken rule fails the build before anything compiles.
function(ridgerun_check_includes target)
  set(files ${ARGN})
  list(SORT files)
  set(check_dir ${PROJECT_BINARY_DIR}/include-check)
  set(list_file ${check_dir}/${target}.files)
  list(JOIN files "\n" text)
  set(old "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old)
  endif()
  if(NOT old STREQUAL "${text}\n")
    file(WRITE ${list_file} "${text}\n")
  endif()
  # A module's own DEPS and PRIVATE_DEPS (set by ridgerun_library), for the check that DEPS are
  # exactly what its headers include.
  set(deps_args)
  set(deps_file)
  get_property(has_deps GLOBAL PROPERTY RIDGERUN_LISTED_DEPS_${target} SET)
  if(has_deps)
    get_property(public GLOBAL PROPERTY RIDGERUN_LISTED_DEPS_${target})
    get_property(private GLOBAL PROPERTY RIDGERUN_LISTED_PRIVATE_DEPS_${target})
    list(JOIN public " " public_text)
    list(JOIN private " " private_text)
    set(deps_file ${check_dir}/${target}.deps)
    set(deps_text "${target}\n${public_text}\n${private_text}\n")
    set(old "")
    if(EXISTS ${deps_file})
      file(READ ${deps_file} old)
    endif()
    if(NOT old STREQUAL deps_text)
      file(WRITE ${deps_file} "${deps_text}")
    endif()
    set(deps_args -DDEPS_FROM=${deps_file})
  endif()
  set(stamp ${check_dir}/${target}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DFILES_FROM=${list_file} ${deps_args}
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    DEPENDS ${files} ${list_file} ${deps_file} ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    add_custom_target(${target}_includes ALL DEPENDS ${stamp})
  else()
    target_sources(${target} PRIVATE ${stamp})
  endif()
endfunction()

# Checks that `name`'s project dependencies point down or sideways and records them for the
# order and the registration.
function(ridgerun_record_module name)
  ridgerun_layer_of(${name} own)
  set(project_deps)
  foreach(dep IN LISTS ARGN)
    ridgerun_layer_of(${dep} rank)
    if(rank EQUAL -1)
      continue()
    endif()
    if(rank GREATER own)
      message(FATAL_ERROR "${name} may not depend on ${dep}: the layers run app -> game -> engine")
    endif()
    list(APPEND project_deps ${dep})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY RIDGERUN_MODULES ${name})
  set_property(GLOBAL PROPERTY RIDGERUN_DEPS_${name} "${project_deps}")
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/RegisterTypes.cpp)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "::" namespace ${folder})
    set_property(GLOBAL PROPERTY RIDGERUN_TYPES_${name} ${namespace})
  endif()
endfunction()

# ridgerun_library(<name> DEPS <public libraries> PRIVATE_DEPS <private libraries>)
# in engine/<folder>/ or game/<folder>/: the folder's library; <name> is engine_<folder> or
# game_<folder>. A folder without .cpp files makes a header-only library.
# DEPS are the modules the folder's headers include (a user of the headers needs them too);
# every other module it uses, and every third-party library, is a PRIVATE_DEPS. The include
# check holds this both ways.
function(ridgerun_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" expected ${folder})
  if(NOT name STREQUAL expected)
    message(FATAL_ERROR "the library of ${folder}/ is named ${expected}, not ${name}")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  endif()
  ridgerun_export_folder(${name} ${folder})
  set_property(GLOBAL PROPERTY RIDGERUN_LISTED_DEPS_${name} "${ARG_DEPS}")
  set_property(GLOBAL PROPERTY RIDGERUN_LISTED_PRIVATE_DEPS_${name} "${ARG_PRIVATE_DEPS}")
  file(GLOB checked CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  ridgerun_check_includes(${name} ${checked})
  ridgerun_record_module(${name} ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
endfunction()

# An aggregate of every module of one layer (`engine`, `game`), for programs that take all.
function(ridgerun_layer_library layer)
  add_library(${layer} INTERFACE)
  get_property(modules GLOBAL PROPERTY RIDGERUN_MODULES)
  foreach(m IN LISTS modules)
    if(m MATCHES "^${layer}_")
      target_link_libraries(${layer} INTERFACE ${m})
    endif()
  endforeach()
endfunction()

# The project modules the libraries in ARGN stand for, with everything they depend on, in no
# given order. A layer's name (`engine`, `game`) stands for all of its modules.
function(ridgerun_module_closure out)
  get_property(modules GLOBAL PROPERTY RIDGERUN_MODULES)
  set(todo ${ARGN})
  set(seen)
  while(todo)
    list(POP_FRONT todo m)
    if(m IN_LIST RIDGERUN_LAYERS)
      foreach(candidate IN LISTS modules)
        if(candidate MATCHES "^${m}_")
          list(APPEND todo ${candidate})
        endif()
      endforeach()
      continue()
    endif()
    if(NOT m IN_LIST modules OR m IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${m})
    get_property(deps GLOBAL PROPERTY RIDGERUN_DEPS_${m})
    list(APPEND todo ${deps})
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The module order: every module after the modules it depends on; among those free to go next,
# the lower layer first, then by name. Fails on a cycle, naming the modules in it.
function(ridgerun_module_order)
  get_property(modules GLOBAL PROPERTY RIDGERUN_MODULES)
  set(left ${modules})
  set(order)
  while(left)
    set(ready)
    foreach(m IN LISTS left)
      get_property(deps GLOBAL PROPERTY RIDGERUN_DEPS_${m})
      set(free TRUE)
      foreach(d IN LISTS deps)
        if(d IN_LIST left AND NOT d STREQUAL m)
          set(free FALSE)
        endif()
      endforeach()
      if(free)
        list(APPEND ready ${m})
      endif()
    endforeach()
    if(NOT ready)
      list(JOIN left ", " stuck)
      message(FATAL_ERROR "the libraries depend on each other in a cycle among: ${stuck}")
    endif()
    # Lowest layer, then name.
    set(best "")
    set(best_key "")
    foreach(m IN LISTS ready)
      ridgerun_layer_of(${m} rank)
      set(key "${rank}:${m}")
      if(best STREQUAL "" OR key STRLESS best_key)
        set(best ${m})
        set(best_key ${key})
      endif()
    endforeach()
    list(APPEND order ${best})
    list(REMOVE_ITEM left ${best})
  endwhile()
  set_property(GLOBAL PROPERTY RIDGERUN_MODULE_ORDER ${order})
  list(JOIN order " " text)
  message(STATUS "Module order: ${text}")
endfunction()

# ridgerun_register_types(<executable> LIBS <libraries>): gives the program a generated
# `ridgerun::RegisterLinkedTypes()` that calls RegisterTypes of every
# module the libraries bring in, in the module order. The source is written once every module
# is known (ridgerun_write_registrations, at the end of the top-level CMakeLists.txt).
function(ridgerun_register_types target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY RIDGERUN_REGISTERING ${target})
  set_property(GLOBAL PROPERTY RIDGERUN_REGISTER_LIBS_${target} "${ARG_LIBS}")
  set(source ${PROJECT_BINARY_DIR}/generated/${target}/RegisterLinkedTypes.cpp)
  target_sources(${target} PRIVATE ${source})
  set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES GENERATED TRUE)
endfunction()

function(ridgerun_write_registrations)
  ridgerun_module_order()
  get_property(order GLOBAL PROPERTY RIDGERUN_MODULE_ORDER)
  get_property(targets GLOBAL PROPERTY RIDGERUN_REGISTERING)
  foreach(target IN LISTS targets)
    get_property(libs GLOBAL PROPERTY RIDGERUN_REGISTER_LIBS_${target})
    ridgerun_module_closure(linked ${libs})
    set(declarations "")
    set(calls "")
    foreach(m IN LISTS order)
      if(NOT m IN_LIST linked)
        continue()
      endif()
      get_property(namespace GLOBAL PROPERTY RIDGERUN_TYPES_${m})
      if(namespace)
        string(APPEND declarations "namespace ${namespace} {\nvoid RegisterTypes(engine::TypeRegistry& types);\n}\n")
        string(APPEND calls "  engine::RegisterModuleTypes(\"${m}\", &${namespace}::RegisterTypes);\n")
      endif()
    endforeach()
    set(text "// Written by the build (cmake/RidgerunModules.cmake): the types of every module this\n")
    string(APPEND text "// program links, registered in the module order.\n\n")
    string(APPEND text "namespace engine {\nclass TypeRegistry;\n")
    string(APPEND text "void RegisterModuleTypes(const char* module, void (*registerTypes)(TypeRegistry&));\n}\n")
    string(APPEND text "${declarations}\nnamespace ridgerun {\nvoid RegisterLinkedTypes() {\n${calls}}\n")
    string(APPEND text "}  // namespace ridgerun\n")
    set(source ${PROJECT_BINARY_DIR}/generated/${target}/RegisterLinkedTypes.cpp)
    set(old "")
    if(EXISTS ${source})
      file(READ ${source} old)
    endif()
    if(NOT old STREQUAL text)
      file(WRITE ${source} "${text}")
    endif()
  endforeach()
endfunction()
