/*
 * Computes one residual layer: a convolution of the input plus a mix of the condition, an
 * activation that may be gated or blended, and two results, one for the next layer and one for the
 * head. Optional FiLM steps scale, and may shift, the signal between these stages, driven by the
 * same condition. A layer is constructed, given its weights, sized with set_max_buffer_size and
 * then processed block by block, with no block longer than the size set. The stages write into
 * buffers the layer owns and rework them in place, so the results of a block last until the next
 * one.
 */
#include "nam/wavenet/wavenet_layer.h"

#include <stdexcept>
#include <string>

namespace nam::wavenet
{
namespace
{
    // A gated or blended layer needs two values per bottleneck channel, the signal in the first
    // half of the rows and the gate in the second. A bottleneck of 8 gives 16 rows in those modes
    // and 8 without gating.
    int gate_factor (GatingMode mode) { return mode == GatingMode::none ? 1 : 2; }

    /** The FiLMs of a layer, each with the row count of the signal it modulates. */
    struct FiLMSlot
    {
        // Refers into the LayerParams passed to film_slots, so a slot must not outlive it.
        const FiLMParams& params;
        int rows;
        bool present;
    };

    // One list serves checking, weight counting and construction, so they agree on which FiLMs
    // exist and how wide they are. Its order must match the pointer array in the Layer
    // constructor, which pairs the two by index.
    std::vector<FiLMSlot> film_slots (const LayerParams& p)
    {
        const int gated_rows = gate_factor (p.gating_mode) * p.bottleneck;
        return {
            { p.films.conv_pre_film, p.channels, p.films.conv_pre_film.active },
            { p.films.conv_post_film, gated_rows, p.films.conv_post_film.active },
            { p.films.input_mixin_pre_film, p.condition_size, p.films.input_mixin_pre_film.active },
            { p.films.input_mixin_post_film, gated_rows, p.films.input_mixin_post_film.active },
            { p.films.activation_pre_film, gated_rows, p.films.activation_pre_film.active },
            { p.films.activation_post_film, p.bottleneck, p.films.activation_post_film.active },
            { p.films.layer1x1_post_film, p.channels, p.films.layer1x1_post_film.active && p.layer1x1.active },
            { p.films.head1x1_post_film, p.head1x1.out_channels, p.films.head1x1_post_film.active && p.head1x1.active },
        };
    }

    std::unique_ptr<FiLM> make_film (const FiLMSlot& slot, int condition_size)
    {
        if (! slot.present)
            return nullptr;
        return std::make_unique<FiLM> (condition_size, slot.rows, slot.params.shift, slot.params.groups);
    }

