# Checks the include borders of src/ (docs/ARCHITECTURE.md draws them):
#   cmake -DSOURCE_DIR=<src> -P CheckLayers.cmake      fails on any include that crosses a border
#   cmake -DSELF_TEST=ON -DWORK_DIR=<dir> -P CheckLayers.cmake
#                                                      runs the checker on small made-up trees
#
# Inside the application library a folder includes only folders of its own tier or below, and
# no two folders include each other (whatever their tiers): every arrow between folders points
# one way. platform and ui form the toolkit library (ui above platform) and include nothing of the
# application; p2p includes only itself and nothing of Qt; only download bridges to p2p. webview
# (the web engine), audiodevices (the sound devices) and httpserver (the loopback HTTP server) are
# plugins: each includes only itself and the platform's interfaces, and nothing includes it (the platform loads it at run time).
cmake_minimum_required(VERSION 3.20)

set(APP_TIERS
    "foundation"
    "settings"
    "statistic"
    "library"
    "catalogue onlinelist lyrics account cloud share"
    "playback"
    "download"
    "commonview screens"
    "app")
set(TOOLKIT_TIERS "platform" "ui")
set(PLUGINS "webview" "audiodevices" "httpserver")

# Rank of a folder within its library, and the library's name; "" when the folder is unplaced.
function(layer_of folder out_lib out_rank)
  set(lib "")
  set(rank "")
  set(i 0)
  foreach(tier IN LISTS APP_TIERS)
    string(REPLACE " " ";" names "${tier}")
    if(folder IN_LIST names)
      set(lib app)
      set(rank ${i})
    endif()
    math(EXPR i "${i} + 1")
  endforeach()
  list(FIND TOOLKIT_TIERS "${folder}" toolkit_rank)
  if(toolkit_rank GREATER -1)
    set(lib toolkit)
    set(rank ${toolkit_rank})
  endif()
  if(folder STREQUAL "p2p")
    set(lib p2p)
    set(rank 0)
  endif()
  if(folder IN_LIST PLUGINS)
    set(lib plugin)
    set(rank 0)
  endif()
  set(${out_lib} "${lib}" PARENT_SCOPE)
  set(${out_rank} "${rank}" PARENT_SCOPE)
endfunction()

# Why `from` may not include `to` ("" when it may).
function(border_breach from to out)
  layer_of("${from}" from_lib from_rank)
  layer_of("${to}" to_lib to_rank)
  set(why "")
  if(to_lib STREQUAL "")
    set(why "\"${to}\" has no place in the layer table")
  elseif(from_lib STREQUAL "p2p" AND NOT to_lib STREQUAL "p2p")
    set(why "p2p includes only itself")
  elseif(from_lib STREQUAL "plugin" AND NOT to STREQUAL "platform" AND NOT to STREQUAL from)
    set(why "a plugin includes only itself and the platform's interfaces")
  elseif(to_lib STREQUAL "plugin" AND NOT to STREQUAL from)
    set(why "a plugin is loaded at run time, never included")
  elseif(from_lib STREQUAL "toolkit" AND NOT to_lib STREQUAL "toolkit")
    set(why "the toolkit includes nothing of the application or p2p")
  elseif(to_lib STREQUAL "p2p" AND NOT from STREQUAL "download" AND NOT from_lib STREQUAL "p2p")
    set(why "only download bridges to p2p")
  elseif(from_lib STREQUAL to_lib AND from_rank LESS to_rank)
    set(why "\"${to}\" is above \"${from}\"")
  endif()
  set(${out} "${why}" PARENT_SCOPE)
endfunction()

