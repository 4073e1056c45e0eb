/*
 * Plays scripted HTTP/1.1 answers over real loopback sockets, plain or with TLS, and makes the
 * certificates that TLS needs at run time with OpenSSL. One thread polls the listening socket and
 * hands each accepted client to a thread of its own, which reads the request, records it, looks up
 * the answer for its path and sends it with the scripted delays or breaks. The recorded requests,
 * the answers and the list of threads share one mutex, and one condition variable announces both
 * new requests and the stop. Destruction ends the accepting thread before it joins the connection
 * threads.
 */
#include "LocalHttpServer.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <stdexcept>

namespace testsupport
{
namespace
{
std::string lowerCase (std::string text)
{
    for (auto& c : text)
        c = (char) std::tolower ((unsigned char) c);
    return text;
}

// The memory BIO owns the text and does not terminate it, so it is copied by length before the BIO
// is freed.
std::string toPem (X509* certificate)
{
    BIO* bio = BIO_new (BIO_s_mem());
    PEM_write_bio_X509 (bio, certificate);
    char* data = nullptr;
    const auto length = BIO_get_mem_data (bio, &data);
    std::string text (data, (size_t) length);
    BIO_free (bio);
    return text;
}

std::string toPem (EVP_PKEY* key)
{
    BIO* bio = BIO_new (BIO_s_mem());
    // Without a cipher or passphrase the key is written unencrypted, so the server's constructor
    // can read it back without a password.
    PEM_write_bio_PrivateKey (bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const auto length = BIO_get_mem_data (bio, &data);
    std::string text (data, (size_t) length);
    BIO_free (bio);
    return text;
}

// The context names both certificates because some values are computed from them: "hash" digests
// the subject's public key, and "keyid:always" copies the issuer's subject key identifier. An
// issuer therefore needs its own identifier before it issues anything.
void addExtension (X509* certificate, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb (&context);
    X509V3_set_ctx (&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid (nullptr, &context, nid, value.c_str());
    if (extension == nullptr)
        throw std::runtime_error ("certificate extension");
    X509_add_ext (certificate, extension, -1);
    X509_EXTENSION_free (extension);
}

// Returns an unsigned certificate that the caller owns. With a null issuer it names itself as
// issuer, which makes it a root. Extensions and signature are left to the caller, in that order.
X509* makeCertificate (EVP_PKEY* subjectKey, const std::string& commonName, X509* issuer)
{
    // Serial numbers count up across all authorities in the program (1000, 1001, ...), so two
    // certificates with the same issuer name never share one.
    static std::atomic<long> serial { 1000 };
    X509* certificate = X509_new();
    // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
    X509_set_version (certificate, 2);
    ASN1_INTEGER_set (X509_get_serialNumber (certificate), serial++);
    // Validity begins an hour in the past, so a small clock difference does not make a new
    // certificate "not yet valid".
    X509_gmtime_adj (X509_getm_notBefore (certificate), -3600);
    X509_gmtime_adj (X509_getm_notAfter (certificate), 24 * 3600);
    X509_set_pubkey (certificate, subjectKey);
    X509_NAME* name = X509_get_subject_name (certificate);
    X509_NAME_add_entry_by_txt (name, "CN", MBSTRING_ASC, (const unsigned char*) commonName.c_str(), -1, -1, 0);
    X509_set_issuer_name (certificate, issuer != nullptr ? X509_get_subject_name (issuer) : name);
    return certificate;
}
} // namespace

// Defined here so that the header needs no OpenSSL types.
struct TestCertificateAuthority::Keys
{
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
};

TestCertificateAuthority::TestCertificateAuthority (const std::string& commonName) : keys (std::make_unique<Keys>())
{
    keys->key = EVP_EC_gen ("P-256");
    keys->certificate = makeCertificate (keys->key, commonName, nullptr);
    addExtension (keys->certificate, keys->certificate, NID_basic_constraints, "critical,CA:TRUE");
    addExtension (keys->certificate, keys->certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension (keys->certificate, keys->certificate, NID_subject_key_identifier, "hash");
    // Signing comes last because the signature covers the extensions; one added afterwards would
    // invalidate it.
    X509_sign (keys->certificate, keys->key, EVP_sha256());
    caCertificatePem = toPem (keys->certificate);
}

TestCertificateAuthority::~TestCertificateAuthority()
{
    X509_free (keys->certificate);
    EVP_PKEY_free (keys->key);
}

PemPair TestCertificateAuthority::issueServerCertificate (const std::vector<std::string>& dnsNames,
                                                          const std::vector<std::string>& ipAddresses) const
{
    EVP_PKEY* key = EVP_EC_gen ("P-256");
    const auto commonName =
        dnsNames.empty() ? (ipAddresses.empty() ? std::string ("server") : ipAddresses.front()) : dnsNames.front();
    X509* certificate = makeCertificate (key, commonName, keys->certificate);

    std::string alternativeNames;
    const auto addName = [&alternativeNames] (const char* kind, const std::string& value)
    {
        if (! alternativeNames.empty())
            alternativeNames.append (",");
        alternativeNames.append (kind).append (value);
    };
    for (const auto& dns : dnsNames)
        addName ("DNS:", dns);
    for (const auto& ip : ipAddresses)
        addName ("IP:", ip);
    addExtension (certificate, keys->certificate, NID_basic_constraints, "critical,CA:FALSE");
    addExtension (certificate, keys->certificate, NID_ext_key_usage, "serverAuth");
    addExtension (certificate, keys->certificate, NID_authority_key_identifier, "keyid:always");
    if (! alternativeNames.empty())
        addExtension (certificate, keys->certificate, NID_subject_alt_name, alternativeNames);
    X509_sign (certificate, keys->key, EVP_sha256());

    PemPair pair { toPem (certificate), toPem (key) };
    // The certificate holds its own reference to the public key, so both objects are freed here;
    // the PEM texts are independent copies.
    X509_free (certificate);
    EVP_PKEY_free (key);
    return pair;
}

juce::File TestCertificateAuthority::writeCertificateFile (const juce::File& folder) const
{
    auto file = folder.getNonexistentChildFile ("test-ca", ".pem");
    file.replaceWithText (caCertificatePem);
    return file;
}

std::string RecordedRequest::header (const std::string& name) const
{
    const auto wanted = lowerCase (name);
    for (const auto& entry : headers)
        if (lowerCase (entry.first) == wanted)
            return entry.second;
    return {};
}

struct LocalHttpServer::Tls
{
    SSL_CTX* context = nullptr;
    ~Tls()
    {
        if (context != nullptr)
            SSL_CTX_free (context);
    }
};

/** One accepted connection, plain or TLS. */
class Connection
{
public:
    // The TLS handshake runs here, on the connection's own thread, so a slow client does not hold
    // up the accepting thread. The caller must check usable() before reading or writing.
    Connection (int s, SSL_CTX* context) : socket (s)
    {
        if (context != nullptr)
        {
            ssl = SSL_new (context);
            SSL_set_fd (ssl, socket);
            handshakeOk = SSL_accept (ssl) == 1;
        }
    }

    ~Connection()
    {
        if (ssl != nullptr)
        {
            // The shutdown tells the client that the stream ended properly. An abrupt close leaves
            // that out, so a TLS client can tell the data was cut off. After a failed handshake
            // there is no session to shut down.
            if (handshakeOk && ! abrupt)
                SSL_shutdown (ssl);
            SSL_free (ssl);
        }
        ::close (socket);
    }

    bool usable() const { return ssl == nullptr || handshakeOk; }

    // Zero or less means the peer closed, the read failed or the socket's receive timeout ran out;
    // callers treat these alike.
    long receive (char* buffer, size_t size)
    {
        if (ssl != nullptr)
            return SSL_read (ssl, buffer, (int) size);
        return ::recv (socket, buffer, size, 0);
    }

    // One send may take just part of the data, so it repeats from the first unsent byte. False
    // means the client can no longer be written to.
    bool sendAll (const std::string& data)
    {
        size_t sent = 0;
        while (sent < data.size())
        {
            const long n = ssl != nullptr ? SSL_write (ssl, data.data() + sent, (int) (data.size() - sent))
                                          : ::send (socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += (size_t) n;
        }
        return true;
    }

    bool abrupt = false;

private:
    int socket;
    SSL* ssl = nullptr;
    bool handshakeOk = false;
};

LocalHttpServer::LocalHttpServer() { start(); }

LocalHttpServer::LocalHttpServer (const PemPair& certificate) : tls (std::make_unique<Tls>())
{
    tls->context = SSL_CTX_new (TLS_server_method());
    BIO* certificateBio = BIO_new_mem_buf (certificate.certificate.data(), (int) certificate.certificate.size());
    X509* x509 = PEM_read_bio_X509 (certificateBio, nullptr, nullptr, nullptr);
    BIO* keyBio = BIO_new_mem_buf (certificate.privateKey.data(), (int) certificate.privateKey.size());
    EVP_PKEY* key = PEM_read_bio_PrivateKey (keyBio, nullptr, nullptr, nullptr);
    // Loading the key after the certificate also checks that the two belong together. The context
    // keeps its own references, so the local objects can be freed below.
    if (x509 == nullptr || key == nullptr || SSL_CTX_use_certificate (tls->context, x509) != 1 ||
        SSL_CTX_use_PrivateKey (tls->context, key) != 1)
        throw std::runtime_error ("server certificate");
    X509_free (x509);
    EVP_PKEY_free (key);
    BIO_free (certificateBio);
    BIO_free (keyBio);
    // Starts last, since connection threads use the finished TLS context.
    start();
}

// The accepting thread is joined first, so no connection can be added after the list is taken. The
// connection threads are joined without the mutex, because they need it to finish. One that is
// blocked in a read can delay this until its receive timeout.
LocalHttpServer::~LocalHttpServer()
{
    stopping = true;
    changed.notify_all();
    if (acceptor.joinable())
        acceptor.join();
    std::vector<std::thread> running;
    {
        const std::lock_guard<std::mutex> guard (mutex);
        running.swap (connections);
    }
    for (auto& thread : running)
        thread.join();
    ::close (listeningSocket);
}

void LocalHttpServer::start()
{
    std::signal (SIGPIPE, SIG_IGN); // a client that hung up must not end the test program
    listeningSocket = ::socket (AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt (listeningSocket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below; test programs
    // running side by side do not collide.
    address.sin_port = 0;
    if (::bind (listeningSocket, (sockaddr*) &address, sizeof (address)) != 0 || ::listen (listeningSocket, 16) != 0)
        throw std::runtime_error ("listen");
    socklen_t length = sizeof (address);
    getsockname (listeningSocket, (sockaddr*) &address, &length);
    listeningPort = ntohs (address.sin_port);
    acceptor = std::thread ([this] { acceptLoop(); });
}

// Binds without listening to learn a free port, then releases it. Another program could take it
// afterwards, so use it promptly.
int LocalHttpServer::unusedPort()
{
    const int s = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    ::bind (s, (sockaddr*) &address, sizeof (address));
    socklen_t length = sizeof (address);
    getsockname (s, (sockaddr*) &address, &length);
    ::close (s);
    return ntohs (address.sin_port);
}

juce::String LocalHttpServer::origin() const
{
    return juce::String (tls != nullptr ? "https" : "http") + "://127.0.0.1:" + juce::String (listeningPort);
}

void LocalHttpServer::setAnswer (const std::string& path, ScriptedAnswer answer)
{
    setAnswerFunction (path, [answer] (const RecordedRequest&) { return answer; });
}

// Replaces an earlier answer for the path. Give the path without a query: the lookup cuts the
// target at "?", so a key containing one is never found.
void LocalHttpServer::setAnswerFunction (const std::string& path,
                                         std::function<ScriptedAnswer (const RecordedRequest&)> make)
{
    const std::lock_guard<std::mutex> guard (mutex);
    answers[path] = std::move (make);
}

std::vector<RecordedRequest> LocalHttpServer::requests() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return recorded;
}

size_t LocalHttpServer::requestCount() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return recorded.size();
}

// Requests that arrived before the call count too. Returns false when the limit passes first.
bool LocalHttpServer::waitForRequests (size_t count, int limitMs) const
{
    std::unique_lock<std::mutex> guard (mutex);
    return changed.wait_for (guard, std::chrono::milliseconds (limitMs), [&] { return recorded.size() >= count; });
}

void LocalHttpServer::acceptLoop()
{
    while (! stopping)
    {
        pollfd entry { listeningSocket, POLLIN, 0 };
        // Waits at most 20 ms at a time, so the loop notices the stop flag even when no client
        // connects.
        if (::poll (&entry, 1, 20) <= 0)
            continue;
        const int client = ::accept (listeningSocket, nullptr, nullptr);
        if (client < 0)
            continue;
        // Five seconds without data ends a blocked read, so a silent client cannot keep its
        // thread, and the destructor's join, waiting forever.
        timeval timeout { 5, 0 };
        setsockopt (client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof (timeout));
        const std::lock_guard<std::mutex> guard (mutex);
        connections.emplace_back ([this, client] { serve (client); });
    }
}

// Returns true after the full pause and false as soon as the server stops. New requests signal the
// same condition variable; the predicate makes the wait go on after those.
bool LocalHttpServer::sleepUnlessStopping (int milliseconds)
{
    std::unique_lock<std::mutex> guard (mutex);
    return ! changed.wait_for (guard, std::chrono::milliseconds (milliseconds), [this] { return stopping.load(); });
}

ScriptedAnswer LocalHttpServer::answerFor (const RecordedRequest& request)
{
    // The function is copied under the lock and called without it, so it may itself call methods
    // that lock, such as requestCount().
    std::function<ScriptedAnswer (const RecordedRequest&)> make;
    {
        const std::lock_guard<std::mutex> guard (mutex);
        const auto path = request.target.substr (0, request.target.find ('?'));
        if (const auto found = answers.find (path); found != answers.end())
            make = found->second;
    }
    if (make)
        return make (request);

    ScriptedAnswer missing;
    missing.status = 404;
    missing.reason = "Not Found";
    missing.body = "missing";
    return missing;
}

void LocalHttpServer::serve (int socket)
{
    Connection connection (socket, tls != nullptr ? tls->context : nullptr);
    if (! connection.usable())
        return;

    std::string data;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    // Reads until the blank line that ends the head. The last read may already hold the start of
    // the body, which is kept below.
    while ((headEnd = data.find ("\r\n\r\n")) == std::string::npos)
    {
        const auto n = connection.receive (buffer, sizeof (buffer));
        if (n <= 0 || stopping)
            return;
        data.append (buffer, (size_t) n);
    }

    RecordedRequest request;
    const auto head = data.substr (0, headEnd);
    size_t lineStart = 0;
    bool first = true;
    // The head was cut before its final line break, so the last line ends at the head's size; the
    // next start then lies two past it and ends the loop.
    while (lineStart <= head.size())
    {
        auto lineEnd = head.find ("\r\n", lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = head.size();
        const auto line = head.substr (lineStart, lineEnd - lineStart);
        if (first)
        {
            const auto space1 = line.find (' ');
            // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6
            // characters from 4, query included.
            const auto space2 = line.find (' ', space1 + 1);
            request.method = line.substr (0, space1);
            request.target = line.substr (space1 + 1, space2 - space1 - 1);
            first = false;
        }
        else if (const auto colon = line.find (':'); colon != std::string::npos)
        {
            auto value = line.substr (colon + 1);
            value.erase (0, value.find_first_not_of (' '));
            request.headers.emplace_back (line.substr (0, colon), value);
        }
        lineStart = lineEnd + 2;
    }

    request.body = data.substr (headEnd + 4);
    const auto expected =
        request.header ("Content-Length").empty() ? 0u : (size_t) std::stoul (request.header ("Content-Length"));
    // A client that stops early is still recorded, with the part of the body that arrived.
    while (request.body.size() < expected)
    {
        const auto n = connection.receive (buffer, sizeof (buffer));
        if (n <= 0)
            break;
        request.body.append (buffer, (size_t) n);
    }

    {
        // Recorded before the answer is made or delayed, so a client that has its answer can rely
        // on its request being in requests().
        const std::lock_guard<std::mutex> guard (mutex);
        recorded.push_back (request);
    }
    changed.notify_all();

    const auto answer = answerFor (request);
    if (answer.delayMs > 0 && ! sleepUnlessStopping (answer.delayMs))
        return;

    std::string text = "HTTP/1.1 " + std::to_string (answer.status) + " " + answer.reason + "\r\n";
    for (const auto& header : answer.headers)
        text += header.first + ": " + header.second + "\r\n";
    if (answer.sendContentLength)
        text += "Content-Length: " +
                std::to_string (answer.announcedLength >= 0 ? (size_t) answer.announcedLength : answer.body.size()) +
                "\r\n";
    text += "Connection: close\r\n\r\n";

    // With 4 and a body of 10 bytes, the head normally announces 10 but 4 are sent. A value at or
    // above the body's size has no effect. This case takes precedence over sending in pieces.
    if (answer.closeAfterBodyBytes >= 0 && (size_t) answer.closeAfterBodyBytes < answer.body.size())
    {
        text += answer.body.substr (0, (size_t) answer.closeAfterBodyBytes);
        connection.sendAll (text);
        connection.abrupt = true;
        return;
    }
    if (answer.pieceBytes > 0)
    {
        if (! connection.sendAll (text))
            return;
        // A 10-byte body in pieces of 4 goes out as 4, 4 and 2 bytes, with a pause before the
        // second and third.
        for (size_t sent = 0; sent < answer.body.size(); sent += (size_t) answer.pieceBytes)
        {
            if (sent > 0 && ! sleepUnlessStopping (answer.pausePerPieceMs))
                return;
            if (! connection.sendAll (answer.body.substr (sent, (size_t) answer.pieceBytes)))
                return;
        }
        return;
    }
    text += answer.body;
    connection.sendAll (text);
}
} // namespace testsupport

#include "platform/HttpTransport.h"

namespace testsupport
{
// The authority's certificate is written and handed to the transport before the server exists, so
// no client can reach the server before the trust is set.
TrustedTlsServer::TrustedTlsServer()
{
    caFile.getFile().replaceWithText (ca.certificatePem());
    HttpTransport::setTrustedCertificatesForTesting (caFile.getFile());
    https = std::make_unique<LocalHttpServer> (ca.issueServerCertificate ({ "localhost" }, { "127.0.0.1" }));
}

TrustedTlsServer::~TrustedTlsServer()
{
    // Stops the server and joins its threads before the trust setting is replaced.
    https.reset();
    HttpTransport::setTrustedCertificatesForTesting ({});
}
} // namespace testsupport
