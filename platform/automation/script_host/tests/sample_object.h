// An automation class for the script host's tests, with a member of each
// kind, and the creation function that hands it to scripts as "Test.Sample".
#pragma once

#include "automation/dispatch_object.h"
#include "automation/script_host/interpreter.h"
#include "framework/ascii_case.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace morvane::script::test_support {

using framework::equalsIgnoringCase;

using namespace automation;

// Names of the Sample objects released so far, in order.
using ReleaseLog = std::vector<std::string>;

// Each member in the table maps a script name onto one of these methods. The destructor writes the
// object's name into the shared log, which is how the tests observe when and in what order objects
// are released.
class Sample final : public DispatchObject
{
public:
    explicit Sample(std::shared_ptr<ReleaseLog> log) : log_(std::move(log)) {}
    // A Sample whose name was never set records an empty string.
    ~Sample() override { log_->push_back(name_); }

    std::string name() { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    std::int32_t count() { return count_; }
    void setCount(std::int32_t count) { count_ = count; }
    // An index outside 0 to 2 throws before items_ is touched; the tests show this as the error
    // line for s.Item(3) and s.Item(-1).
    std::string item(std::int32_t index) { return items_[checkedIndex(index)]; }
    void setItem(std::int32_t index, std::string text)
    {
        items_[checkedIndex(index)] = std::move(text);
    }

    double divide(double a, double b) { return a / b; }
    // A times of zero or less gives an empty string, as "s.Repeat(\"-\", 0)" shows in the tests.
    std::string repeat(std::string text, std::int16_t times)
    {
        std::string result;
        for (int i = 0; i < times; ++i)
            result += text;
        return result;
    }
    // The tests show the changed value written back into a script variable passed whole.
    void increment(std::int32_t& value) { ++value; }
    bool fill(std::int32_t& number, double& ratio, std::string& text, bool& flag)
    {
        number = 7;
        ratio = 0.25;
        text = "filled";
        // The flag is inverted rather than set, so a test can see that a by-reference variable
        // came in with its previous value.
        flag = !flag;
        return true;
    }
    // Joined with commas, as in "first,second", so a script can echo the release order so far.
    std::string released() { return join(*log_); }
    void fail() { throw AutomationException::internalError(); }
    void disconnect() { throw DispatchError(hresult::Disconnected); }

protected:
    const MemberTable& memberTable() const override
    {
        // Built once and shared by all Sample objects; the tests show these names matched in any
        // case.
        static const MemberTable table{
            property<&Sample::name, &Sample::setName>("Name"),
            property<&Sample::count, &Sample::setCount>("Count"),
            indexedProperty<&Sample::item, &Sample::setItem>("Item"),
            method<&Sample::divide>("Divide"),
            method<&Sample::repeat>("Repeat"),
            method<&Sample::increment>("Increment"),
            method<&Sample::fill>("Fill"),
            method<&Sample::released>("Released"),
            method<&Sample::fail>("Fail"),
            method<&Sample::disconnect>("Disconnect"),
        };
        return table;
    }
    const Guid& dispatchInterfaceId() const override
    {
        static const Guid id = Guid::fromText("{5C1A0001-0000-4000-8000-000000000001}");
        return id;
    }

private:
    static constexpr std::int32_t itemCount = 3;

    static std::size_t checkedIndex(std::int32_t index)
    {
        if (index < 0 || index >= itemCount)
            throw AutomationException::internalError();
        return static_cast<std::size_t>(index);
    }
    static std::string join(const ReleaseLog& names)
    {
        std::string text;
        for (const std::string& name : names)
            text += (text.empty() ? "" : ",") + name;
        return text;
    }

    std::shared_ptr<ReleaseLog> log_;
    std::string name_;
    std::int32_t count_ = 0;
    std::array<std::string, itemCount> items_;
};

// Creates Sample objects for "Test.Sample" (in any case) and fails for any
// other identifier, as an unregistered one would.
inline ObjectFactory sampleFactory(std::shared_ptr<ReleaseLog> log)
{
    // The cause string is left unchanged, so a refused identifier gets no ". cause" suffix in its
    // 429 text.
    return [log](std::string_view progId, Ref<Dispatch>& object, std::string&) {
        if (!equalsIgnoringCase(progId, "Test.Sample"))
            return hresult::InvalidClassString;
        // Each successful call creates a new Sample that shares the same log.
        object = Ref<Dispatch>::share(new Sample(log));
        return hresult::Ok;
    };
}

} // namespace morvane::script::test_support
