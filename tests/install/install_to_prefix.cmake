# cmake -DBUILD_DIR=... -DPREFIX=... -P install_to_prefix.cmake: installs the build into an
# empty PREFIX, so that what is there afterwards is exactly what the install rules put there.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} --prefix ${PREFIX} failed: ${result}")
endif()
