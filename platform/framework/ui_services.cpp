/*
 * Holds one atomic pointer to the installed services. uiServices falls back to a static
 * ConsoleUiServices while the pointer is null. ScopedUiServices swaps its services in and stores
 * the previous pointer back, so scopes must end in reverse order.
 */
#include "framework/ui_services.h"

#include <atomic>

namespace morvane::framework {

namespace {

std::atomic<UiServices*> installedServices{nullptr};

UiServices& consoleServices()
{
    static ConsoleUiServices services;
    return services;
}

} // namespace

UiServices& uiServices()
{
    UiServices* installed = installedServices.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : consoleServices();
}

void setUiServices(UiServices* services)
{
    installedServices.store(services, std::memory_order_release);
}

ScopedUiServices::ScopedUiServices(UiServices& services)
    : m_previous(installedServices.exchange(&services, std::memory_order_acq_rel))
{
}

ScopedUiServices::~ScopedUiServices()
{
    setUiServices(m_previous);
}

// The reference is taken once here, so an install made later cannot send begin and end to
// different services.
WaitCursor::WaitCursor() : m_services(uiServices())
{
    m_services.beginWaitCursor();
}

WaitCursor::~WaitCursor()
{
    m_services.endWaitCursor();
}

} // namespace morvane::framework
