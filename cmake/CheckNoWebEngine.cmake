# Fails when an executable links Qt WebEngine: the web view plugin brings it in only when the
# first page opens in the window, so that a start of the application does not pay for it.
#   cmake -DEXECUTABLE=<file> -P CheckNoWebEngine.cmake
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND readelf -d "${EXECUTABLE}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot read the dynamic section of ${EXECUTABLE}")
endif()
if(dynamic MATCHES "WebEngine")
  message(FATAL_ERROR "${EXECUTABLE} links Qt WebEngine:\n${dynamic}")
endif()
message(STATUS "${EXECUTABLE} does not link Qt WebEngine")
