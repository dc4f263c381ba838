// Two ends of one link in one test, over a real socket in a private
// directory of the test's own. Both ends live on the test's thread: what
// one end flushes waits in the socket until the other reads it.
#pragma once

#include "framework/tests/temporary_directory.h"
#include "mathlink/environment.h"
#include "mathlink/link.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace morvane::mathlink::test_support {

// A wait that would never end is a fault of the test: after this many calls
// of the yield function (about two seconds) the wait is given up.
inline Link::YieldFunction boundedWait()
{
    return [calls = 0]() mutable { return ++calls > 200; };
}

class LinkPairTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::optional<Environment> environment = Environment::initialize(m_directory.file("links"));
        ASSERT_TRUE(environment);
        m_environment.emplace(*environment);
    }

    std::unique_ptr<Link> openLink(std::vector<std::string> words)
    {
        LinkError error = LinkError::Ok;
        std::unique_ptr<Link> link = Link::open(*m_environment, words, error);
        EXPECT_TRUE(link) << errorText(error);
        if (link)
            link->setYieldFunction(boundedWait());
        return link;
    }

    // host listens, program connects, both completed.
    void connectPair()
    {
        host = openLink({"-linkname", "pair", "-linkmode", "listen"});
        program = openLink({"-linkname", "pair", "-linkmode", "connect"});
        ASSERT_TRUE(host && program);
        ASSERT_TRUE(host->connect());
        ASSERT_TRUE(program->connect());
    }

    std::string socketPath(const std::string& name) const
    {
        return m_directory.file("links") + "/" + name;
    }

    framework::test_support::TemporaryDirectory m_directory;
    std::optional<Environment> m_environment;
    std::unique_ptr<Link> host;
    std::unique_ptr<Link> program;
};

} // namespace morvane::mathlink::test_support
