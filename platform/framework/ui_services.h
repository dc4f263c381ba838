// The seam to the user-facing platform services: the services in force, a way
// to install others (a graphical layer, or RecordingUiServices in tests), and
// the wait cursor guard.
#pragma once

#include "framework/console_ui_services.h"
#include "framework/recording_ui_services.h"
#include "framework/ui_services_interface.h"

namespace morvane::framework {

// The installed services, or ConsoleUiServices when none are.
UiServices& uiServices();

// Installs services that outlive their installation; nullptr brings back
// the console services.
void setUiServices(UiServices* services);

// Installs services for its own lifetime and then restores what was
// installed before.
class ScopedUiServices
{
public:
    explicit ScopedUiServices(UiServices& services);
    ~ScopedUiServices();

    ScopedUiServices(const ScopedUiServices&) = delete;
    ScopedUiServices& operator=(const ScopedUiServices&) = delete;

private:
    UiServices* m_previous;
};

// Shows the wait cursor for its lifetime, on the services that were in
// force when it was made.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();

    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    UiServices& m_services;
};

} // namespace morvane::framework
