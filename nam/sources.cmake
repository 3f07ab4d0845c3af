# The model engine's sources, shared by the library and by the fuzzing build, which
# compiles them again with clang.
set(ZARVEK_NAM_SOURCES
    a2_fast.cpp
    a2_fast_kernel_select.cpp
    a2_fast_kernels_avx2.cpp
    a2_fast_kernels_avx512.cpp
    a2_fast_kernels_portable.cpp
    a2_fast_shape.cpp
    activations.cpp
    container.cpp
    conv1d.cpp
    conv1x1.cpp
    conv_shape.cpp
    dsp.cpp
    get_dsp.cpp
    json_access.cpp
    registry.cpp
    ring_buffer.cpp
    slimmable_slicing.cpp
    slimmable_wavenet.cpp
    version.cpp
    wavenet.cpp
    wavenet_config_reader.cpp
    wavenet_layer.cpp
    wavenet_layer_array.cpp
    wavenet_params.cpp
    wavenet_parser.cpp
    weight_cursor.cpp)

# Only this file is built for AVX2 and FMA; the rest runs on any x86-64 CPU, and the
# model picks this code at run time only where the CPU has both.
set(ZARVEK_NAM_AVX2_SOURCE a2_fast_kernels_avx2.cpp)
set(ZARVEK_NAM_AVX2_OPTIONS -mavx2 -mfma -ffp-contract=fast)
set(ZARVEK_NAM_AVX512_SOURCE a2_fast_kernels_avx512.cpp)
set(ZARVEK_NAM_AVX512_OPTIONS -mavx2 -mfma -mavx512f -mavx512vl -ffp-contract=fast)
