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
