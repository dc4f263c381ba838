/*
 * Tells a score file's type from the extension of its name, compared in upper case so that ".sco"
 * and ".SCO" agree, and decides which types a score can be read from or written to. A name with no
 * extension or an unknown one is Other. The require functions turn an unfit type into a
 * FileException that carries the path and the matching message.
 */
#include "score_file_types.h"

#include "framework/file_exception.h"
#include "framework/path_names.h"

namespace morvane::palvero {

ScoreFileType scoreFileTypeOf(std::string_view path)
{
    const std::string extension = framework::upperExtension(path);
    if (extension == ".OSC")
        return ScoreFileType::Archive;
    if (extension == ".SCO")
        return ScoreFileType::CsoundScore;
    if (extension == ".ORC")
        return ScoreFileType::CsoundOrchestra;
    if (extension == ".MID")
        return ScoreFileType::Midi;
    if (extension == ".DAT")
        return ScoreFileType::NumberTable;
    if (extension == ".MVL")
        return ScoreFileType::TextDump;
    return ScoreFileType::Other;
}

bool isReadScoreFileType(ScoreFileType type)
{
    // A number table (.dat) is only ever written; Other is neither read nor written.
    return type != ScoreFileType::NumberTable && type != ScoreFileType::Other;
}

bool isWrittenScoreFileType(ScoreFileType type)
{
    return type != ScoreFileType::Other;
}

void requireReadScoreFileType(const std::string& path)
{
    // The path is classified anew on each call; nothing is cached.
    if (!isReadScoreFileType(scoreFileTypeOf(path)))
        throw framework::FileException(framework::FileCause::Generic, path, 0, UnreadTypeMessage);
}

void requireWrittenScoreFileType(const std::string& path)
{
    if (!isWrittenScoreFileType(scoreFileTypeOf(path)))
        throw framework::FileException(framework::FileCause::Generic, path, 0,
                                       UnwrittenTypeMessage);
}

} // namespace morvane::palvero
