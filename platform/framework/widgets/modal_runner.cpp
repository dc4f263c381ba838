#include "framework/widgets/modal_runner.h"

#include <QDialog>
#include <utility>

namespace morvane::framework {

namespace {

ModalRunner& installedRunner()
{
    static ModalRunner runner;
    return runner;
}

} // namespace

int runModal(QDialog& dialog)
{
    // A copy, so that a runner may install another one while it runs.
    const ModalRunner runner = installedRunner();
    return runner ? runner(dialog) : dialog.exec();
}

ScopedModalRunner::ScopedModalRunner(ModalRunner runner)
    : m_previous(std::exchange(installedRunner(), std::move(runner)))
{
}

ScopedModalRunner::~ScopedModalRunner()
{
    installedRunner() = std::move(m_previous);
}

} // namespace morvane::framework
