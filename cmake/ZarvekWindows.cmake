# What the Windows cross-build (scripts/build-windows, cmake/mingw-w64-x86_64.cmake)
# sets and finds in its own way.

# GCC cannot realign the stack on 64-bit Windows, so an aligned move of the AVX2 and
# AVX-512 kernels' 32- and 64-byte values to a stack slot may fault. Debian's MinGW GCC
# already writes such moves unaligned; the assembler option holds that for every object
# and compiler version, at no cost on aligned data.
add_compile_options(-Wa,-muse-unaligned-vector-move)

# nlohmann-json's package puts /usr/include on the include path, which would pull the
# build machine's C library headers into a MinGW build: its headers alone, from a
# folder of their own.
set(ZARVEK_JSON_INCLUDE "${CMAKE_BINARY_DIR}/nlohmann-json-include")
file(MAKE_DIRECTORY "${ZARVEK_JSON_INCLUDE}")
file(CREATE_LINK /usr/include/nlohmann "${ZARVEK_JSON_INCLUDE}/nlohmann" SYMBOLIC)
add_library(zarvek_nlohmann_json INTERFACE)
target_include_directories(zarvek_nlohmann_json SYSTEM INTERFACE "${ZARVEK_JSON_INCLUDE}")
add_library(nlohmann_json::nlohmann_json ALIAS zarvek_nlohmann_json)

# JUCE's PNG and JPEG readers. Debian's JUCE leaves its bundled copies out and links
# the system's libraries only on Linux: here the static MinGW builds of Debian's
# sources that scripts/build-windows makes, with MinGW's zlib.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
find_library(ZARVEK_PNG_LIBRARY png REQUIRED)
find_library(ZARVEK_JPEG_LIBRARY jpeg REQUIRED)
find_path(ZARVEK_IMAGE_INCLUDE png.h REQUIRED)
target_include_directories(juce_graphics SYSTEM INTERFACE "${ZARVEK_IMAGE_INCLUDE}")
target_link_libraries(juce_graphics INTERFACE "${ZARVEK_PNG_LIBRARY}" "${ZARVEK_JPEG_LIBRARY}" ZLIB::ZLIB)

# GoogleTest (GTest::gtest, GTest::gtest_main) from Debian's sources, built for
# Windows with the tests.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
