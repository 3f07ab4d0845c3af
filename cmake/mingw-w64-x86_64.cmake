# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (GCC, POSIX threads),
# for scripts/build-windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZARVEK_MINGW_TRIPLE x86_64-w64-mingw32)
# The POSIX-threads variant: std::thread and std::mutex of C++17 need it.
set(CMAKE_C_COMPILER ${ZARVEK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZARVEK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZARVEK_MINGW_TRIPLE}-windres)

# Headers and libraries only from the MinGW tree and what the build made for it;
# programs (juceaide, patch) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ZARVEK_MINGW_TRIPLE} ${ZARVEK_WINDOWS_DEPENDENCIES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A plug-in DLL is loaded into any host: it must bring its own C and C++ runtime
# and import nothing but Windows' own DLLs. Plug-ins ship stripped.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -s")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -s")

# The build's own test programs run under Wine (ctest, and test discovery), started
# once more should one end before its first line.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/run-under-wine)
