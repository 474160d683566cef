# Runs a program of the project (velbrant, velbrant-demo) once in a folder of its own and checks
# the outcome.
#   TOOL     the program
#   OUT      the parent folder of the runs; NAME names this run's folder
#   ARGS     the arguments, separated by |
#   STATUS   the exit status expected
#   FILES    files (separated by |) that the run must write, none empty; PNG files must be PNG
#   OUTPUT   text that standard output must contain
#   MESSAGE  text that standard error must contain
get_filename_component(program ${TOOL} NAME)
set(dir ${OUT}/${NAME})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${TOOL} ${args} WORKING_DIRECTORY ${dir} RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "${program} ${ARGS}: exit status ${status}, expected ${STATUS}\n${out}\n${err}")
endif()
if(DEFINED OUTPUT AND NOT out MATCHES "${OUTPUT}")
  message(FATAL_ERROR "${program} ${ARGS}: standard output lacks '${OUTPUT}':\n${out}")
endif()
if(DEFINED MESSAGE AND NOT err MATCHES "${MESSAGE}")
  message(FATAL_ERROR "${program} ${ARGS}: standard error lacks '${MESSAGE}':\n${err}")
endif()
if(DEFINED FILES)
  string(REPLACE "|" ";" files "${FILES}")
  foreach(f ${files})
    if(NOT EXISTS ${dir}/${f})
      message(FATAL_ERROR "${program} ${ARGS}: ${f} was not written\n${out}\n${err}")
    endif()
    file(SIZE ${dir}/${f} size)
    if(size EQUAL 0)
      message(FATAL_ERROR "${program} ${ARGS}: ${f} is empty")
    endif()
    if(f MATCHES "\\.png$")
      file(READ ${dir}/${f} signature LIMIT 8 HEX)
      if(NOT signature STREQUAL "89504e470d0a1a0a")
        message(FATAL_ERROR "${program} ${ARGS}: ${f} is not a PNG file")
      endif()
    endif()
  endforeach()
endif()
