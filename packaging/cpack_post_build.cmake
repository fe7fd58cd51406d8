# Run by cpack after it has made each package (CPACK_POST_BUILD_SCRIPTS):
# what CPack leaves to the builder's machine is made the same everywhere, so
# that two builds of one commit give the same bytes. Time stamps are
# SOURCE_DATE_EPOCH, which cpack_options.cmake has set.

if(CPACK_GENERATOR STREQUAL "TGZ")
  # CPack's archive lists the files in the order the file system gives them
  # and under the builder's user: made again, sorted by name, owned by root.
  get_filename_component(stage ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)
  get_filename_component(top ${CPACK_TEMPORARY_DIRECTORY} NAME)
  foreach(package IN LISTS CPACK_PACKAGE_FILES)
    execute_process(
      COMMAND tar --create --file=- --directory=${stage} --format=gnu --sort=name
              --owner=root:0 --group=root:0 --mtime=@$ENV{SOURCE_DATE_EPOCH} ${top}
      COMMAND gzip -9n
      OUTPUT_FILE ${package}.new
      RESULTS_VARIABLE results)
    if(NOT results MATCHES "^0;0$")
      message(FATAL_ERROR "The archive could not be made again with GNU tar (1.28 or newer) and gzip: ${results}")
    endif()
    file(RENAME ${package}.new ${package})
  endforeach()
endif()

if(CPACK_GENERATOR STREQUAL "DEB")
  # The members of the Debian package's ar archive carry the builder's umask
  # in their headers: each is given 100644 (dpkg reads no member's mode).
  foreach(package IN LISTS CPACK_PACKAGE_FILES)
    file(SIZE ${package} size)
    file(WRITE ${package}.mode "100644  ")
    set(offset 8) # after "!<arch>\n"
    while(offset LESS size)
      file(READ ${package} header OFFSET ${offset} LIMIT 60)
      string(SUBSTRING "${header}" 48 10 member_size)
      string(STRIP "${member_size}" member_size)
      if(NOT member_size MATCHES "^[0-9]+$")
        message(FATAL_ERROR "${package}: no ar member at byte ${offset}")
      endif()
      math(EXPR mode_offset "${offset} + 40")
      execute_process(COMMAND dd of=${package} bs=1 seek=${mode_offset} count=8 conv=notrunc status=none
                      INPUT_FILE ${package}.mode RESULT_VARIABLE result)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR "${package}: the mode of the ar member at byte ${offset} could not be set")
      endif()
      math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
    endwhile()
    file(REMOVE ${package}.mode)
  endforeach()
endif()
