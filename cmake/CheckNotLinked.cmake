# Fails when an executable or library links a library whose name matches LIBRARIES (a regular
# expression): what is loaded only when first needed must not come in with the start. Qt WebEngine
# comes with the web view plugin when the first page opens in the window, Qt Multimedia (and the
# sound server's client library) with the audio devices plugin when the first sound plays or the
# outputs are first watched, the HTTP library (and the TLS and compression libraries it links) with
# the HTTP server plugin when the upload server first starts; FFmpeg and libcurl with the first
# call into them (platform/LazyLibraries).
#   cmake -DEXECUTABLE=<file> -DLIBRARIES=<regex> -P CheckNotLinked.cmake
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND readelf -d "${EXECUTABLE}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot read the dynamic section of ${EXECUTABLE}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]*\\]" needed "${dynamic}")
foreach(entry IN LISTS needed)
  if(entry MATCHES "${LIBRARIES}")
    message(FATAL_ERROR "${EXECUTABLE} links ${entry}, which it should load only when first needed")
  endif()
endforeach()
message(STATUS "${EXECUTABLE} links nothing that matches ${LIBRARIES}")
