# Installation and packaging. Two components:
#   programs     the two programs and their manual pages; the Debian package holds these;
#   development  the 48-bit real as static libraries with their headers and a CMake package, so
#                that other projects can read, compute and write old six-byte reals bit for bit
#                through find_package(real48): real48::real48 for the value, its operations and
#                the double conversions, real48::text for the text conversions as well.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(LAGTERM_PROGRAMS lagterm)
if(TARGET lagterm-real)
  list(APPEND LAGTERM_PROGRAMS lagterm-real)
endif()

install(TARGETS ${LAGTERM_PROGRAMS}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)

# Manual pages go in compressed, as Debian expects them in a package and man reads them anyway.
# gzip -n keeps the name and time stamp out, so the package is the same for the same sources.
find_program(LAGTERM_GZIP gzip)
set(LAGTERM_MAN_PAGES)
foreach(program IN LISTS LAGTERM_PROGRAMS)
  set(page ${PROJECT_SOURCE_DIR}/man/${program}.1)
  if(LAGTERM_GZIP)
    set(staged ${PROJECT_BINARY_DIR}/man/${program}.1)
    add_custom_command(OUTPUT ${staged}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${page} ${staged}
      COMMAND ${LAGTERM_GZIP} -9nf ${staged}
      DEPENDS ${page}
      COMMENT "Compressing the manual page ${program}.1"
      VERBATIM)
    list(APPEND LAGTERM_MAN_PAGES ${staged}.gz)
  else()
    list(APPEND LAGTERM_MAN_PAGES ${page})
  endif()
endforeach()
if(LAGTERM_GZIP)
  add_custom_target(man_pages ALL DEPENDS ${LAGTERM_MAN_PAGES})
endif()
install(FILES ${LAGTERM_MAN_PAGES}
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)

# The library: every header under real48/ (those under real48/detail/ are its internals, which the
# inline operations need). The numeral syntax is compiled into the text conversions, and none of
# the installed headers names it. Reading from a console stream belongs to the programs.
if(TARGET real48)
  set(REAL48_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/real48)
  # The headers need C++20 (<bit>, <compare>, <span>); say so to every program that links them.
  target_compile_features(real48 INTERFACE cxx_std_20)
  set_target_properties(real48_text PROPERTIES EXPORT_NAME text OUTPUT_NAME real48_text)

  install(TARGETS real48 real48_text EXPORT real48Targets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/real48/include/real48
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development FILES_MATCHING PATTERN "*.h")
  install(EXPORT real48Targets NAMESPACE real48::
    DESTINATION ${REAL48_CMAKE_DIR} COMPONENT development)

  file(WRITE ${PROJECT_BINARY_DIR}/real48Config.cmake.in [[
@PACKAGE_INIT@
include("${CMAKE_CURRENT_LIST_DIR}/real48Targets.cmake")
check_required_components(real48)
]])
  configure_package_config_file(${PROJECT_BINARY_DIR}/real48Config.cmake.in
    ${PROJECT_BINARY_DIR}/real48Config.cmake
    INSTALL_DESTINATION ${REAL48_CMAKE_DIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/real48ConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/real48Config.cmake
                ${PROJECT_BINARY_DIR}/real48ConfigVersion.cmake
    DESTINATION ${REAL48_CMAKE_DIR} COMPONENT development)
endif()

# Installs into a temporary prefix, runs what was installed and builds a program against the
# installed library.
if(LAGTERM_BUILD_TESTS)
  set(consumer_link_flags "")
  if(LAGTERM_SANITIZE)
    set(consumer_link_flags "-fsanitize=address,undefined")
  endif()
  add_test(NAME install_test
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install_test.sh ${PROJECT_BINARY_DIR}
            ${CMAKE_CXX_COMPILER} "${consumer_link_flags}" ${LAGTERM_PROGRAMS})
  set_tests_properties(install_test PROPERTIES TIMEOUT 300)
endif()

# The Debian package: `cpack -G DEB` in the build folder. It holds the programs component only;
# the library is for developers, who install it with cmake --install.
set(CPACK_PACKAGE_NAME lagterm)
set(CPACK_PACKAGE_VENDOR "The lagterm team")
set(CPACK_PACKAGE_CONTACT "lagterm team <lagterm-team@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one term of a two-lag additive sequence, as a text filter")
# Debian shows the description as it stands, so its lines are kept short.
set(CPACK_PACKAGE_DESCRIPTION "lagterm reads two lags A and B and a position N from standard input,
one per CR LF line, and writes the term at N of the sequence whose terms
up to the larger lag are 1 and whose later terms are the sum of the terms
A and B places back, in 32-bit arithmetic that wraps around.
lagterm-real reads the position as a 48-bit real number instead.
Malformed input ends either program with a run-time error message and
the error code as its exit status.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
find_program(LAGTERM_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(LAGTERM_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
