# The host program alone in a folder, then beside a library without the
# export: each time a message and exit code 1. Beside the real module but
# without a display: the module says so and the host ends normally.
set(folder ${WORK}/lonely_host)
file(REMOVE_RECURSE ${folder})
file(MAKE_DIRECTORY ${folder})
file(COPY ${HOST} DESTINATION ${folder})
get_filename_component(host_name ${HOST} NAME)

execute_process(COMMAND ${folder}/${host_name} RESULT_VARIABLE status ERROR_VARIABLE message)
if(NOT status EQUAL 1 OR NOT message MATCHES "cannot load .*NoteBatch.so")
  message(FATAL_ERROR "without the module: exit ${status}, \"${message}\"")
endif()

file(COPY_FILE ${NOT_A_MODULE} ${folder}/NoteBatch.so)
execute_process(COMMAND ${folder}/${host_name} RESULT_VARIABLE status ERROR_VARIABLE message)
if(NOT status EQUAL 1 OR NOT message MATCHES "does not export ShowForm")
  message(FATAL_ERROR "without the export: exit ${status}, \"${message}\"")
endif()

file(COPY_FILE ${MODULE} ${folder}/NoteBatch.so)
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
                        ${folder}/${host_name}
                RESULT_VARIABLE status ERROR_VARIABLE message)
if(NOT status EQUAL 0 OR NOT message MATCHES "no display")
  message(FATAL_ERROR "without a display: exit ${status}, \"${message}\"")
endif()
file(REMOVE_RECURSE ${folder})
