# Run by cpack between staging the install and building the package: a package of Debian's
# games section keeps its programs in /usr/games (Debian Policy 11.11), where `cmake --install`
# puts them in bin/.
set(staged "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(GLOB programs "${staged}/bin/*")
if(NOT programs)
  message(FATAL_ERROR "no programs staged in ${staged}/bin")
endif()
file(MAKE_DIRECTORY "${staged}/games")
foreach(program IN LISTS programs)
  get_filename_component(name "${program}" NAME)
  file(RENAME "${program}" "${staged}/games/${name}")
endforeach()
file(REMOVE_RECURSE "${staged}/bin")
