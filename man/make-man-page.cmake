# SPDX-License-Identifier: MIT
# cmake -DHELP2MAN=... -DGZIP=... -DPROGRAM=... -DINCLUDE=... -DOUTPUT=<page>.1.gz -P
#
# Runs help2man on PROGRAM and compresses the page as Debian wants it (gzip -9n).
# The programs must print --help and --version without a display: the platform
# plugin is set to one that does not exist, so a program that opens its window
# instead fails at once rather than waiting for input.
set(ENV{QT_QPA_PLATFORM} "none")
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})

set(plain "${OUTPUT}.tmp")
execute_process(
    COMMAND ${HELP2MAN} --no-info --section=1 --include=${INCLUDE} --output=${plain} ${PROGRAM}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    TIMEOUT 60)
if(NOT status EQUAL 0)
    file(REMOVE ${plain} ${OUTPUT})
    cmake_path(GET PROGRAM FILENAME name)
    message(WARNING "No man page for ${name}: it did not answer --help and --version "
                    "without a display (${status}).\n${output}")
    return()
endif()
execute_process(COMMAND ${GZIP} -9n -c ${plain} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
file(REMOVE ${plain})
if(NOT status EQUAL 0)
    file(REMOVE ${OUTPUT})
    message(FATAL_ERROR "gzip failed on the man page ${OUTPUT}")
endif()
