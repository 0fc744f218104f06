# Run by CPack after it has staged each component and before it packs them: copies each Debian
# package's lintian overrides into that package's tree. Only DEB packages get them.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
foreach(entry IN LISTS CPACK_LAGTERM_PACKAGES)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 component)
  list(GET pair 1 package)
  set(staged "${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX}")
  if(NOT IS_DIRECTORY "${staged}")
    message(FATAL_ERROR "lintian_overrides: no staged tree for ${component} at ${staged}")
  endif()
  file(MAKE_DIRECTORY "${staged}/${CPACK_LAGTERM_OVERRIDES_DIR}")
  file(COPY_FILE "${CPACK_LAGTERM_DEBIAN_DIR}/${package}.lintian-overrides"
    "${staged}/${CPACK_LAGTERM_OVERRIDES_DIR}/${package}")
endforeach()
