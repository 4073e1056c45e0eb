#pragma once

#include "platform/HttpTransport.h"

/**
    Where the online services send their requests: the product's https base address, or, in tests
    only, a local server on 127.0.0.1 (the one way to plain http).

    The environment switch ORVALENT_ONLINE_CHECKS_OFF (set by the test runs and the end-to-end and
    host checks) turns every online check off unless a test has set a local base. Any thread.
*/
namespace ServiceEndpoint
{
inline constexpr const char* onlineChecksOffVariable = "ORVALENT_ONLINE_CHECKS_OFF";

/** The base address, ending with "/". */
juce::String getBaseUrl();

/** False while the switch is set and no local base is in use. */
bool areOnlineChecksEnabled();

/** A request for the path below the base (no leading "/"), with plain http allowed only for a local base. */
HttpTransport::Request makeRequest (const juce::String& path);

/** Points the services at "http://127.0.0.1:<port>/" or "https://127.0.0.1:<port>/"; any other text is refused
    (false) and changes nothing. An empty text restores the product's base. Tests only. */
bool setLocalBaseForTesting (const juce::String& base);
} // namespace ServiceEndpoint
