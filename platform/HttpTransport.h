#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <utility>
#include <vector>

/**
    One HTTP request over libcurl, blocking the calling thread (never the message or audio thread).

    Only https is spoken, for the first address and for every redirect, with peer and host
    verification on. The one exception is a test server on 127.0.0.1 over plain http, which a
    request must ask for (allowLoopbackHttp); redirects stay https-only even then. A request that
    carries credentials (an Authorization or Cookie header) follows a redirect only to its own https
    origin (scheme, host and port); any other target ends it unconnected, with nothing sent there.

    A request ends early when its cancel check answers true (polled from curl's progress callback,
    so within about a second even while the server is silent) or when nothing moved for timeoutMs.
*/
class HttpTransport
{
public:
    /** Header lines in the order they were sent or received; repeated names are kept. */
    using Headers = std::vector<std::pair<juce::String, juce::String>>;
    /** True once the request should stop. */
    using CancelCheck = std::function<bool()>;

    struct Request
    {
        juce::String method { "GET" };
        juce::String url;
        Headers headers;
        juce::MemoryBlock body;
        /** Connect time-out, and the longest stretch without any byte moving. */
        int timeoutMs = 30000;
        /** Redirects followed; 0 returns the redirect answer itself. */
        int maxRedirects = 0;
        CancelCheck shouldCancel;
        /** Lets an http://127.0.0.1 address through (local test servers only). */
        bool allowLoopbackHttp = false;
    };

    /** The head of the final answer (after any redirects that were followed). */
    struct ResponseHead
    {
        int status = 0;
        juce::String statusLine;
        Headers headers;
        juce::String effectiveUrl;

        /** The first header of that name (case-insensitive), or an empty text. */
        juce::String getHeader (const juce::String& name) const;
        /** Content-Length when the answer gave a valid one, else -1. */
        juce::int64 getContentLength() const;
    };

    struct Response : ResponseHead
    {
        /** An answer arrived (a status line of the final response). */
        bool connected = false;
        /** The body arrived in full: the transfer ended without an error, and without more body bytes than the
            answer's Content-Length announced. */
        bool complete = false;
        bool cancelled = false;
        bool timedOut = false;
        /** Why the transfer failed, in curl's words; empty on success. */
        juce::String error;
    };

    /** Receives the answer as it streams in. Returning false from either call aborts the transfer. */
    struct Receiver
    {
        virtual ~Receiver() = default;
        /** Once, before the first body byte (or at the end for an empty body). */
        virtual bool headReceived (const ResponseHead&) { return true; }
        virtual bool bodyReceived (const char* data, size_t size) = 0;
    };

    /** Runs the request, streaming the answer's body to the receiver. */
    static Response perform (const Request& request, Receiver& receiver);

    /** Runs the request and collects the body, keeping at most maxBodyBytes (a longer body fails). */
    static Response fetch (const Request& request, juce::MemoryBlock& body, size_t maxBodyBytes = 16u << 20);

    /** True for an address this transport will contact: https, or loopback http when allowed. */
    static bool isAllowedAddress (const juce::String& url, bool allowLoopbackHttp);

    /** Trusts the certificates in this PEM file instead of the system's (tests); an empty file restores. */
    static void setTrustedCertificatesForTesting (const juce::File& pemFile);
};
