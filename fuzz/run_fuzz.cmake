# cmake -P run_fuzz.cmake FUZZER SCRATCH CORPUS SECONDS
set(fuzzer ${CMAKE_ARGV3})
set(scratch ${CMAKE_ARGV4})
set(corpus ${CMAKE_ARGV5})
set(seconds ${CMAKE_ARGV6})
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch})
execute_process(
    COMMAND ${fuzzer} -max_total_time=${seconds} -print_final_stats=1 ${scratch} ${corpus}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${fuzzer} found a failure (exit ${result})")
endif()
