# Makes a program's man page from its own --help and --version with help2man,
# so that the page cannot drift from the help. Run with cmake -P and
#   -DHELP2MAN=... -DPROGRAM=... -DINCLUDE=FILE.h2m -DOUTPUT=FILE.1
#   [-DSUBCOMMANDS=a,b]: each subcommand's help becomes a section of its own.
set(includes --include=${INCLUDE})
string(REPLACE "," ";" SUBCOMMANDS "${SUBCOMMANDS}")
if(SUBCOMMANDS)
  set(generated ${OUTPUT}.subcommands.h2m)
  file(WRITE ${generated} "")
  foreach(subcommand IN LISTS SUBCOMMANDS)
    execute_process(COMMAND ${PROGRAM} ${subcommand} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${PROGRAM} ${subcommand} --help failed: ${status}")
    endif()
    # Text for roff: a backslash is written \e, and a line may not begin with a
    # control character.
    string(REPLACE "\\" "\\e" help "${help}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
    file(APPEND ${generated} "[${subcommand} subcommand]\n.nf\n${help}.fi\n")
  endforeach()
  list(APPEND includes --include=${generated})
endif()
execute_process(COMMAND ${HELP2MAN} --no-info --no-discard-stderr ${includes} --output=${OUTPUT} ${PROGRAM}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${PROGRAM}: ${status}")
endif()
