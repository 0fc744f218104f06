# Installation and packaging. Two components, each also a Debian package of its own:
#   programs     the two programs, the real48 converter and their manual pages (package lagterm);
#   development  the 48-bit real as static libraries with their headers, a CMake package and a
#                pkg-config file, so that other projects can read, compute and write old six-byte
#                reals bit for bit through find_package(real48): real48::real48 for the value, its
#                operations and the double conversions, real48::text for the text conversions as
#                well; or through pkg-config (package libreal48-dev).
# Each component also carries the license as its package's copyright file and the changelog.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The installed programs by name; each has a target (the converter's is real48_tool, since the
# library holds the name real48) and a manual page of its name.
set(LAGTERM_PROGRAMS lagterm lagterm-real real48)
set(LAGTERM_PROGRAM_TARGETS lagterm lagterm-real real48_tool)

install(TARGETS ${LAGTERM_PROGRAM_TARGETS}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)

# Manual pages and the changelog go in compressed, as Debian expects them in a package and man
# reads them anyway. gzip -n keeps the name and time stamp out, so the package is the same for the
# same sources. Without gzip they go in as they are.
find_program(LAGTERM_GZIP gzip)
set(LAGTERM_COMPRESSED)
# Sets `result` to the file to install for `source`: its compressed copy under `staged`.gz.
function(lagterm_compressed source staged result)
  if(LAGTERM_GZIP)
    add_custom_command(OUTPUT ${staged}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${staged}
      COMMAND ${LAGTERM_GZIP} -9nf ${staged}
      DEPENDS ${source}
      COMMENT "Compressing ${staged}"
      VERBATIM)
    set(LAGTERM_COMPRESSED ${LAGTERM_COMPRESSED} ${staged}.gz PARENT_SCOPE)
    set(${result} ${staged}.gz PARENT_SCOPE)
  else()
    set(${result} ${source} PARENT_SCOPE)
  endif()
endfunction()

set(LAGTERM_MAN_PAGES)
foreach(program IN LISTS LAGTERM_PROGRAMS)
  lagterm_compressed(${PROJECT_SOURCE_DIR}/man/${program}.1 ${PROJECT_BINARY_DIR}/man/${program}.1
    page)
  list(APPEND LAGTERM_MAN_PAGES ${page})
endforeach()
install(FILES ${LAGTERM_MAN_PAGES}
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)

# The Debian packages' names, which also name their folders under share/doc.
set(LAGTERM_PACKAGE_programs lagterm)
set(LAGTERM_PACKAGE_development libreal48-dev)
set(CPACK_PACKAGE_CONTACT "lagterm team <lagterm-team@example.org>")

configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog
  @ONLY)
lagterm_compressed(${PROJECT_BINARY_DIR}/debian/changelog ${PROJECT_BINARY_DIR}/doc/changelog
  LAGTERM_CHANGELOG)
foreach(component IN ITEMS programs development)
  set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${LAGTERM_PACKAGE_${component}})
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${doc_dir} RENAME copyright
    COMPONENT ${component})
  install(FILES ${LAGTERM_CHANGELOG} DESTINATION ${doc_dir} RENAME changelog.gz
    COMPONENT ${component})
endforeach()
# Why each tag of lintian that remains is right for its package: Debian's business alone, so the
# files go into the packages' staged trees just before CPack packs them (cmake/debian/
# lintian_overrides.cmake), and never into a prefix that `cmake --install` fills.
set(CPACK_LAGTERM_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/cmake/debian)
set(CPACK_LAGTERM_PACKAGES "programs=${LAGTERM_PACKAGE_programs}"
  "development=${LAGTERM_PACKAGE_development}")
set(CPACK_LAGTERM_OVERRIDES_DIR ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/lintian_overrides.cmake)

# The README's sections on the library, from "Using real48 in another project" to the section
# after "Reals as text", as the development package's README.
file(READ ${PROJECT_SOURCE_DIR}/README.md LAGTERM_README)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
string(FIND "${LAGTERM_README}" "\n## Using real48 in another project\n" library_start)
string(FIND "${LAGTERM_README}" "\n## Reals as text\n" text_start)
if(library_start EQUAL -1 OR text_start EQUAL -1)
  message(FATAL_ERROR "README.md lacks the library's sections, which libreal48-dev installs")
endif()
math(EXPR text_body "${text_start} + 1")
string(SUBSTRING "${LAGTERM_README}" ${text_body} -1 after_text)
string(FIND "${after_text}" "\n## " library_length)
math(EXPR library_length "${text_body} + ${library_length} - ${library_start} - 1")
math(EXPR library_start "${library_start} + 1")
string(SUBSTRING "${LAGTERM_README}" ${library_start} ${library_length} library_readme)
file(WRITE ${PROJECT_BINARY_DIR}/doc/README.md "# real48\n\n${library_readme}")
lagterm_compressed(${PROJECT_BINARY_DIR}/doc/README.md ${PROJECT_BINARY_DIR}/doc/real48-README.md
  LAGTERM_LIBRARY_README)
