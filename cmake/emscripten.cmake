# Builds the browser page and the OS-free tests to WebAssembly with Debian's emscripten:
#   cmake -S . -B build-web -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake
# Programs are JavaScript files with their WebAssembly; the tests run under node.
find_program(ZUV_EM_CONFIG NAMES em-config REQUIRED)
execute_process(COMMAND ${ZUV_EM_CONFIG} EMSCRIPTEN_ROOT OUTPUT_VARIABLE ZUV_EM_ROOT
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
include(${ZUV_EM_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# Debian keeps the acorn that emcc's JavaScript optimiser needs where a node of another
# source does not look: every link is told where.
set(ZUV_NODE_PATH /usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=${ZUV_NODE_PATH})
# Node 20 has a fetch of its own, which this emscripten's loader takes for the browser's and
# points at a file path; without it the loader reads the WebAssembly from the disk.
find_program(ZUV_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZUV_NODE};--no-experimental-fetch CACHE STRING "" FORCE)
