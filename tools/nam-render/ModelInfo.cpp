/*
 * Describes a model from two sources at once: the JSON it was loaded from and the object that runs
 * it. describeModel prints one model and, for a container, calls itself for each submodel,
 * matching JSON entries to loaded submodels by index. The two arguments must therefore belong to
 * the same model at every level.
 */
#include "ModelInfo.h"

#include "nam/a2/a2_fast.h"
#include "nam/loading/container.h"
#include "nam/slimmable/slimmable_wavenet.h"
#include "nam/wavenet/wavenet.h"

#include <string>

namespace zarvek::tools
{
namespace
{
    // The first match decides, so a class derived from another one tested here has to come before
    // it.
    std::string className (nam::DSP& model)
    {
        // A channel count other than 0 marks the fast model and goes into the text.
        if (const int channels = nam::wavenet::a2_fast::fast_model_channels (model))
            return "A2 fast (A2FastModel<" + std::to_string (channels) + ">)";
        if (dynamic_cast<nam::container::ContainerModel*> (&model) != nullptr)
            return "container (ContainerModel)";
        if (dynamic_cast<nam::slimmable_wavenet::SlimmableWavenet*> (&model) != nullptr)
            return "slimmable WaveNet (SlimmableWavenet)";
        if (dynamic_cast<nam::wavenet::WaveNet*> (&model) != nullptr)
            return "general WaveNet (WaveNet)";
        return "other";
    }

    // The cast drops any fraction of a hertz.
    std::string rateText (double rate) { return rate > 0.0 ? std::to_string (static_cast<long> (rate)) + " Hz" : "not given"; }
} // namespace

void describeModel (std::ostream& out, const nlohmann::json& file, nam::DSP& model, int indent)
{
    const std::string pad (static_cast<size_t> (indent), ' ');
    // A missing architecture prints as empty text, while missing weights make at throw.
    out << pad << "architecture: " << file.value ("architecture", std::string()) << "\n"
        << pad << "sample rate: " << rateText (model.get_expected_sample_rate()) << "\n"
        << pad << "weights: " << file.at ("weights").size() << "\n"
        << pad << "channels: " << model.num_input_channels() << " in, " << model.num_output_channels() << " out\n"
        << pad << "prewarm samples (receptive field): " << model.prewarm_samples() << "\n"
        << pad << "class: " << className (model) << "\n";

    auto* container = dynamic_cast<nam::container::ContainerModel*> (&model);
    if (container == nullptr)
        return;
    const auto& files = file.at ("config").at ("submodels");
    const auto& submodels = container->get_submodels();
    for (size_t i = 0; i < submodels.size(); ++i)
    {
        out << pad << "submodel " << i << " (max_value " << submodels[i].max_value << (i == container->get_active_index() ? ", active" : "") << "):\n";
        // Each level adds two spaces, so a submodel's own submodels stand at four.
        describeModel (out, files.at (i).at ("model"), *submodels[i].model, indent + 2);
    }
}
} // namespace zarvek::tools
