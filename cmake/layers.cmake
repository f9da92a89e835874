# The layering, enforced by the compiler: instead of the repository root each
# target gets an include tree of its own under the build folder, holding links
# to its own headers; the trees of what it links come along as usage
# requirements. A header of a library the target does not link is not found.
#
#   tarvolk_headers(TARGET [FROM folder] [PUBLIC path...] [PRIVATE path...])
#
# Paths are files or folders relative to the repository root, or to FROM (a
# folder of it) for helpers included by their bare names. PUBLIC: what the
# target's users see too. PRIVATE: what only the target itself sees, and the
# targets whose TARVOLK_INTERNALS property is on (tests, fuzzers, benchmarks
# look at internals); the property is inherited from the folder.
define_property(TARGET PROPERTY TARVOLK_INTERNALS INHERITED
  BRIEF_DOCS "Sees the private headers of what it links"
  FULL_DOCS "Sees the private headers of what it links")
define_property(DIRECTORY PROPERTY TARVOLK_INTERNALS INHERITED
  BRIEF_DOCS "Targets here see the private headers of what they link"
  FULL_DOCS "Targets here see the private headers of what they link")

# The fuzzers' project includes this file too: the root is found from here.
get_filename_component(TARVOLK_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

function(_tarvolk_tree tree from)
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree})
  foreach(path ${ARGN})
    if(NOT EXISTS ${from}/${path})
      message(FATAL_ERROR "tarvolk_headers: no ${from}/${path}")
    endif()
    get_filename_component(parent ${tree}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${from}/${path} ${tree}/${path} SYMBOLIC)
  endforeach()
endfunction()

function(tarvolk_headers target)
  cmake_parse_arguments(H "" "FROM" "PUBLIC;PRIVATE" ${ARGN})
  set(from ${TARVOLK_ROOT})
  if(H_FROM)
    set(from ${TARVOLK_ROOT}/${H_FROM})
  endif()
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  _tarvolk_tree(${root}/public ${from} ${H_PUBLIC})
  _tarvolk_tree(${root}/all ${from} ${H_PUBLIC} ${H_PRIVATE})
  set(seen $<IF:$<BOOL:$<TARGET_PROPERTY:TARVOLK_INTERNALS>>,${root}/all,${root}/public>)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${seen})
  elseif(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root}/all)
  else()
    target_include_directories(${target} PRIVATE ${root}/all INTERFACE ${seen})
  endif()
endfunction()

# The check that tests, benchmarks and fuzzers are held to the layering too:
# tarvolk_layer_probes(PREFIX) makes, in the calling folder, targets left out
# of the build whose one source includes a single header. PREFIX_fails_* must
# stop at that include, not found; PREFIX_compiles_* are the same includes
# with what provides them linked. tests/layers builds them one by one.
set(TARVOLK_LAYER_PROBES
  # game/game.h: a layer above the one linked, and the layer itself.
  fails_unlinked_layer tarvolk_core game/game.h
  compiles_linked_layer tarvolk_game game/game.h
  # platform/common.h: private to platform/, seen by internals' targets only.
  fails_unlinked_private tarvolk_core platform/common.h
  compiles_linked_private tarvolk_platform_common platform/common.h
  # The board checker: a helper of its own.
  fails_unlinked_helper tarvolk_test_support board_check.h
  compiles_linked_helper tarvolk_test_board board_check.h
  # The repository root is no include folder.
  fails_root_path tarvolk_test_support tests/support/fixtures.h)

function(tarvolk_layer_probes prefix)
  set(probes ${TARVOLK_LAYER_PROBES})
  while(probes)
    list(POP_FRONT probes name lib header)
    add_library(${prefix}_${name} OBJECT EXCLUDE_FROM_ALL ${TARVOLK_ROOT}/tests/layers/probe.cpp)
    target_compile_definitions(${prefix}_${name} PRIVATE TARVOLK_PROBE_HEADER="${header}")
    target_link_libraries(${prefix}_${name} PRIVATE ${lib})
    # Its own source is all it compiles: what it links need not be built.
    set_target_properties(${prefix}_${name} PROPERTIES OPTIMIZE_DEPENDENCIES ON)
  endwhile()
endfunction()

# The probes as NAME:HEADER, for the check that builds them.
function(tarvolk_layer_probe_names var prefix)
  set(names)
  set(probes ${TARVOLK_LAYER_PROBES})
  while(probes)
    list(POP_FRONT probes name lib header)
    list(APPEND names ${prefix}_${name}:${header})
  endwhile()
  set(${var} ${names} PARENT_SCOPE)
endfunction()
