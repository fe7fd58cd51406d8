# Run by cpack between the install into its staging folder and the making of
# each package (CPACK_PRE_BUILD_SCRIPTS): the folders the install made carry
# the builder's umask (0700 under umask 077, which dpkg would then give
# /usr/share/...); every folder becomes rwxr-xr-x and every file readable by
# all, executable by all if by its owner, and writable by its owner alone.
execute_process(COMMAND chmod -R u+rwX,go=rX ${CPACK_TEMPORARY_DIRECTORY} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The staged files' modes could not be set: ${result}")
endif()
