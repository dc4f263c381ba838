/*
 * Keeps one ServerModule per process, built on its first use.
 */
#include "server_module_instance.h"

namespace morvane::palvero {

automation::ServerModule& palveroModule()
{
    static automation::ServerModule module;
    return module;
}

} // namespace morvane::palvero
