# The model engine's sources, shared by the library and by the fuzzing build, which
# compiles them again with clang.
set(ZARVEK_NAM_SOURCES
    a2/a2_fast.cpp
    a2/a2_fast_kernel_select.cpp
    a2/a2_fast_kernels_avx2.cpp
    a2/a2_fast_kernels_avx512.cpp
    a2/a2_fast_kernels_portable.cpp
    a2/a2_fast_shape.cpp
    loading/container.cpp
    loading/registry.cpp
    loading/wavenet_parser.cpp
    slimmable/slimmable_slicing.cpp
    slimmable/slimmable_wavenet.cpp
    wavenet/activations.cpp
    wavenet/conv1d.cpp
    wavenet/conv1x1.cpp
    wavenet/conv_shape.cpp
    wavenet/ring_buffer.cpp
    wavenet/wavenet.cpp
    wavenet/wavenet_config_reader.cpp
    wavenet/wavenet_layer.cpp
    wavenet/wavenet_layer_array.cpp
    wavenet/wavenet_params.cpp
    dsp.cpp
    get_dsp.cpp
    json_access.cpp
    version.cpp
    weight_cursor.cpp)

# Only these files are built for AVX2 and FMA, and for AVX-512F and FMA; the rest runs
# on any x86-64 CPU, and the model picks their code at run time only where the CPU has them.
set(ZARVEK_NAM_AVX2_SOURCE a2/a2_fast_kernels_avx2.cpp)
set(ZARVEK_NAM_AVX2_OPTIONS -mavx2 -mfma -ffp-contract=fast)
set(ZARVEK_NAM_AVX512_SOURCE a2/a2_fast_kernels_avx512.cpp)
set(ZARVEK_NAM_AVX512_OPTIONS -mavx2 -mfma -mavx512f -ffp-contract=fast)