install(FILES ${LAGTERM_LIBRARY_README}
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${LAGTERM_PACKAGE_development}
  RENAME README.md.gz COMPONENT development)

# The library: every header under real48/ (those under real48/detail/ are its internals, which the
# inline operations need). The numeral syntax is compiled into the text conversions, and none of
# the installed headers names it. Reading from a console stream belongs to the programs.
if(TARGET real48)
  set(REAL48_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/real48)
  set_target_properties(real48_text PROPERTIES EXPORT_NAME text OUTPUT_NAME real48_text)

  # The installed libraries, each before the libraries it uses, as a static link needs them; real48
  # is headers only, and real48_text the one archive.
  set(REAL48_INSTALLED_LIBRARIES real48_text real48)
  install(TARGETS ${REAL48_INSTALLED_LIBRARIES} EXPORT real48Targets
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

  # The pkg-config file beside the CMake package. It names the prefix of the install itself, which
  # is known only when the install runs (cmake --install --prefix, or /usr in the Debian package):
  # everything else is filled in here, the prefix then.
  set(REAL48_PC_LIBS "")
  foreach(library IN LISTS REAL48_INSTALLED_LIBRARIES)
    # real48 itself is headers only: nothing to link.
    get_target_property(type ${library} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(name ${library} OUTPUT_NAME)
    if(NOT name)
      set(name ${library})
    endif()
    string(APPEND REAL48_PC_LIBS " -l${name}")
  endforeach()
  foreach(dir IN ITEMS INCLUDEDIR LIBDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
      set(REAL48_PC_${dir} "${CMAKE_INSTALL_${dir}}")
    else()
      set(REAL48_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
    endif()
  endforeach()
  # A library built in its portable form tells its consumers' inline code to take it too.
  set(REAL48_PC_CFLAGS "")
  if(REAL48_PORTABLE)
    set(REAL48_PC_CFLAGS " -DREAL48_PORTABLE=1")
  endif()
  set(REAL48_PC_PREFIX "@REAL48_PC_PREFIX@")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/real48.pc.in ${PROJECT_BINARY_DIR}/real48.pc.in @ONLY)
  set(REAL48_PC_STAGED ${PROJECT_BINARY_DIR}/pkgconfig/real48.pc)
  install(CODE "
    set(REAL48_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${PROJECT_BINARY_DIR}/real48.pc.in\" \"${REAL48_PC_STAGED}\" @ONLY)
  " COMPONENT development)
  install(FILES ${REAL48_PC_STAGED}
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
endif()
if(LAGTERM_COMPRESSED)
  add_custom_target(compressed_docs ALL DEPENDS ${LAGTERM_COMPRESSED})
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

# The Debian packages: `cpack -G DEB` in the build folder makes one of each component, named as
# above. Each package's description starts with its own one-line summary, so there is no
# project-wide summary.
set(CPACK_PACKAGE_NAME lagterm)
set(CPACK_PACKAGE_VENDOR "The lagterm team")
# Debian shows the descriptions as they stand, so their lines are kept short.
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "one term of a two-lag additive sequence, as a text filter
lagterm reads two lags A and B and a position N from standard input,
one per CR LF line, and writes the term at N of the sequence whose terms
up to the larger lag are 1 and whose later terms are the sum of the terms
A and B places back, in 32-bit arithmetic that wraps around.
lagterm-real reads the position as a 48-bit real number instead.
Malformed input ends either program with a run-time error message and
the error code as its exit status.
real48 converts files of six-byte reals to text and back, bit for bit.")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "bit-exact six-byte real numbers for C++20 (static library)
real48 computes with 48-bit software reals, as old data files hold them:
one sign bit, a 39-bit fraction and an exponent byte. It adds, subtracts,
multiplies and divides them with the format's own rounding, through
functions that return an overflow flag or through operators, converts
them to and from integers and doubles, and reads and writes their six
stored bytes and buffers of packed records. Its text conversions read
numerals exactly as the old programs read them (from_chars, parse_real)
and write the shortest numeral that reads back, or fixed, scientific and
general notation (to_chars), with operator<< and formatters for
std::format and fmt.
This package holds the headers, the static library of the text
conversions, a CMake package (find_package(real48); target real48::real48
for the value, its operations and the double and record conversions, all
in headers, and real48::text for the text conversions as well), a
pkg-config file (real48) and the library's part of the README.")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME ${LAGTERM_PACKAGE_programs})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${LAGTERM_PACKAGE_development})
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs development)
set(CPACK_COMPONENTS_GROUPING IGNORE)
find_program(LAGTERM_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(LAGTERM_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
