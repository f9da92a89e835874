# Window backend benchmarks: they need an X server (bench/run starts Xvfb).
if(TARGET tarvolk_platform_sdl)
  add_executable(bench_platform_present platform_present.cpp)
  target_link_libraries(bench_platform_present PRIVATE tarvolk_platform_sdl
                        benchmark::benchmark benchmark::benchmark_main)

  add_executable(bench_platform_load platform_load.cpp)
  target_link_libraries(bench_platform_load PRIVATE tarvolk_platform_sdl)
else()
  message(STATUS "No window backend (TARVOLK_WINDOW off): its benchmarks are left out")
endif()
