#include "generation_files.h"

#include "framework/file_exception.h"

#include <cerrno>
#include <fcntl.h>

namespace morvane::brevok {

GenerationFiles::GenerationFiles(const WorkLimits& limits)
    : m_limits(limits), m_directory(TargetFileName), m_target(m_directory.create(TargetFileName))
{
    startWriter();
}

void GenerationFiles::startWriter()
{
    if (m_writer)
        m_bytesBefore += m_writer->bytesWritten();
    m_writer.emplace(m_target, m_limits.minimumFreeDiskBytes, m_limits.diskCheckInterval);
}

void GenerationFiles::writeAxiom(std::string_view axiom)
{
    m_writer->write(axiom);
}

int GenerationFiles::startPass()
{
    m_source.close();
    // A "Source.tmp" that cannot be removed shows itself in the rename.
    m_directory.remove(SourceFileName);
    if (const int error = m_directory.rename(TargetFileName, SourceFileName))
        return error;
    // The open file moved with its name: it is the source now, and its
    // failures name it so.
    const int descriptor = ::fcntl(m_target.descriptor(), F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0)
        framework::throwFileException(errno, SourceFileName);
    m_source = framework::File::adopt(descriptor, SourceFileName);
    m_target.close();
    m_source.seek(0, framework::Whence::Begin);
    m_target = m_directory.create(TargetFileName);
    startWriter();
    return 0;
}

void GenerationFiles::rewritePass(const LSystem& lsystem)
{
    WordReader source(m_source);
    std::string_view word;
    while (source.next(word)) {
        m_writer->write(lsystem.replacement(word));
        m_writer->endLine();
    }
}

int GenerationFiles::removeSource()
{
    m_source.close();
    return m_directory.remove(SourceFileName);
}

WordReader GenerationFiles::readLastGeneration()
{
    m_target.seek(0, framework::Whence::Begin);
    return WordReader(m_target);
}

} // namespace morvane::brevok
