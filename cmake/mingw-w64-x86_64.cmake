# Cross build for 64-bit Windows with Debian's mingw-w64 compilers (g++-mingw-w64-x86-64), the
# posix threads variant, which has std::thread and std::mutex:
#   cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake
# The command line only (SKELVANE_WINDOW is off here: Qt for MinGW is not packaged). The
# executables link the C++ and GCC run-times and winpthread statically, so skelvane.exe runs
# from a folder without DLLs. scripts/test-windows.sh builds this and runs the tests under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SKELVANE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SKELVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SKELVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SKELVANE_MINGW_TRIPLE}-windres)

# Libraries and headers from the MinGW tree only; programs (gzip, bash) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${SKELVANE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests of the cross build run under Wine: ctest prefixes every test executable with this.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
set(SKELVANE_WINDOW OFF CACHE BOOL "Build the Qt window (not available in this cross build)")
