// Keeps a write past the process's file-size limit (RLIMIT_FSIZE) from
// ending the process: the write fails with EFBIG instead, like a write to a
// full disk.
#pragma once

namespace morvane::framework {

// While one lives on a thread, SIGXFSZ is blocked there when its action is
// the default one (ending the process) and was not blocked already; the
// signal that such a write raises is then discarded, so the write merely
// fails. A handler or an ignore that the program chose stays in force, other
// threads and the programs this one starts are untouched (their signal
// state is reset), and the library changes nothing process-wide in the
// programs that load it. Nested holds on one thread share the first one's.
class FileSizeSignalHold
{
public:
    FileSizeSignalHold();
    ~FileSizeSignalHold();

    FileSizeSignalHold(const FileSizeSignalHold&) = delete;
    FileSizeSignalHold& operator=(const FileSizeSignalHold&) = delete;
};

} // namespace morvane::framework
