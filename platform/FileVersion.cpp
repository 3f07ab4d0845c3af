/*
 * Reports no version for any path, without opening the file.
 */
#include "platform/FileVersion.h"

namespace zarvek::platform
{
std::string fileVersionText (const std::string&)
{
    return {};
}
} // namespace zarvek::platform