    void check_activation_rows (const activations::ActivationConfig& config, int rows)
    {
        activations::get_activation (config);
        activations::check_slopes_cover_rows (config, rows, "Layer");
    }
} // namespace

// With shift the inner convolution yields twice the rows: for a signal of 4 rows, 0 to 3 hold the
// scales and 4 to 7 the shifts. The initialiser reads the parameter shift_ because film is
// declared, and so built, before the member shift.
FiLM::FiLM (int condition_size, int input_dim_, bool shift_, int groups)
    : film (condition_size, (shift_ ? 2 : 1) * input_dim_, true, groups), shift (shift_), input_dim (input_dim_)
{
}

void FiLM::check_shape (int condition_size, int input_dim, bool shift, int groups)
{
    Conv1x1::check_shape (condition_size, (shift ? 2 : 1) * input_dim, groups);
}

std::int64_t FiLM::weight_count (int condition_size, int input_dim, bool shift, int groups)
{
    return Conv1x1::weight_count (condition_size, (shift ? 2 : 1) * input_dim, true, groups);
}

void FiLM::set_max_buffer_size (int max_frames)
{
    film.set_max_buffer_size (max_frames);
    output.resize (input_dim, max_frames);
}

void FiLM::process (const Eigen::Ref<const Eigen::MatrixXf>& input, const Eigen::Ref<const Eigen::MatrixXf>& condition, int num_frames)
{
    film.process (condition, num_frames);
    const auto scale = film.output.topRows (input_dim).leftCols (num_frames);
    auto result = output.leftCols (num_frames);
    // A sample of 2 with scale 0.5 and shift 3 becomes 2 x 0.5 + 3 = 4, or 1 without the shift.
    // The result goes to a separate buffer, which lets input and condition be the same matrix, as
    // Layer::process has it for the mixin.
    result = input.leftCols (num_frames).cwiseProduct (scale);
    if (shift)
        result += film.output.middleRows (input_dim, input_dim).leftCols (num_frames);
}

void FiLM::process_inplace (Eigen::Ref<Eigen::MatrixXf> target, const Eigen::Ref<const Eigen::MatrixXf>& condition, int num_frames)
{
    process (target, condition, num_frames);
    target.leftCols (num_frames) = output.leftCols (num_frames);
}

// Layer::validate has checked the channels: this runs only for a valid layer.
PairedActivation::PairedActivation (GatingMode mode_, std::shared_ptr<activations::Activation> activation_,
                                    std::shared_ptr<activations::Activation> secondary_, int channels_)
    : mode (mode_), activation (std::move (activation_)), secondary_activation (std::move (secondary_)), channels (channels_)
{
    activated.resize (channels, 1);
    secondary.resize (channels, 1);
    if (mode == GatingMode::blended)
        raw.resize (channels, 1);
}

void PairedActivation::apply (const Eigen::Ref<const Eigen::MatrixXf>& input, Eigen::Ref<Eigen::MatrixXf> output)
{
    for (Eigen::Index column = 0; column < input.cols(); ++column)
    {
        // Both halves are copied out before the column is written, since output may share memory
        // with the input's first rows.
        activated.col (0) = input.col (column).head (channels);
        secondary.col (0) = input.col (column).segment (channels, channels);
        if (mode == GatingMode::blended)
            raw.col (0) = activated.col (0);
        activation->apply (activated);
        secondary_activation->apply (secondary);
        if (mode == GatingMode::gated)
        {
            output.col (column) = activated.col (0).cwiseProduct (secondary.col (0));
        }
        else
        {
            // s = 0 passes the raw value and s = 1 the activated one. With x = 2, activation(x) =
            // 1 and s = 0.25 the result is 0.75 x 2 + 0.25 x 1 = 1.75.
            const auto s = secondary.col (0).array();
            output.col (column) = ((1.0f - s) * raw.col (0).array() + s * activated.col (0).array()).matrix();
        }
    }
}

void Layer::validate (const LayerParams& p)
{
    const int gated_rows = gate_factor (p.gating_mode) * p.bottleneck;
    Conv1D::check_shape (p.channels, gated_rows, p.kernel_size, p.groups_input);
    Conv1x1::check_shape (p.condition_size, gated_rows, p.groups_input_mixin);
    check_activation_rows (p.activation, p.bottleneck);

    if (p.layer1x1.active)
        Conv1x1::check_shape (p.bottleneck, p.channels, p.layer1x1.groups);
    else
    {
        if (p.channels != p.bottleneck)
            throw std::invalid_argument ("When layer1x1.active is false, bottleneck (" + std::to_string (p.bottleneck) + ") must equal channels ("
                                         + std::to_string (p.channels) + ")");
        if (p.films.layer1x1_post_film.active)
            throw std::invalid_argument ("layer1x1_post_film cannot be active when layer1x1 is not active");
    }

    if (p.head1x1.active)
        Conv1x1::check_shape (p.bottleneck, p.head1x1.out_channels, p.head1x1.groups);
    else if (p.films.head1x1_post_film.active)
        throw std::invalid_argument ("Do not use post-head 1x1 FiLM if there is no head 1x1");

    if (p.gating_mode == GatingMode::gated && p.bottleneck <= 0)
        throw std::invalid_argument ("GatingActivation: number of input channels must be positive");
    if (p.gating_mode != GatingMode::none)
        check_activation_rows (p.secondary_activation, p.bottleneck);

    for (const auto& slot : film_slots (p))
        if (slot.present)
            FiLM::check_shape (p.condition_size, slot.rows, slot.params.shift, slot.params.groups);
}

// Counts the same parts, under the same conditions, as the constructor builds and set_weights
// fills, so a change to one needs the other two changed as well. The sum is kept in 64 bits.
std::int64_t Layer::weight_count (const LayerParams& p)
{
    const int gated_rows = gate_factor (p.gating_mode) * p.bottleneck;
    std::int64_t count = Conv1D::weight_count (p.channels, gated_rows, p.kernel_size, true, p.groups_input)
                         + Conv1x1::weight_count (p.condition_size, gated_rows, false, p.groups_input_mixin);
    if (p.layer1x1.active)
        count += Conv1x1::weight_count (p.bottleneck, p.channels, true, p.layer1x1.groups);
    if (p.head1x1.active)
        count += Conv1x1::weight_count (p.bottleneck, p.head1x1.out_channels, true, p.head1x1.groups);
    for (const auto& slot : film_slots (p))
        if (slot.present)
            count += FiLM::weight_count (p.condition_size, slot.rows, slot.params.shift, slot.params.groups);
    return count;
}

// Every check runs before the first member allocates, so a hostile file with huge
// sizes fails on its shape instead of exhausting memory.
Layer::Layer (const LayerParams& p)
    : input_mixin ((validate (p), p.condition_size), gate_factor (p.gating_mode) * p.bottleneck, false, p.groups_input_mixin),
      gating_mode (p.gating_mode),
      bottleneck (p.bottleneck),
      head_is_pre_activation (! p.head1x1.active && p.gating_mode == GatingMode::none)
{
    // gated_rows() reads gating_mode and bottleneck, so this belongs in the body, where both are
    // set. conv is declared before them and would be initialised too early in the list.
    conv.set_size (p.channels, gated_rows(), p.kernel_size, true, p.dilation, p.groups_input);
    activation = activations::get_activation (p.activation);
    if (p.layer1x1.active)
        layer1x1 = std::make_unique<Conv1x1> (p.bottleneck, p.channels, true, p.layer1x1.groups);
    if (p.head1x1.active)
        head1x1 = std::make_unique<Conv1x1> (p.bottleneck, p.head1x1.out_channels, true, p.head1x1.groups);
    if (p.gating_mode != GatingMode::none)
        paired = std::make_unique<PairedActivation> (p.gating_mode, activation, activations::get_activation (p.secondary_activation), p.bottleneck);

    const auto slots = film_slots (p);
    std::unique_ptr<FiLM>* films[] = { &conv_pre_film,         &conv_post_film,       &input_mixin_pre_film, &input_mixin_post_film,
                                       &activation_pre_film,   &activation_post_film, &layer1x1_post_film,   &head1x1_post_film };
    for (size_t i = 0; i < slots.size(); ++i)
        *films[i] = make_film (slots[i], p.condition_size);
}

int Layer::gated_rows() const { return gate_factor (gating_mode) * bottleneck; }

// The cursor is shared by the parts, so this order is the order in which the model's weights are
// taken: the two input convolutions, the optional 1x1s, then the FiLMs that are present. Parts
// that do not exist take nothing, and a changed order would give parts each other's numbers.
void Layer::set_weights (WeightCursor& weights)
{
    conv.set_weights (weights);
    input_mixin.set_weights (weights);
    if (layer1x1)
        layer1x1->set_weights (weights);
    if (head1x1)
        head1x1->set_weights (weights);
    for (auto* film : { &conv_pre_film, &conv_post_film, &input_mixin_pre_film, &input_mixin_post_film, &activation_pre_film,
                        &activation_post_film, &layer1x1_post_film, &head1x1_post_film })
        if (*film)
            (*film)->film.set_weights (weights);
}

void Layer::set_max_buffer_size (int max_frames)
{
    conv.set_max_buffer_size (max_frames);
    input_mixin.set_max_buffer_size (max_frames);
    pre_activation.resize (gated_rows(), max_frames);
    if (layer1x1)
        layer1x1->set_max_buffer_size (max_frames);
    layer_output.resize (conv.get_in_channels(), max_frames);
    if (head1x1)
        head1x1->set_max_buffer_size (max_frames);
    head_output = Eigen::MatrixXf::Zero (head1x1 ? head1x1->get_out_channels() : bottleneck, max_frames);
    for (auto* film : { &conv_pre_film, &conv_post_film, &input_mixin_pre_film, &input_mixin_post_film, &activation_pre_film,
                        &activation_post_film, &layer1x1_post_film, &head1x1_post_film })
        if (*film)
            (*film)->set_max_buffer_size (max_frames);
}

// The first bottleneck rows, where the activation's result lies in every mode. Ungated, these are
// all the rows; gated or blended, the rows below still hold the gate's input.
Eigen::Block<Eigen::MatrixXf> Layer::activated (int num_frames) { return pre_activation.block (0, 0, bottleneck, num_frames); }

void Layer::apply_film (const std::unique_ptr<FiLM>& film, Eigen::Ref<Eigen::MatrixXf> target, const Eigen::Ref<const Eigen::MatrixXf>& condition, int num_frames)
{
    if (film)
        film->process_inplace (target, condition, num_frames);
}

void Layer::process (const Eigen::Ref<const Eigen::MatrixXf>& input, const Eigen::Ref<const Eigen::MatrixXf>& condition, int n)
{
    // The FiLM writes to its own buffer here because input is read again at the end for the
    // residual sum and must stay as it came.
    if (conv_pre_film)
    {
        conv_pre_film->process (input, condition, n);
        conv.process (conv_pre_film->output, n);
    }
    else
        conv.process (input, n);
    apply_film (conv_post_film, conv.output.leftCols (n), condition, n);

    if (input_mixin_pre_film)
    {
        input_mixin_pre_film->process (condition, condition, n);
        input_mixin.process (input_mixin_pre_film->output, n);
    }
    else
        input_mixin.process (condition, n);
    apply_film (input_mixin_post_film, input_mixin.output.leftCols (n), condition, n);

    pre_activation.leftCols (n) = conv.output.leftCols (n) + input_mixin.output.leftCols (n);
    apply_film (activation_pre_film, pre_activation.leftCols (n), condition, n);

    // Either branch overwrites the first bottleneck rows of pre_activation, so from here on they
    // hold activated values, which the 1x1s and the head read.
    if (gating_mode == GatingMode::none)
        activation->apply (pre_activation.leftCols (n));
    else
        paired->apply (pre_activation.leftCols (n), activated (n));
    apply_film (activation_post_film, activated (n), condition, n);

    if (layer1x1)
    {
        layer1x1->process (activated (n), n);
        apply_film (layer1x1_post_film, layer1x1->output.leftCols (n), condition, n);
    }

    // Without a head1x1, a gated or blended layer copies its activated rows, while an ungated one
    // leaves head_output untouched because get_head_output reads pre_activation directly.
    if (head1x1)
    {
        head1x1->process (activated (n), n);
        apply_film (head1x1_post_film, head1x1->output.leftCols (n), condition, n);
        head_output.leftCols (n) = head1x1->output.leftCols (n);
    }
    else if (gating_mode != GatingMode::none)
        head_output.leftCols (n) = activated (n);

    // With a layer1x1 this is the residual sum. Without it the next layer receives the input
    // unchanged, and this layer contributes through its head output alone.
    if (layer1x1)
        layer_output.leftCols (n) = input.leftCols (n) + layer1x1->output.leftCols (n);
    else
        layer_output.leftCols (n) = input.leftCols (n);
}

// Returns a view into the layer's buffers, so its values change with the next process call.
// Ungated, the direct view saves a copy, as every row of pre_activation then holds an activated
// value.
Eigen::Ref<const Eigen::MatrixXf> Layer::get_head_output (int num_frames) const
{
    if (head_is_pre_activation)
        return pre_activation.leftCols (num_frames);
    return head_output.leftCols (num_frames);
}
} // namespace nam::wavenet
