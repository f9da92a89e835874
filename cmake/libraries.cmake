# The game's libraries and programs, folder by folder, for the main build and
# the fuzzers' own. TARVOLK_HEADLESS_ONLY (the fuzzers): no window backend, and
# a target is built only when something built links it.
add_library(tarvolk_platform_api INTERFACE)
# Everything outside platform/ reaches the machine through platform/platform.h only.
tarvolk_headers(tarvolk_platform_api PUBLIC platform/platform.h formats/screen_size.h)

set(tarvolk_folders storage formats platform core display field game)
if(NOT TARVOLK_WEB)
  list(APPEND tarvolk_folders autoplay)
endif()
list(APPEND tarvolk_folders app)
set(tarvolk_folder_options)
if(TARVOLK_HEADLESS_ONLY)
  set(TARVOLK_WINDOW OFF)
  set(tarvolk_folder_options EXCLUDE_FROM_ALL)
endif()
foreach(folder ${tarvolk_folders})
  add_subdirectory(${TARVOLK_ROOT}/${folder} ${PROJECT_BINARY_DIR}/${folder} ${tarvolk_folder_options})
  # The game's code sees public headers only, whatever folder adds it (the
  # fuzzers' project is one that looks at internals).
  set_property(DIRECTORY ${TARVOLK_ROOT}/${folder} PROPERTY TARVOLK_INTERNALS OFF)
endforeach()
