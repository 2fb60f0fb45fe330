# Cross build for 64-bit Windows with MinGW-w64 from Debian or Ubuntu
# (package g++-mingw-w64-x86-64). Uses the compiler variant with POSIX
# threads, which std::thread and std::mutex need, and links every program
# statically, so that docbase.exe and the test programs run on a bare
# Windows or under Wine without the compiler's DLLs.
#
#   cmake -S . -B build/windows -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#     -DDOCBASE_GTEST_SOURCE=/usr/src/googletest
#
# When Wine is installed, ctest runs the test programs through it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DOCBASE_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(DOCBASE_MINGW_CXX NAMES ${DOCBASE_MINGW_TRIPLE}-g++-posix
                                     ${DOCBASE_MINGW_TRIPLE}-g++ REQUIRED)
find_program(DOCBASE_MINGW_CC NAMES ${DOCBASE_MINGW_TRIPLE}-gcc-posix
                                    ${DOCBASE_MINGW_TRIPLE}-gcc REQUIRED)
set(CMAKE_CXX_COMPILER ${DOCBASE_MINGW_CXX})
set(CMAKE_C_COMPILER ${DOCBASE_MINGW_CC})
set(CMAKE_RC_COMPILER ${DOCBASE_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DOCBASE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(DOCBASE_WINE NAMES wine64 wine
             PATHS /usr/lib/wine /usr/lib64/wine NO_CMAKE_FIND_ROOT_PATH)
if(DOCBASE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DOCBASE_WINE})
endif()
