# The layers, kept by the build: app -> game -> packages -> engine.
#
# No target sees the source tree's root. Each library publishes its own folder's headers through a view:
# a directory under build/views/<target>/ that holds one link, named as the folder is (engine/core), to
# that folder alone. A target's include path is then its own view and the views of the libraries it
# links, so `#include "game/state/keys.hpp"` in an engine file finds no such file and the build stops
# there. The third-party headers that should stay out of the headers everything includes (SDL, Bullet,
# GL, SQLite) are private to the one library that wraps each.

# kerbside_view(TARGET SCOPE FOLDER): makes FOLDER (a path under the source tree) visible, under its
# usual name, to TARGET and, with SCOPE PUBLIC or INTERFACE, to whatever links TARGET.
function(kerbside_view target scope folder)
  set(view "${PROJECT_BINARY_DIR}/views/${target}")
  get_filename_component(parent "${view}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${view}/${folder}" SYMBOLIC)
  target_include_directories(${target} ${scope} "${view}")
endfunction()

# kerbside_library(NAME [PUBLIC libs...] [PRIVATE libs...]): one static library per source folder, built
# from every .cpp in it, seeing its own headers and those of the libraries it links. PUBLIC libraries are
# the ones its headers include; PRIVATE ones only its sources do.
function(kerbside_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PUBLIC;PRIVATE")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    # A folder whose code is still to come links as an empty library.
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${stub}" "// ${name} has no sources yet\n")
    set(sources "${stub}")
  endif()
  add_library(${name} STATIC ${sources})
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  kerbside_view(${name} PUBLIC "${folder}")
  if(arg_PUBLIC)
    target_link_libraries(${name} PUBLIC ${arg_PUBLIC})
  endif()
  if(arg_PRIVATE)
    target_link_libraries(${name} PRIVATE ${arg_PRIVATE})
  endif()
endfunction()
