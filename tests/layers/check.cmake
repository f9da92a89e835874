# Builds each probe target of a tree on its own (cmake/layers.cmake):
# *_fails_* must stop at its one include, not found; the rest must compile.
#
#   cmake -DBUILD=DIR -DPROBES=NAME:HEADER,... [-DSOURCE=DIR -DCOMPILER=clang++] -P check.cmake
#
# With SOURCE the tree is configured first (the fuzzers' project).
string(REPLACE "," ";" probes "${PROBES}")
if(SOURCE)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -DCMAKE_CXX_COMPILER=${COMPILER}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "configuring ${SOURCE} failed:\n${out}")
  endif()
endif()
set(wrong 0)
foreach(pair ${probes})
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 probe)
  list(GET pair 1 header)
  string(REPLACE "." "\\." header_regex ${header})
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${probe}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(probe MATCHES "_fails_")
    # gcc: "fatal error: a/b.h: No such file or directory"; clang: "'a/b.h' file not found".
    # The probe has that one include: nothing else can be missing.
    if(status EQUAL 0)
      message(SEND_ERROR "${probe} compiled: its header should not be found")
      math(EXPR wrong "${wrong} + 1")
    elseif(NOT out MATCHES "fatal error: (${header_regex}: No such file or directory|'${header_regex}' file not found)")
      message(SEND_ERROR "${probe} failed, but not for ${header} not found:\n${out}")
      math(EXPR wrong "${wrong} + 1")
    else()
      message(STATUS "${probe}: ${header} not found, as it should be")
    endif()
  elseif(NOT status EQUAL 0)
    message(SEND_ERROR "${probe} did not compile:\n${out}")
    math(EXPR wrong "${wrong} + 1")
  else()
    message(STATUS "${probe}: compiles")
  endif()
endforeach()
if(wrong GREATER 0)
  message(FATAL_ERROR "the layering does not hold for ${wrong} of the probes")
endif()
