# The layering, enforced by the compiler: instead of the repository root each
# target gets an include tree of its own under the build folder, holding links
# to its own headers; the trees of what it links come along as usage
# requirements. A header of a library the target does not link is not found.
#
#   tarvolk_headers(TARGET [PUBLIC path...] [PRIVATE path...])
#
# Paths are files or folders relative to the repository root. PUBLIC: what the
# target's users see too. PRIVATE: what only the target itself sees, and the
# targets whose TARVOLK_INTERNALS property is on (tests, fuzzers, benchmarks
# look at internals); the property is inherited from the folder.
define_property(TARGET PROPERTY TARVOLK_INTERNALS INHERITED
  BRIEF_DOCS "Sees the private headers of what it links"
  FULL_DOCS "Sees the private headers of what it links")
define_property(DIRECTORY PROPERTY TARVOLK_INTERNALS INHERITED
  BRIEF_DOCS "Targets here see the private headers of what they link"
  FULL_DOCS "Targets here see the private headers of what they link")

function(_tarvolk_tree tree)
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree})
  foreach(path ${ARGN})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${path})
      message(FATAL_ERROR "tarvolk_headers: no ${path}")
    endif()
    get_filename_component(parent ${tree}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${tree}/${path} SYMBOLIC)
  endforeach()
endfunction()

function(tarvolk_headers target)
  cmake_parse_arguments(H "" "" "PUBLIC;PRIVATE" ${ARGN})
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  _tarvolk_tree(${root}/public ${H_PUBLIC})
  _tarvolk_tree(${root}/all ${H_PUBLIC} ${H_PRIVATE})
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
