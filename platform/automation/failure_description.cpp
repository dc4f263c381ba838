/*
 * Turns a captured exception into the message shown for a failed command by rethrowing it and
 * matching its type. The order of the handlers decides which text a type gets, and anything
 * unmatched gets the internal application error text.
 */
#include "automation/failure_description.h"

#include "automation/automation_exception.h"
#include "automation/dispatch_driver.h"
#include "framework/archive_exception.h"
#include "framework/file_exception.h"

#include <new>

namespace morvane::automation {

std::string failureDescription(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const framework::FileException& e) {
        return e.message();
    } catch (const framework::ArchiveException& e) {
        return e.message();
    } catch (const DispatchException& e) {
        return e.description();
    } catch (const AutomationException& e) {
        return e.description();
    } catch (const std::bad_alloc&) {
        return InsufficientMemoryText;
    } catch (...) {
        return InternalApplicationErrorText;
    }
}

} // namespace morvane::automation
