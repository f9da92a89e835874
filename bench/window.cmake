# The real game in a window, measured from outside through the X server
# (bench/sections/window.sh runs it).
if(TARGET tarvolk)
  pkg_check_modules(TARVOLK_XEXT REQUIRED IMPORTED_TARGET xext)
  add_executable(bench_window_probe window_probe.cpp window_grab.cpp)
  target_link_libraries(bench_window_probe PRIVATE tarvolk_test_xsession tarvolk_png PkgConfig::TARVOLK_XEXT)
  add_dependencies(bench_window_probe tarvolk tarvolk_pictures)
else()
  message(STATUS "No window game (TARVOLK_WINDOW off): its benchmark is left out")
endif()
