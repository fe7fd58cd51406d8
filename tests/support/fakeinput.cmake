# fakeinput (tests/support/fakeinput.c): the end-to-end tests' keyboard and
# pointer on KWin, a client of its fake input protocol, whose XML comes with
# plasma-wayland-protocols (LGPL-2.1+; its client code is made here by
# wayland-scanner and used by the tests alone). Included where it is needed;
# defines the target fakeinput when the protocol, libwayland-client and
# wayland-scanner are there.
if(NOT TARGET fakeinput)
  find_package(PlasmaWaylandProtocols QUIET CONFIG)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(FAKEINPUT_WAYLAND QUIET IMPORTED_TARGET wayland-client)
    pkg_get_variable(FAKEINPUT_SCANNER wayland-scanner wayland_scanner)
  endif()
  set(fake_input_xml ${PLASMA_WAYLAND_PROTOCOLS_DIR}/fake-input.xml)
  if(PlasmaWaylandProtocols_FOUND AND EXISTS ${fake_input_xml} AND FAKEINPUT_WAYLAND_FOUND AND FAKEINPUT_SCANNER)
    set(generated ${CMAKE_CURRENT_BINARY_DIR}/fakeinput-protocol)
    add_custom_command(
      OUTPUT ${generated}/fake-input-client-protocol.h ${generated}/fake-input-protocol.c
      COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}
      COMMAND ${FAKEINPUT_SCANNER} client-header ${fake_input_xml} ${generated}/fake-input-client-protocol.h
      COMMAND ${FAKEINPUT_SCANNER} private-code ${fake_input_xml} ${generated}/fake-input-protocol.c
      DEPENDS ${fake_input_xml}
      VERBATIM)
    add_executable(fakeinput ${PROJECT_SOURCE_DIR}/tests/support/fakeinput.c
                   ${generated}/fake-input-client-protocol.h ${generated}/fake-input-protocol.c)
    target_include_directories(fakeinput SYSTEM PRIVATE ${generated})
    target_link_libraries(fakeinput PRIVATE PkgConfig::FAKEINPUT_WAYLAND)
    set_target_properties(fakeinput PROPERTIES C_STANDARD 11 AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_compile_options(fakeinput PRIVATE -Wall -Wextra -Wshadow)
  endif()
endif()
