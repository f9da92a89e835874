# libimagequant for the browser, built from the C source of Debian's package,
# which scripts/fetch-imagequant puts in build/deps (scripts/build-web runs it).
set(TARVOLK_IMAGEQUANT_SOURCE ${PROJECT_SOURCE_DIR}/build/deps/libimagequant-2.17.0
    CACHE PATH "libimagequant's C source, from Debian's source package")
if(NOT EXISTS ${TARVOLK_IMAGEQUANT_SOURCE}/libimagequant.c)
  message(FATAL_ERROR "libimagequant's source is not in ${TARVOLK_IMAGEQUANT_SOURCE}: "
                      "scripts/fetch-imagequant fetches it")
endif()
set(liq ${TARVOLK_IMAGEQUANT_SOURCE})
add_library(tarvolk_imagequant STATIC ${liq}/libimagequant.c ${liq}/blur.c ${liq}/kmeans.c ${liq}/mediancut.c
            ${liq}/mempool.c ${liq}/nearest.c ${liq}/pam.c)
target_include_directories(tarvolk_imagequant SYSTEM PUBLIC ${liq})
# As Debian builds it for amd64 (its configure's flags, SSE on), so that the
# page's pictures are the desktop's to the byte: the SSE code runs on the
# browser's SIMD. __amd64 passes over the probe for SSE, which is cpuid.
target_compile_options(tarvolk_imagequant PRIVATE -std=c99 -O3 -DNDEBUG -fno-math-errno -msimd128 -msse
                       -DUSE_SSE=1 -D__amd64 -w)
