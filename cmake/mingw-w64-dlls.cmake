# Cross build for 64-bit Windows as it is shipped: Qt as DLLs, and so the
# MinGW runtime too (libstdc++, libgcc, winpthread), one copy of each shared
# by the program and Qt. scripts/windows.sh builds Qt and the game with it,
# naming the Qt for Windows in KVADRIKS_WINDOWS_QT.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
set(CMAKE_EXE_LINKER_FLAGS_INIT "")
if(KVADRIKS_WINDOWS_QT)
  list(APPEND CMAKE_FIND_ROOT_PATH ${KVADRIKS_WINDOWS_QT})
  list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KVADRIKS_WINDOWS_QT)
endif()
