# The real game in a window, measured from outside through the X server
# (bench/sections/window.sh runs it).
if(TARGET tarvolk)
  pkg_check_modules(TARVOLK_X11 REQUIRED IMPORTED_TARGET x11)
  add_executable(bench_window_probe ${CMAKE_CURRENT_SOURCE_DIR}/window_probe.cpp)
  target_include_directories(bench_window_probe PRIVATE ${PROJECT_SOURCE_DIR}/tests/window ${PROJECT_SOURCE_DIR}/tests/support)
  target_link_libraries(bench_window_probe PRIVATE PkgConfig::TARVOLK_X11 tarvolk_png)
  add_dependencies(bench_window_probe tarvolk tarvolk_pictures)
endif()
