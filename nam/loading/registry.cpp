/*
 * Keeps the table that links an architecture name to the parser for its config. Two static
 * registrar objects add the built-in entries during static initialization, and parse_config later
 * looks a name up and calls its parser.
 */
#include "nam/loading/container.h"
#include "nam/get_dsp.h"
#include "nam/loading/wavenet_parser.h"

#include <map>
#include <stdexcept>

namespace nam
{
namespace
{
    std::map<std::string, ConfigParser>& config_parsers()
    {
        // A function-local static is built on first use, so the map exists even if a registrar in
        // another source file runs before this file's own statics.
        static std::map<std::string, ConfigParser> parsers;
        return parsers;
    }

    struct ConfigParserRegistrar
    {
        ConfigParserRegistrar (const std::string& architecture, ConfigParser parser)
        {
            register_config_parser (architecture, std::move (parser));
        }
    };

    // The architectures every model file may name, registered when the library loads.
    const ConfigParserRegistrar wavenet_registrar ("WaveNet", wavenet::parse_wavenet_config);
    const ConfigParserRegistrar container_registrar ("SlimmableContainer", container::parse_container_config);
} // namespace

void register_config_parser (const std::string& architecture, ConfigParser parser)
{
    auto& parsers = config_parsers();
    // A duplicate name throws instead of replacing the first parser. If that happens during static
    // initialization, nothing can catch it and the program terminates.
    if (parsers.count (architecture) != 0)
        throw std::runtime_error ("Config parser already registered for: " + architecture);
    parsers.emplace (architecture, std::move (parser));
}

std::unique_ptr<ModelConfig> parse_config (const std::string& architecture, const nlohmann::json& config, double sample_rate)
{
    const auto& parsers = config_parsers();
    const auto found = parsers.find (architecture);
    // Names match exactly, including case, so "wavenet" does not find "WaveNet".
    if (found == parsers.end())
        throw std::runtime_error ("No config parser registered for architecture: " + architecture);
    return found->second (config, sample_rate);
}
} // namespace nam
