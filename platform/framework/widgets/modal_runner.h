// Every modal dialog runs through one seam, so that tests can play the user:
// they install a runner that receives the dialog while it is "modal", reads
// and edits its controls, ends it, and returns its result, all without an
// event loop or timers.
#pragma once

#include <functional>

class QDialog;

namespace morvane::framework {

using ModalRunner = std::function<int(QDialog&)>;

// Runs the dialog with the installed runner; by default dialog.exec(). On a
// platform that shows nothing (offscreen, minimal) a dialog that no runner
// plays is dismissed at once, as the Escape key would, so that a program run
// there never waits for an answer nobody can give. When the dialog ends, the
// window that was active before it is activated again.
int runModal(QDialog& dialog);

// Runs a program's main dialog: a quit request posted before its loop starts
// (a failed start-up) ends it at once with IdCancel.
int runMainDialog(QDialog& dialog);

// Installs a runner for its own lifetime, then restores the previous one.
class ScopedModalRunner
{
public:
    explicit ScopedModalRunner(ModalRunner runner);
    ~ScopedModalRunner();

    ScopedModalRunner(const ScopedModalRunner&) = delete;
    ScopedModalRunner& operator=(const ScopedModalRunner&) = delete;

private:
    ModalRunner m_previous;
};

} // namespace morvane::framework
