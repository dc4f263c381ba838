/*
 * Tests the dispatch layer through Counter, a DispatchObject whose member table maps ids to its
 * methods and properties. DispatchDriver wraps a Ref<Dispatch> and throws DispatchException on
 * failure, while calling Dispatch::invoke directly returns an hresult and fills ExceptionInfo. The
 * tests cover name lookup, argument conversion, by-reference write-back, member descriptions,
 * reference counting and when a ServerModule may unload.
 */
#include "automation/dispatch_driver.h"
#include "automation/dispatch_object.h"
#include "automation/server_module.h"

#include <gtest/gtest.h>
#include <vector>

using namespace morvane::automation;

namespace {

// A small automation class that exercises each kind of member.
class Counter final : public DispatchObject
{
public:
    // Counts Counter objects constructed and not yet destroyed; TheLastReleaseDeletes reads it to
    // see when the final reference deletes the object.
    static inline int alive = 0;
    Counter() { ++alive; }
    ~Counter() override { --alive; }

    std::int32_t value() { return m_value; }
    void setValue(std::int32_t value) { m_value = value; }
    // Only index 0 holds a label: any other index reads as empty, and setLabel ignores it.
    std::string label(std::int32_t index) { return index == 0 ? label_ : std::string(); }
    void setLabel(std::int32_t index, std::string text)
    {
        if (index == 0)
            label_ = std::move(text);
    }
    std::int32_t add(std::int16_t step, double scale)
    {
        // The product is truncated to int32 and added to the stored value; with value 10, step 3
        // and scale 2.0 this gives 16.
        return m_value += std::int32_t(step * scale);
    }
    std::int32_t read(double& out, std::string& text)
    {
        out = m_value * 0.5;
        text = label_;
        return 1;
    }
    void fail() { throw AutomationException::internalError(); }
    // Asks for 2^62 doubles, a size no allocation can meet, so constructing the vector throws.
    void exhaust() { std::vector<double> huge(std::size_t(1) << 62); }

protected:
    const MemberTable& memberTable() const override
    {
        // Row order fixes the ids: the first row is 1, so Value is 1, Label 2, Add 3, Read 4, Fail
        // 5 and Exhaust 6, the numbers the tests use.
        static const MemberTable table{
            property<&Counter::value, &Counter::setValue>("Value"),
            indexedProperty<&Counter::label, &Counter::setLabel>("Label"),
            method<&Counter::add>("Add"),
            method<&Counter::read>("Read"),
            method<&Counter::fail>("Fail"),
            method<&Counter::exhaust>("Exhaust"),
        };
        return table;
    }
    const Guid& dispatchInterfaceId() const override
    {
        static const Guid id = Guid::fromText("{11111111-2222-3333-4444-555555555555}");
        return id;
    }

private:
    std::int32_t m_value = 0;
    std::string label_;
};

Ref<Dispatch> makeCounter()
{
    return Ref<Dispatch>::share(new Counter);
}

} // namespace

TEST(Dispatch, MembersAreReachedByRowAndByNameInAnyCase)
{
    DispatchDriver driver(makeCounter());
    DispId id = 0;
    EXPECT_EQ(driver.dispatch()->idOfName("vALUE", &id), hresult::Ok);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(driver.dispatch()->idOfName("Add", &id), hresult::Ok);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(driver.dispatch()->idOfName("Missing", &id), hresult::UnknownName);

    driver.put(1, std::int32_t{10});
    EXPECT_EQ(driver.get(1), Variant(std::int32_t{10}));
    // Value is 10, so Add(3, 2.0) adds 6 and returns 16; the next call turns "2" into step 2 and
    // true into scale -1.0, giving 16 - 2 = 14.
    EXPECT_EQ(driver.call(3, {std::int32_t{3}, 2.0}), Variant(std::int32_t{16}));
    // arguments are converted to the declared types
    EXPECT_EQ(driver.call(3, {"2", true}), Variant(std::int32_t{14}));

    // For an indexed property put the index comes first and the new value last.
    std::vector<Variant> put{std::int32_t{0}, "name"};
    driver.invoke(2, InvokePropertyPut, put);
    EXPECT_EQ(driver.call(2, {std::int32_t{0}}), Variant("name"));
}

TEST(Dispatch, ByReferenceArgumentsReceiveTheMembersWrites)
{
    DispatchDriver driver(makeCounter());
    driver.put(1, std::int32_t{5});
    std::vector<Variant> label{std::int32_t{0}, "x"};
    driver.invoke(2, InvokePropertyPut, label);
    double out = 0;
    std::string text;
    std::vector<Variant> arguments{Variant::reference(&out), Variant::reference(&text)};
    // With value 5, Read writes 2.5 and the label x through the references and returns 1.
    EXPECT_EQ(driver.invoke(4, InvokeMethod, arguments), Variant(std::int32_t{1}));
    EXPECT_EQ(out, 2.5);
    EXPECT_EQ(text, "x");

    // a by-value argument binds a temporary; a reference of another type is refused
    EXPECT_NO_THROW(driver.call(4, {0.0, ""}));
    std::int32_t wrong = 0;
    // The first reference points at an int32 where Read takes a double, so the call fails with
    // TypeMismatch instead of converting.
    std::vector<Variant> mismatched{Variant::reference(&wrong), Variant::reference(&text)};
    try {
        driver.invoke(4, InvokeMethod, mismatched);
        FAIL();
    } catch (const DispatchException& e) {
        EXPECT_EQ(e.code(), hresult::TypeMismatch);
    }
}

