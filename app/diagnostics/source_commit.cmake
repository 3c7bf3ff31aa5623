# Writes OUTPUT, the header that names what the program is built from: GIVEN
# when it is set, else the commit of the checkout that SOURCE is (not of a
# repository around it), else nothing. Run at every build, so a commit made
# since the build was configured is named; the header is rewritten only when
# what it names changes.
#   cmake -DGIVEN=<commit or empty> -DGIT=<git or empty> -DSOURCE=<tree> -DOUTPUT=<header> -P source_commit.cmake
cmake_minimum_required(VERSION 3.25)
set(commit "${GIVEN}")
if(commit STREQUAL "" AND NOT GIT STREQUAL "")
  execute_process(COMMAND ${GIT} rev-parse --show-toplevel --short=12 HEAD
    WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE failed OUTPUT_VARIABLE answer ERROR_QUIET
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "\n" ";" answer "${answer}")
  list(LENGTH answer parts)
  if(NOT failed AND parts EQUAL 2)
    list(GET answer 0 top)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE}" here)
    if(top STREQUAL here)
      list(GET answer 1 commit)
    endif()
  endif()
endif()
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "#pragma once\n#define QUORVANE_SOURCE_COMMIT \"@commit@\"\n" @ONLY)
