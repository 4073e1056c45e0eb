#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport
{
using HeaderList = std::vector<std::pair<std::string, std::string>>;

/** A certificate and its key as PEM text. */
struct PemPair
{
    std::string certificate;
    std::string privateKey;
};

/**
    A certificate authority made at run time (EC P-256), for servers that the code under test must
    trust only through the test-only trust setter.
*/
class TestCertificateAuthority
{
public:
    explicit TestCertificateAuthority (const std::string& commonName);
    ~TestCertificateAuthority();

    /** A server certificate signed by this authority, valid for the given DNS names and IP addresses. */
    PemPair issueServerCertificate (const std::vector<std::string>& dnsNames,
                                    const std::vector<std::string>& ipAddresses) const;

    const std::string& certificatePem() const noexcept { return caCertificatePem; }

    /** Writes the authority's certificate to a PEM file that a client can be told to trust. */
    juce::File writeCertificateFile (const juce::File& folder) const;

private:
    struct Keys;
    std::unique_ptr<Keys> keys;
    std::string caCertificatePem;
};

/** One request as the server read it. */
struct RecordedRequest
{
    std::string method;
    std::string target;
    HeaderList headers;
    std::string body;

    /** The first header of that name, compared without case; empty when missing. */
    std::string header (const std::string& name) const;
};

/** What the server plays for one path. */
struct ScriptedAnswer
{
    int status = 200;
    std::string reason { "OK" };
    HeaderList headers;
    std::string body;
    /** Waited before anything is sent (ends early when the server stops). */
    int delayMs = 0;
    /** Adds "Content-Length" after the scripted headers. */
    bool sendContentLength = true;
    /** When 0 or more: the connection closes after this many body bytes (the head promises them all). */
    int closeAfterBodyBytes = -1;
    /** When 0 or more: the Content-Length sent in place of the body's size. */
    long long announcedLength = -1;
    /** When above 0: the body goes out in pieces of this size with pausePerPieceMs between them (the pause
        ends early when the server stops). */
    int pieceBytes = 0;
    int pausePerPieceMs = 0;

    /** A 302 answer pointing at the location. */
    static ScriptedAnswer redirect (const std::string& location)
    {
        ScriptedAnswer answer;
        answer.status = 302;
        answer.reason = "Found";
        answer.headers = { { "Location", location } };
        return answer;
    }
};

/**
    A small HTTP/1.1 server on 127.0.0.1 with real sockets, plain or over TLS: it records every
    request (method, target, ordered headers, body) and plays the answer scripted for the path
    (404 when none). One connection per request; each connection runs on its own thread.
*/
class LocalHttpServer
{
public:
    /** Plain http. */
    LocalHttpServer();
    /** TLS with this certificate and key. */
    explicit LocalHttpServer (const PemPair& certificate);
    ~LocalHttpServer();

    int port() const noexcept { return listeningPort; }
    /** "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>", without a trailing "/". */
    juce::String origin() const;
    juce::String url (const juce::String& path) const { return origin() + path; }

    void setAnswer (const std::string& path, ScriptedAnswer answer);
    /** Answers computed per request (for answers that depend on the server's own port). */
    void setAnswerFunction (const std::string& path, std::function<ScriptedAnswer (const RecordedRequest&)> make);

    std::vector<RecordedRequest> requests() const;
    size_t requestCount() const;
    /** Waits up to the limit until this many requests have arrived. */
    bool waitForRequests (size_t count, int limitMs = 5000) const;

    /** A port on 127.0.0.1 where nothing listens (it was free a moment ago). */
    static int unusedPort();

private:
    void start();
    void acceptLoop();
    void serve (int socket);
    ScriptedAnswer answerFor (const RecordedRequest& request);
    bool sleepUnlessStopping (int milliseconds);

    struct Tls;
    std::unique_ptr<Tls> tls;
    int listeningSocket = -1;
    int listeningPort = 0;
    std::atomic<bool> stopping { false };
    std::thread acceptor;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<std::thread> connections;
    std::vector<RecordedRequest> recorded;
    std::map<std::string, std::function<ScriptedAnswer (const RecordedRequest&)>> answers;
};
} // namespace testsupport

namespace testsupport
{
/**
    An https server on 127.0.0.1 whose certificate (for 127.0.0.1 and localhost) comes from a test
    authority that the transport trusts, through its test-only setter, for the life of this object.
*/
class TrustedTlsServer
{
public:
    TrustedTlsServer();
    ~TrustedTlsServer();

    LocalHttpServer& server() noexcept { return *https; }
    const TestCertificateAuthority& authority() const noexcept { return ca; }

private:
    TestCertificateAuthority ca { "Orvalent Test Authority" };
    juce::TemporaryFile caFile { ".pem" };
    std::unique_ptr<LocalHttpServer> https;
};
} // namespace testsupport
