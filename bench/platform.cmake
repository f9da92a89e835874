# Window backend benchmarks: they need an X server (bench/run starts Xvfb).
if(TARGET tarvolk_platform_sdl)
  add_executable(bench_platform_present ${CMAKE_CURRENT_SOURCE_DIR}/platform_present.cpp)
  target_link_libraries(bench_platform_present PRIVATE tarvolk_platform_sdl
                        benchmark::benchmark benchmark::benchmark_main)

  add_executable(bench_platform_load ${CMAKE_CURRENT_SOURCE_DIR}/platform_load.cpp)
  target_link_libraries(bench_platform_load PRIVATE tarvolk_platform_sdl)
endif()
