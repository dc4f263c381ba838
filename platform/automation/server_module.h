#pragma once

#include "automation/interfaces.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace morvane::automation {

// The bookkeeping of a server library: its count of live objects and factory
// locks, which decides whether the library may be unloaded.
class ServerModule
{
public:
    void objectCreated() { ++m_liveObjects; }
    void objectDestroyed() { --m_liveObjects; }
    std::int32_t liveObjects() const { return m_liveObjects; }

private:
    std::atomic<std::int32_t> m_liveObjects{0};
};

// The class factory of one creatable class. The library holds one reference
// to it for its whole life; every other reference is a client's.
class ObjectFactory final : public ClassFactory
{
public:
    using Creator = std::function<Dispatch*()>;

    ObjectFactory(ServerModule& module, std::string progId, const Guid& clsid, Creator creator);

    HResult queryInterface(const Guid& iid, void** object) override;
    std::uint32_t addRef() override;
    std::uint32_t release() override;
    HResult createInstance(const Guid& iid, void** object) override;
    HResult lockServer(bool lock) override;

    const std::string& progId() const { return m_progId; }
    const Guid& clsid() const { return m_clsid; }
    bool heldByClients() const { return m_references > 1; }

private:
    ServerModule& m_module;
    std::string m_progId;
    Guid m_clsid;
    Creator m_creator;
    std::atomic<std::uint32_t> m_references{1};
};

// The answers of a server library's exported entry points over its factories.
HResult getClassObject(const std::vector<ObjectFactory*>& factories, const Guid& clsid,
                       const Guid& iid, void** object);
HResult canUnloadNow(const ServerModule& module, const std::vector<ObjectFactory*>& factories);

} // namespace morvane::automation
