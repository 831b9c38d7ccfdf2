# Registers a gtest executable with CTest as one test per test suite (`area.Suite`), each in a
# process of its own that runs that suite's tests (`--gtest_filter=Suite.*`).
#
# A process of ours maps some 170 shared libraries (FFmpeg alone brings its codecs' libraries)
# before main, about half a second under load; one process per test spent more on that than on
# the tests. Suites run apart from one another here, for a developer's `ctest -R area.Suite`;
# scripts/run-tests.sh runs the executables itself instead, each in shards of many tests in a
# shuffled order, so a test that leans on another's leftovers fails there.
#
# The suites are listed after each link (as gtest_discover_tests does), so CTest sees new suites
# without a new configure.
set(MUBIX_LIST_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ListTestSuites.cmake)

function(mubix_add_test_suites target area)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  add_custom_command(TARGET ${target} POST_BUILD
                     BYPRODUCTS "${base}_tests.cmake"
                     COMMAND ${CMAKE_COMMAND} -D "EXECUTABLE=$<TARGET_FILE:${target}>"
                             -D "AREA=${area}" -D "WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
                             -D "OUT=${base}_tests.cmake"
                             -P "${MUBIX_LIST_TEST_SUITES_SCRIPT}"
                     VERBATIM)
  file(WRITE "${base}_include.cmake"
       "if(EXISTS \"${base}_tests.cmake\")\n"
       "  include(\"${base}_tests.cmake\")\n"
       "else()\n"
       "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
