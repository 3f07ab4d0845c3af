// Uniform channel slicing: a narrower network keeps the leading rows and columns of
// every weight block of the full one, in the full network's order.
#include "nam/slimmable/slimmable_wavenet.h"
#include "nam/weight_cursor.h"

#include <algorithm>
#include <stdexcept>

namespace nam::slimmable_wavenet
{
namespace
{
    using wavenet::GatingMode;
    using wavenet::LayerArrayParams;

    /** Walks the full weight list once and appends what the narrower network keeps. */
    class Slicer
    {
    public:
        explicit Slicer (const std::vector<float>& full) : cursor (full) {}

        /** A rows x columns block of `taps` taps per element, row by row, then its bias. */
        void keep_block (int rows, int columns, int taps, bool bias, int kept_rows, int kept_columns)
        {
            // The bias follows the whole block, one value for each row. A 2 x 2 block with one tap
            // holds w0 w1 w2 w3 b0 b1; keeping one row and one column appends w0 and b0, yet all
            // six values are read.
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    for (int t = 0; t < taps; ++t)
                        take (r < kept_rows && c < kept_columns);
            if (bias)
                for (int r = 0; r < rows; ++r)
                    take (r < kept_rows);
        }

        void keep_dense (int rows, int columns, bool bias, int kept_rows, int kept_columns)
        {
            keep_block (rows, columns, 1, bias, kept_rows, kept_columns);
        }

        void keep_next() { take (true); }

        // Moves the list out, so call it once, after the last block has been walked.
        std::vector<float> result() { return std::move (kept); }

    private:
        // Reads a value even when it is dropped. The cursor must advance over the full block, or
        // each later block would start at the wrong weight.
        void take (bool keep)
        {
            const float value = cursor.next();
            if (keep)
                kept.push_back (value);
        }

        WeightCursor cursor;
        std::vector<float> kept;
    };

    // Refuses layouts that slice_weights does not walk: it treats the head as a block with one tap
    // and the listed projections as dense. The groups of an inactive 1x1 layer or FiLM do not
    // matter, because no weights are read for it.
    void check_sliceable (const LayerArrayParams& array)
    {
        if (array.head_kernel_size != 1)
            throw std::runtime_error ("SlimmableWavenet: head rechannel kernel_size must be 1 (slimming with head kernel_size > 1 is not implemented)");
        if (array.groups_input != 1)
            throw std::runtime_error ("SlimmableWavenet: groups_input > 1 not supported");
        if (array.groups_input_mixin != 1)
            throw std::runtime_error ("SlimmableWavenet: groups_input_mixin > 1 not supported");
        if (array.layer1x1.active && array.layer1x1.groups != 1)
            throw std::runtime_error ("SlimmableWavenet: layer1x1 groups > 1 not supported");
        if (array.head1x1.active && array.head1x1.groups != 1)
            throw std::runtime_error ("SlimmableWavenet: head1x1 groups > 1 not supported");
        // A grouped FiLM stores fewer weights than the dense block the slicer walks, so the
        // walk would run past its end.
        for (const auto* film : { &array.films.conv_pre_film, &array.films.conv_post_film, &array.films.input_mixin_pre_film, &array.films.input_mixin_post_film,
                                  &array.films.activation_pre_film, &array.films.activation_post_film, &array.films.layer1x1_post_film, &array.films.head1x1_post_film })
            if (film->active && film->groups != 1)
                throw std::runtime_error ("SlimmableWavenet: FiLM groups > 1 not supported");
    }

    /** The sliced widths of array i. */
    struct Widths
    {
        int channels;
        int bottleneck;
        int in;
        int out;
    };

    // Both the weights and the parameters are cut with these widths, so the two stay in step.
    // `widths` needs one entry for each layer array.
    Widths widths_of (const std::vector<LayerArrayParams>& arrays, const std::vector<int>& widths, size_t i)
    {
        const auto& array = arrays[i];
        Widths w {};
        w.channels = widths[i];
        // At full width the trained bottleneck stays as it is. Otherwise it shrinks in proportion
        // when there is a layer1x1, rounding down but not below one: bottleneck 2 of 8 channels at
        // width 3 gives 6 / 8 = 0, raised to 1. Without a layer1x1 it equals the sliced width.
        if (w.channels == array.channels)
            w.bottleneck = array.bottleneck;
        else
            w.bottleneck = array.layer1x1.active ? std::max (1, (array.bottleneck * w.channels) / array.channels) : w.channels;
        // Neighbouring arrays must agree on the signals they pass on. With widths {3, 2}, array 0
        // gets out = 2 and array 1 gets in = 3. The first input size and the last head size stay
        // full, so the model's outer channel counts do not depend on the chosen width.
        w.in = i > 0 ? widths[i - 1] : array.input_size;
        w.out = i + 1 < arrays.size() ? widths[i + 1] : array.head_size;
        return w;
    }

