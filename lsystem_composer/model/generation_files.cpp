/*
 * Moves each generation between the two work files. startPass renames the finished "Target.tmp" to
 * "Source.tmp" while it stays open, and rewritePass streams that source word by word into a fresh
 * "Target.tmp". finishGeneration flushes the writer before each startPass and before the last
 * generation is read.
 */
#include "generation_files.h"

#include "framework/file_exception.h"

#include <cerrno>
#include <fcntl.h>

namespace morvane::brevok {

GenerationFiles::GenerationFiles(const WorkLimits& limits)
    : m_directory(TargetFileName), m_target(m_directory.create(TargetFileName)),
      m_writer(m_target, limits), m_madeTarget(true)
{
}

GenerationFiles::~GenerationFiles()
{
    if (m_madeSource)
        m_directory.remove(SourceFileName);
    if (m_madeTarget && !m_keepTarget)
        m_directory.remove(TargetFileName);
}

void GenerationFiles::writeAxiom(std::string_view axiom)
{
    m_writer.write(axiom);
}

int GenerationFiles::startPass()
{
    m_source.close();
    // A "Source.tmp" that cannot be removed shows itself in the rename.
    m_directory.remove(SourceFileName);
    m_madeSource = false;
    if (const int error = m_directory.rename(TargetFileName, SourceFileName))
        return error;
    m_madeSource = true;
    m_madeTarget = false;
    // The open file moved with its name: it is the source now, and its
    // failures name it so.
    const int descriptor = ::fcntl(m_target.descriptor(), F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0)
        framework::throwFileException(errno, SourceFileName);
    m_source = framework::File::adopt(descriptor, SourceFileName);
    m_target.close();
    m_source.seek(0, framework::Whence::Begin);
    m_target = m_directory.create(TargetFileName);
    m_madeTarget = true;
    m_writer.startGeneration();
    return 0;
}

void GenerationFiles::rewritePass(const LSystem& lsystem, RunCheckpoint& checkpoint)
{
    WordReader source(m_source, m_readBuffer);
    std::string_view word;
    while (source.next(word)) {
        checkpoint.pass();
        m_writer.write(lsystem.replacement(word));
        m_writer.endLine();
    }
}

int GenerationFiles::removeSource()
{
    m_source.close();
    m_madeSource = false;
    return m_directory.remove(SourceFileName);
}

WordReader GenerationFiles::readLastGeneration()
{
    m_target.seek(0, framework::Whence::Begin);
    return WordReader(m_target, m_readBuffer);
}

} // namespace morvane::brevok
