/*
 * Implements the class factory that a server library hands out for each creatable class. A factory
 * builds an object through its Creator and returns the interface the caller asks for. lockServer
 * adds to or takes from the ServerModule count. getClassObject finds a factory by class
 * identifier, and canUnloadNow answers Ok only when that count is zero and no client holds any
 * factory.
 */
#include "automation/server_module.h"

#include <new>

namespace morvane::automation {

ObjectFactory::ObjectFactory(ServerModule& module, std::string progId, const Guid& clsid,
                             Creator creator)
    : m_module(module), m_progId(std::move(progId)), m_clsid(clsid), m_creator(std::move(creator))
{
}

HResult ObjectFactory::queryInterface(const Guid& iid, void** object)
{
    if (!object)
        return hresult::Pointer;
    // Only the base interface and the class-factory interface are offered. Any other identifier
    // clears *object and returns NoInterface.
    if (iid == IID_Unknown || iid == IID_ClassFactory) {
        *object = static_cast<ClassFactory*>(this);
        // The caller owns the reference added here.
        addRef();
        return hresult::Ok;
    }
    *object = nullptr;
    return hresult::NoInterface;
}

std::uint32_t ObjectFactory::addRef()
{
    return ++m_references;
}

// The factory is never destroyed, because the count only changes. heldByClients reads the count,
// so a count back at 1 means no client holds the factory.
std::uint32_t ObjectFactory::release()
{
    // The library's own reference keeps the static factory alive.
    return --m_references;
}

HResult ObjectFactory::createInstance(const Guid& iid, void** object)
{
    if (!object)
        return hresult::Pointer;
    *object = nullptr;
    Dispatch* created = nullptr;
    // No exception crosses the interface: bad_alloc maps to OutOfMemory and any other exception to
    // Fail.
    try {
        created = m_creator();
    } catch (const std::bad_alloc&) {
        return hresult::OutOfMemory;
    } catch (...) {
        return hresult::Fail;
    }
    // The temporary reference keeps the new object alive while queryInterface runs, and the
    // release after it balances the addRef.
    created->addRef();
    const HResult result = created->queryInterface(iid, object);
    created->release();
    return result;
}

HResult ObjectFactory::lockServer(bool lock)
{
    // A lock counts like a live object, so canUnloadNow answers False while any lock is held.
    if (lock)
        m_module.objectCreated();
    else
        m_module.objectDestroyed();
    return hresult::Ok;
}

HResult getClassObject(const std::vector<ObjectFactory*>& factories, const Guid& clsid,
                       const Guid& iid, void** object)
{
    if (!object)
        return hresult::Pointer;
    *object = nullptr;
    // The first factory whose class matches answers. An unknown class leaves *object null and
    // returns ClassNotAvailable.
    for (ObjectFactory* factory : factories)
        if (factory->clsid() == clsid)
            return factory->queryInterface(iid, object);
    return hresult::ClassNotAvailable;
}

HResult canUnloadNow(const ServerModule& module, const std::vector<ObjectFactory*>& factories)
{
    // False is not an error here; it means the library must stay loaded.
    if (module.liveObjects() != 0)
        return hresult::False;
    for (const ObjectFactory* factory : factories)
        if (factory->heldByClients())
            return hresult::False;
    return hresult::Ok;
}

} // namespace morvane::automation
