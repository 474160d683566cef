# Runs a program of the project whose output cannot be written, and checks that it says so with
# exit status 1 rather than hanging, ending well or leaving a file behind.
#   TOOL     the program
#   OUT      the parent folder of the runs; NAME names this run's folder
#   ARGS     the arguments, separated by |
#   FIFO     a path in the run's folder made a FIFO before the run: the output it must refuse
#            (it must still be the FIFO afterwards)
#   FULL     when set, standard output goes to /dev/full, where no write arrives
#   MESSAGE  text that standard error must contain
get_filename_component(program ${TOOL} NAME)
set(dir ${OUT}/${NAME})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
string(REPLACE "|" ";" args "${ARGS}")
if(DEFINED FIFO)
  get_filename_component(fifo_dir ${dir}/${FIFO} DIRECTORY)
  file(MAKE_DIRECTORY ${fifo_dir})
  execute_process(COMMAND mkfifo ${dir}/${FIFO} RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "cannot make the FIFO ${dir}/${FIFO}")
  endif()
endif()
if(DEFINED FULL)
  execute_process(COMMAND ${TOOL} ${args} WORKING_DIRECTORY ${dir} RESULT_VARIABLE status
                  OUTPUT_FILE /dev/full ERROR_VARIABLE err TIMEOUT 60)
else()
  execute_process(COMMAND ${TOOL} ${args} WORKING_DIRECTORY ${dir} RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
endif()
if(NOT status STREQUAL "1")
  message(FATAL_ERROR "${program} ${ARGS}: exit status ${status}, expected 1\n${err}")
endif()
if(NOT err MATCHES "${MESSAGE}")
  message(FATAL_ERROR "${program} ${ARGS}: standard error lacks '${MESSAGE}':\n${err}")
endif()
if(DEFINED FIFO)
  execute_process(COMMAND test -p ${dir}/${FIFO} RESULT_VARIABLE still)
  if(NOT still EQUAL 0)
    message(FATAL_ERROR "${program} ${ARGS}: ${FIFO} is no longer the FIFO it was")
  endif()
endif()
