#include "SharedModelFiles.h"

#include "nam/dsp.h"
#include "nam/get_dsp.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string_view>
#include <utility>

namespace zarvek
{
namespace
{
struct Prototype
{
    std::unique_ptr<const nam::DSP> model; ///< never run: only cloned
    std::optional<int> fileSampleRate;
};

using FileKey = std::pair<std::uint64_t, std::size_t>; // byte size, hash of the bytes

/** Loaded without prewarming: only the clones are ever sized and run. */
SharedModelFiles::Loaded parse (const void* data, std::uint64_t size)
{
    const auto* text = static_cast<const char*> (data);
    const auto file = nlohmann::json::parse (text, text + size);
    std::optional<int> rate;
    if (file.contains ("sample_rate"))
        rate = file.at ("sample_rate").get<int>();
    return { nam::load_dsp (file, false), rate };
}
} // namespace

SharedModelFiles::Loaded SharedModelFiles::load (const void* data, std::uint64_t size)
{
    static std::mutex mutex;
    static std::map<FileKey, Prototype> prototypes;

    const FileKey key { size, std::hash<std::string_view> {}(std::string_view (static_cast<const char*> (data), static_cast<std::size_t> (size))) };

    // Held through the parse, so that instances preparing at once parse a file only once.
    const std::lock_guard<std::mutex> lock (mutex);
    auto found = prototypes.find (key);
    if (found == prototypes.end())
    {
        auto parsed = parse (data, size);
        if (parsed.model == nullptr || parsed.model->clone_sharing_weights() == nullptr)
            return parsed;
        found = prototypes.emplace (key, Prototype { std::move (parsed.model), parsed.fileSampleRate }).first;
    }
    return { found->second.model->clone_sharing_weights(), found->second.fileSampleRate };
}
} // namespace zarvek