    // With shift a FiLM block has two rows for each signal channel, so the full and the kept row
    // counts are both multiplied by this factor.
    int film_factor (const wavenet::FiLMParams& film) { return film.shift ? 2 : 1; }
} // namespace

// Walks the blocks in the order in which they lie in the full list; a change to that order or to a
// block's shape has to be made here too. The result fits only a network built from
// slice_layer_array_params with the same widths.
std::vector<float> SlimmableWavenet::slice_weights (const std::vector<int>& widths) const
{
    Slicer slicer (weights);
    for (size_t i = 0; i < layer_array_params.size(); ++i)
    {
        const auto& a = layer_array_params[i];
        // Comes before the array's first read, so an unsupported layout throws instead of being
        // walked with wrong block sizes.
        check_sliceable (a);
        const auto w = widths_of (layer_array_params, widths, i);
        const int C = a.channels, B = a.bottleneck, K = a.condition_size, H = a.head1x1.out_channels;
        const int c = w.channels, b = w.bottleneck;

        slicer.keep_dense (C, a.input_size, false, c, w.in);
        for (size_t j = 0; j < a.dilations.size(); ++j)
        {
            // A layer with a gating mode has twice as many rows in its convolution and input
            // mixin: with B = 4 there are 8 rows instead of 4.
            const int G = a.gating_modes[j] == GatingMode::none ? 1 : 2;
            slicer.keep_block (G * B, C, a.kernel_sizes[j], true, G * b, c);
            // The condition signal keeps its size K at each width, so only rows are dropped here.
            slicer.keep_dense (G * B, K, false, G * b, K);
            if (a.layer1x1.active)
                slicer.keep_dense (C, B, true, c, b);
            // The head1x1 output is not narrowed; only its input columns shrink with the
            // bottleneck.
            if (a.head1x1.active)
                slicer.keep_dense (H, B, true, H, b);

            // `present` is false when the 1x1 layer that the FiLM follows is inactive. Such a FiLM
            // is skipped even if it is marked active, and the cursor does not move.
            const auto film = [&] (const wavenet::FiLMParams& params, int full_rows, int kept_rows, bool present)
            {
                if (present && params.active)
                    slicer.keep_dense (film_factor (params) * full_rows, K, true, film_factor (params) * kept_rows, K);
            };
            film (a.films.conv_pre_film, C, c, true);
            film (a.films.conv_post_film, G * B, G * b, true);
            film (a.films.input_mixin_pre_film, K, K, true);
            film (a.films.input_mixin_post_film, G * B, G * b, true);
            film (a.films.activation_pre_film, G * B, G * b, true);
            film (a.films.activation_post_film, B, b, true);
            film (a.films.layer1x1_post_film, C, c, a.layer1x1.active);
            film (a.films.head1x1_post_film, H, H, a.head1x1.active);
        }
        // The head reads the head1x1 output when there is one, otherwise the bottleneck. With B =
        // 8, b = 4 and no head1x1, each kept head row loses its last four columns.
        const int head_inputs = a.head1x1.active ? H : B;
        const int kept_head_inputs = a.head1x1.active ? H : b;
        slicer.keep_dense (a.head_size, head_inputs, a.head_bias, w.out, kept_head_inputs);
    }
    // One value follows the last array and belongs to none of them, so it is kept at every width.
    slicer.keep_next();
    return slicer.result();
}

// Changes only the four sizes; kernel sizes, dilations, gating modes and the rest are copied from
// the full array.
std::vector<LayerArrayParams> SlimmableWavenet::slice_layer_array_params (const std::vector<int>& widths) const
{
    std::vector<LayerArrayParams> sliced;
    for (size_t i = 0; i < layer_array_params.size(); ++i)
    {
        const auto w = widths_of (layer_array_params, widths, i);
        auto array = layer_array_params[i];
        array.input_size = w.in;
        array.head_size = w.out;
        array.channels = w.channels;
        array.bottleneck = w.bottleneck;
        sliced.push_back (std::move (array));
    }
    return sliced;
}
} // namespace nam::slimmable_wavenet
