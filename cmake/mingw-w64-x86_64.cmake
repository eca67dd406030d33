# Cross-builds the Windows programs on Debian with mingw-w64 in its posix thread model (the
# win32 model of GCC 12 has no std::thread):
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Everything linked in: the exe runs with no DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Tests run under wine where it is installed.
find_program(ZUV_WINE NAMES wine)
if(ZUV_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZUV_WINE})
endif()
