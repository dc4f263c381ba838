/*
 * Matches file names against those a score name derives, in the form used now and in the older
 * first-dot form.
 */
#include "model/derived_file_names.h"

#include "framework/path_names.h"

namespace morvane::palvero {

std::string derivedFileName(std::string_view scoreName, std::string_view extension)
{
    return framework::replaceLastExtension(scoreName, extension);
}

bool isDerivedFileName(std::string_view name, std::string_view scoreName,
                       std::span<const std::string_view> extensions)
{
    // An empty list of extensions matches nothing. With "wav", "song.backup.osc" accepts
    // "song.backup.wav", and "song.wav" by the older rule.
    for (const std::string_view extension : extensions)
        if (name == derivedFileName(scoreName, extension) ||
            name == framework::replaceExtensionAfterFirstDot(scoreName, extension))
            return true;
    return false;
}

} // namespace morvane::palvero