# Every breach under root, one line each, into out.
function(check_tree root out)
  set(breaches "")
  set(arrows "")
  file(GLOB_RECURSE files RELATIVE "${root}" "${root}/*.h" "${root}/*.cpp" "${root}/*.inc")
  file(GLOB top_dirs RELATIVE "${root}" "${root}/*")
  foreach(file IN LISTS files)
    string(REGEX MATCH "^[^/]+" from "${file}")
    if(from STREQUAL file)
      continue() # a file directly in src/ belongs to no folder
    endif()
    layer_of("${from}" from_lib from_rank)
    if(from_lib STREQUAL "")
      list(APPEND breaches "${file}: folder \"${from}\" has no place in the layer table")
      continue()
    endif()
    file(STRINGS "${root}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "include[ \t]*([\"<])([^\">]+)" _ "${line}")
      set(kind "${CMAKE_MATCH_1}")
      set(path "${CMAKE_MATCH_2}")
      set(why "")
      if(kind STREQUAL "<" AND from_lib STREQUAL "p2p" AND path MATCHES "^Q")
        set(why "p2p includes nothing of Qt")
      elseif(kind STREQUAL "\"" AND path MATCHES "/")
        # Paths of other libraries (not a folder of src/ nor a placed name) are not ours to check.
        string(REGEX MATCH "^[^/]+" to "${path}")
        layer_of("${to}" to_lib to_rank)
        if(to IN_LIST top_dirs OR NOT to_lib STREQUAL "")
          border_breach("${from}" "${to}" why)
          if(NOT to STREQUAL from AND NOT DEFINED arrow_${from}_${to})
            # The first include that draws the arrow stands for all of them.
            set(arrow_${from}_${to} "${file}: ${path}")
            list(APPEND arrows "${from}|${to}")
          endif()
        endif()
      endif()
      if(NOT why STREQUAL "")
        list(APPEND breaches "${file}: ${path}: ${why}")
      endif()
    endforeach()
  endforeach()
  # Two folders that include each other, named once (the pair in alphabetical order).
  foreach(arrow IN LISTS arrows)
    string(REPLACE "|" ";" ends "${arrow}")
    list(GET ends 0 a)
    list(GET ends 1 b)
    if(a STRLESS b AND DEFINED arrow_${b}_${a})
      list(APPEND breaches
           "\"${a}\" and \"${b}\" include each other (${arrow_${a}_${b}}, ${arrow_${b}_${a}})")
    endif()
  endforeach()
  set(${out} "${breaches}" PARENT_SCOPE)
endfunction()

# Each case: one or more files, each with the include line it holds, and whether the tree must
# pass.
function(self_test work)
  set(cases
      "settings/A.cpp|#include \"foundation/B.h\"|pass"
      "statistic/A.cpp|#include \"settings/B.h\"|pass"
      "screens/home/A.cpp|#include \"playback/B.h\"|pass"
      "ui/A.cpp|#include \"platform/B.h\"|pass"
      "download/A.cpp|#include \"p2p/B.h\"|pass"
      "webview/A.cpp|#include \"platform/B.h\"|pass"
      "audiodevices/A.cpp|#include \"audiodevices/B.h\"|pass"
      "p2p/A.cpp|#include <vector>|pass"
      "library/A.cpp|#include \"A.h\"|pass"
      "account/A.cpp|#include \"catalogue/B.h\"|catalogue/B.cpp|#include \"catalogue/B.h\"|pass"
      "account/A.cpp|#include \"catalogue/B.h\"|cloud/B.cpp|#include \"account/A.h\"|pass"
      "foundation/A.cpp|#include \"settings/B.h\"|fail"
      "settings/A.cpp|#include \"statistic/B.h\"|fail"
      "library/A.h|  #  include \"catalogue/B.h\"|fail"
      "platform/A.cpp|#include \"ui/B.h\"|fail"
      "ui/A.cpp|#include \"foundation/B.h\"|fail"
      "p2p/A.cpp|#include <QString>|fail"
      "p2p/A.cpp|#include \"settings/B.h\"|fail"
      "playback/A.cpp|#include \"p2p/B.h\"|fail"
      "webview/A.cpp|#include \"ui/B.h\"|fail"
      "screens/A.cpp|#include \"webview/B.h\"|fail"
      "platform/A.cpp|#include \"webview/B.h\"|fail"
      "audiodevices/A.cpp|#include \"webview/B.h\"|fail"
      "playback/A.cpp|#include \"audiodevices/B.h\"|fail"
      "unplaced/A.cpp|#include <vector>|fail"
      "account/A.cpp|#include \"cloud/B.h\"|cloud/B.cpp|#include \"account/A.h\"|fail"
      "commonview/A.h|#include \"screens/home/B.h\"|screens/home/B.cpp|#include \"commonview/A.h\"|fail")
  set(failures 0)
  set(n 0)
  foreach(case IN LISTS cases)
    string(REPLACE "|" ";" parts "${case}")
    list(POP_BACK parts expected)
    set(root "${work}/case${n}")
    math(EXPR n "${n} + 1")
    file(REMOVE_RECURSE "${root}")
    while(parts)
      list(POP_FRONT parts file line)
      file(APPEND "${root}/${file}" "${line}\n")
    endwhile()
    check_tree("${root}" breaches)
    if(breaches)
      set(got fail)
    else()
      set(got pass)
    endif()
    if(NOT got STREQUAL expected)
      message(SEND_ERROR "${case}: expected ${expected}, got ${got} ${breaches}")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
  file(REMOVE_RECURSE "${work}")
  if(failures GREATER 0)
    message(FATAL_ERROR "${failures} case(s) of the layer checker went wrong")
  endif()
endfunction()

if(SELF_TEST)
  self_test("${WORK_DIR}")
else()
  check_tree("${SOURCE_DIR}" breaches)
  if(breaches)
    list(JOIN breaches "\n" text)
    message(FATAL_ERROR "includes that cross a border:\n${text}")
  endif()
  message(STATUS "every include keeps to its layer")
endif()
