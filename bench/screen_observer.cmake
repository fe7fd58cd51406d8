# The screen observer, an X client of its own (libxcb): bench/observe_flash.sh
# and the end-to-end timing check use it. Included wherever it is needed
# first; defines the target screen_observer when libxcb is there.
if(NOT TARGET screen_observer)
  find_package(PkgConfig)
  if(PkgConfig_FOUND)
    pkg_check_modules(XCB IMPORTED_TARGET xcb)
  endif()
  if(XCB_FOUND)
    add_executable(screen_observer ${PROJECT_SOURCE_DIR}/bench/screen_observer.cpp)
    target_link_libraries(screen_observer PRIVATE PkgConfig::XCB)
    target_compile_options(screen_observer PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
  endif()
endif()
