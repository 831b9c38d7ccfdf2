# Script mode: writes OUT, the CTest file with one test per suite of the gtest EXECUTABLE.
# Inputs: EXECUTABLE, AREA (name prefix and label), WORKING_DIR, OUT.
execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIR}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result
                TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${EXECUTABLE} failed (${result}):\n${listing}${errors}")
endif()

# Suite lines stand at the line start and end with a dot ("Suite." or "Prefix/Suite/0.", then an
# optional "  # TypeParam = ..." comment); test lines are indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND content
           "add_test([==[${AREA}.${suite}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
           "set_tests_properties([==[${AREA}.${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==]"
           " ENVIRONMENT QT_QPA_PLATFORM=offscreen LABELS ${AREA})\n")
  endif()
endforeach()
if(content STREQUAL "")
  message(FATAL_ERROR "${EXECUTABLE} lists no test suite:\n${listing}")
endif()
file(WRITE "${OUT}" "${content}")
