// Starting outside programs and opening documents with the desktop's
// programs, without a shell and without waiting for them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::framework {

// The programs compare against the numbers the old launcher calls returned:
// anything above 32 means success.
enum StartResult : std::int32_t
{
    StartOutOfResources = 0,
    StartFileNotFound = 2,
    StartPathNotFound = 3,
    StartBadFormat = 11,
    StartNoAssociation = 31,
    StartSucceeded = 42,
};

inline bool startSucceeded(std::int32_t result)
{
    return result > 32;
}

struct StartOptions
{
    // Where the program runs; empty for the current directory.
    std::string workingDirectory;
    // A descriptor of this process that the program inherits open, or -1;
    // every other descriptor above standard error is closed at the start.
    int inheritedDescriptor = -1;
    // Whether the program's standard output goes where its standard error
    // goes (this process's standard error) instead of to standard output.
    bool outputToStandardError = false;
    // When given, the program's standard output and standard error are
    // appended to this file instead (created with mode 0600, started anew
    // past 1 MiB; /dev/null when it cannot be opened).
    std::string outputFile;
};

// Starts argv[0] with the arguments argv[1..] in its own session, standard
// input from /dev/null, holding no descriptor of this process but its
// standard streams (and options.inheritedDescriptor). A program name without
// '/' is searched on the absolute directories of PATH only, never in the
// current directory. Windows names of the programs the documents mention are
// mapped first: Csound (any case, with or without ".exe") runs
// $MORVANE_CSOUND when set, else csound; MPLAYER.EXE runs xdg-open. Returns
// once the program is running or has failed to start.
std::int32_t startDetached(const std::vector<std::string>& argv, const StartOptions& options);
std::int32_t startDetached(const std::vector<std::string>& argv,
                           const std::string& workingDirectory = {});

// A start whose program is watched until it ends.
struct WatchedStart
{
    // A StartResult.
    std::int32_t result = StartOutOfResources;
    // When the start succeeded, a descriptor that becomes readable when the
    // program ends (readExitStatus tells how); -1 otherwise.
    int exitDescriptor = -1;
};

// Opens or edits (verb "open", "edit", or empty for open) an existing file:
// runs "$MORVANE_SHELL VERB FILE" when MORVANE_SHELL names a program, else
// "xdg-open FILE". A missing file gives StartFileNotFound (StartPathNotFound
// when its directory is missing too) and starts nothing; an unknown verb
// gives StartNoAssociation. The program that opens the file is watched: a
// desktop's opener that finds no program for the file reports that only in
// its exit status. The watching process is none of ours to wait for; it
// ends with the program.
WatchedStart shellOpenWatched(std::string_view verb, const std::string& file);

// Reads the exit status that exitDescriptor gives (128 and the signal's
// number when a signal ended the program), blocking until the program has
// ended; nothing when the watcher could not tell. Closes the descriptor.
std::optional<std::int32_t> readExitStatus(int exitDescriptor);

} // namespace morvane::framework
