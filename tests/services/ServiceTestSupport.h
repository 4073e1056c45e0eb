#pragma once

#include "services/ServiceEndpoint.h"

#include "LocalHttpServer.h"

#include <gtest/gtest.h>

namespace testsupport
{
/** Points the services at a local server for one test. */
class ScopedLocalBase
{
public:
    explicit ScopedLocalBase (const LocalHttpServer& server)
    {
        EXPECT_TRUE (ServiceEndpoint::setLocalBaseForTesting (server.origin() + "/"));
    }
    ~ScopedLocalBase() { ServiceEndpoint::setLocalBaseForTesting ({}); }

    ScopedLocalBase (const ScopedLocalBase&) = delete;
    ScopedLocalBase& operator= (const ScopedLocalBase&) = delete;
};

/** Points the services at a port on 127.0.0.1 where nothing listens (until a ScopedLocalBase ends). */
inline bool pointServicesAtClosedPort()
{
    return ServiceEndpoint::setLocalBaseForTesting ("http://127.0.0.1:" + juce::String (LocalHttpServer::unusedPort()) +
                                                    "/");
}

/** An answer with a JSON content type. */
inline ScriptedAnswer json (const std::string& body, int status = 200, HeaderList extraHeaders = {})
{
    ScriptedAnswer answer;
    answer.status = status;
    answer.reason = status == 200 ? "OK" : "Other";
    answer.headers = { { "Content-Type", "application/json" } };
    answer.headers.insert (answer.headers.end(), extraHeaders.begin(), extraHeaders.end());
    answer.body = body;
    return answer;
}
} // namespace testsupport
