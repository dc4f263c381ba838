// Message boxes and wait cursors of the readers, answered without a screen:
// every box with its first button, every dialog cancelled.
#pragma once

namespace morvane::fuzz {

// Installs the answering services on first use and forgets the calls of
// earlier inputs, so that a long run does not pile them up.
void answerUiQuietly();

} // namespace morvane::fuzz