TEST(Dispatch, FailuresComeBackAsResultsNeverAsExceptions)
{
    Ref<Dispatch> counter = makeCounter();
    Variant result;
    ExceptionInfo info;
    std::vector<Variant> none;
    // Through invoke, the AutomationException thrown by Fail comes back as hresult::Exception,
    // with its code and description copied into info.
    EXPECT_EQ(counter->invoke(5, InvokeMethod, none, &result, &info), hresult::Exception);
    EXPECT_EQ(info.code, 61704);
    EXPECT_EQ(info.description, "Internal application error.");
    // The failed allocation in Exhaust is reported the same way, with the out-of-memory code and
    // text.
    EXPECT_EQ(counter->invoke(6, InvokeMethod, none, &result, &info), hresult::Exception);
    EXPECT_EQ(info.code, 61706);
    EXPECT_EQ(info.description, "Insufficient memory to perform operation.");

    EXPECT_EQ(counter->invoke(99, InvokeMethod, none, &result, &info), hresult::MemberNotFound);
    // Ids start at 1, so 0 names no member, just as 99 does.
    EXPECT_EQ(counter->invoke(0, InvokeMethod, none, &result, &info), hresult::MemberNotFound);
    EXPECT_EQ(counter->invoke(3, InvokeMethod, none, &result, &info), hresult::BadParameterCount);
    std::vector<Variant> bad{"x", 1.0};
    EXPECT_EQ(counter->invoke(3, InvokeMethod, bad, &result, &info), hresult::TypeMismatch);
    std::vector<Variant> value{std::int32_t{1}};
    // Add is a method, so a property put on id 3 finds no member.
    EXPECT_EQ(counter->invoke(3, InvokePropertyPut, value, &result, &info),
              hresult::MemberNotFound);
}

TEST(Dispatch, MemberInfoDescribesParameters)
{
    Ref<Dispatch> counter = makeCounter();
    MemberInfo info;
    ASSERT_EQ(counter->memberInfo(4, &info), hresult::Ok);
    EXPECT_EQ(info.name, "Read");
    ASSERT_EQ(info.parameters.size(), 2u);
    EXPECT_EQ(info.parameters[0].type, VarType::R8);
    EXPECT_TRUE(info.parameters[0].byReference);
    EXPECT_EQ(info.result, VarType::I4);
    ASSERT_EQ(counter->memberInfo(2, &info), hresult::Ok);
    EXPECT_EQ(info.kind, MemberKind::IndexedProperty);
    // Label's only parameter is its index, taken by value.
    ASSERT_EQ(info.parameters.size(), 1u);
    EXPECT_FALSE(info.parameters[0].byReference);
}

TEST(Dispatch, TheLastReleaseDeletes)
{
    // alive is static, so it is zeroed to make the count independent of earlier tests.
    Counter::alive = 0;
    {
        Ref<Dispatch> counter = makeCounter();
        Ref<Dispatch> copy = counter;
        Ref<Dispatch> viaQuery;
        EXPECT_EQ(counter->queryInterface(IID_Dispatch, viaQuery.put()), hresult::Ok);
        // copy and viaQuery still hold references, so resetting one leaves the object alive until
        // the scope ends.
        counter.reset();
        EXPECT_EQ(Counter::alive, 1);
    }
    EXPECT_EQ(Counter::alive, 0);
}

TEST(ServerModule, FactoriesCreateObjectsAndLocksKeepTheLibrary)
{
    ServerModule module;
    const Guid clsid = Guid::fromText("{AAAAAAAA-0000-0000-0000-000000000001}");
    ObjectFactory factory(module, "TEST.COUNTER", clsid, [] { return new Counter; });
    const std::vector<ObjectFactory*> factories{&factory};
    EXPECT_EQ(canUnloadNow(module, factories), hresult::Ok);

    Ref<ClassFactory> held;
    EXPECT_EQ(getClassObject(factories, clsid, IID_ClassFactory, held.put()), hresult::Ok);
    EXPECT_EQ(canUnloadNow(module, factories), hresult::False);
    // The lock keeps the module loaded after the factory reference is released.
    EXPECT_EQ(held->lockServer(true), hresult::Ok);
    held.reset();
    EXPECT_EQ(canUnloadNow(module, factories), hresult::False);
    factory.lockServer(false);
    EXPECT_EQ(canUnloadNow(module, factories), hresult::Ok);

    // Seeded with a non-null value to show that a failed lookup clears the output pointer.
    void* missing = reinterpret_cast<void*>(1);
    EXPECT_EQ(getClassObject(factories, IID_Dispatch, IID_ClassFactory, &missing),
              hresult::ClassNotAvailable);
    EXPECT_EQ(missing, nullptr);
}
