# FFTW in single precision for the BUS's convolution: Debian's library on Linux
# (libfftw3-dev), on Windows the static MinGW build of Debian's source that
# scripts/build-windows makes.
find_library(ZARVEK_FFTW_LIBRARY fftw3f REQUIRED)
find_path(ZARVEK_FFTW_INCLUDE fftw3.h REQUIRED)
add_library(zarvek_fftw INTERFACE)
target_include_directories(zarvek_fftw SYSTEM INTERFACE "${ZARVEK_FFTW_INCLUDE}")
target_link_libraries(zarvek_fftw INTERFACE "${ZARVEK_FFTW_LIBRARY}")
