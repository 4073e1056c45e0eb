/*
 * Runs one HTTP request at a time through a libcurl easy handle, blocking the caller until it
 * ends. The request is checked first, then curl calls back with header lines, body chunks and
 * progress, and these callbacks meet in one Transfer object on the caller's stack. The receiver
 * gets the head of the final answer just before its first body chunk, or after the transfer when
 * there is no body. Callbacks stop a transfer by their return value and leave a flag behind, from
 * which the end of perform works out whether the answer is complete and which error text it
 * carries.
 */
#include "platform/HttpTransport.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

namespace
{
// Guards the path below, which one thread may replace while another starts a transfer.
std::mutex trustedCertificatesMutex;
juce::String trustedCertificatesPath;

void initialiseCurlOnce()
{
    // curl_easy_init would otherwise do the global set-up implicitly, and that is not guaranteed
    // to be thread-safe when two first transfers start together.
    static std::once_flag once;
    std::call_once (once, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
}

bool hasLineBreakOrNul (const juce::String& text)
{
    return text.containsChar ('\r') || text.containsChar ('\n') || text.containsChar (0);
}

bool isHeaderName (const juce::String& name)
{
    // These are the characters HTTP allows in a header name. Colon and blank are not among them,
    // so a name cannot end early and run into the value.
    return name.isNotEmpty() &&
           name.containsOnly ("!#$%&'*+-.^_`|~0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

bool carriesCredentials (const HttpTransport::Headers& headers)
{
    for (const auto& header : headers)
        if (header.first.equalsIgnoreCase ("Authorization") || header.first.equalsIgnoreCase ("Cookie"))
            return true;
    return false;
}

struct UrlDeleter
{
    void operator() (CURLU* url) const { curl_url_cleanup (url); }
};

/** Scheme, host and port (the scheme's default when none is written), lower-cased; empty when unreadable. */
juce::String originOf (CURLU* url)
{
    juce::String parts[3];
    const CURLUPart names[] = { CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT };
    for (int i = 0; i < 3; ++i)
    {
        char* text = nullptr;
        if (curl_url_get (url, names[i], &text, i == 2 ? CURLU_DEFAULT_PORT : 0) != CURLUE_OK || text == nullptr)
            return {};
        parts[i] = juce::String::fromUTF8 (text).toLowerCase();
        curl_free (text);
    }
    return parts[0] + "://" + parts[1] + ":" + parts[2];
}

/** True when the target (absolute or relative to the address) lies on the address's own https origin. */
bool sameHttpsOrigin (const juce::String& address, const juce::String& target)
{
    // The second handle is given the address first and then the target, because curl resolves a
    // relative target against the URL a handle already holds. "/next" therefore keeps the origin
    // of the address, while a full URL replaces it.
    std::unique_ptr<CURLU, UrlDeleter> base (curl_url()), resolved (curl_url());
    if (base == nullptr || resolved == nullptr ||
        curl_url_set (base.get(), CURLUPART_URL, address.toRawUTF8(), 0) != CURLUE_OK ||
        curl_url_set (resolved.get(), CURLUPART_URL, address.toRawUTF8(), 0) != CURLUE_OK ||
        curl_url_set (resolved.get(), CURLUPART_URL, target.toRawUTF8(), 0) != CURLUE_OK)
        return false;

    const auto origin = originOf (base.get());
    return origin.startsWith ("https://") && origin == originOf (resolved.get());
}

bool isMethodName (const juce::String& method)
{
    // Capitals only, so the exact comparisons with "GET", "HEAD" and "POST" in perform are enough;
    // "get" is refused.
    return method.isNotEmpty() && method.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

/** Everything one transfer's callbacks share. */
struct Transfer
{
    // Both are references, so the request and the receiver must outlive the transfer.
    const HttpTransport::Request& request;
    HttpTransport::Receiver& receiver;
    HttpTransport::Response response;
    CURL* curl = nullptr;
    bool headDelivered = false;
    bool receiverRefused = false;
    bool redirectRefused = false;
    /** The answer held more body bytes than its Content-Length (curl keeps only the announced ones). */
    bool excessBody = false;
    juce::String location;
    // Starts at -1 so that the first progress call, even with 0 bytes moved, counts as movement
    // and sets the clock.
    curl_off_t lastMoved = -1;
    std::chrono::steady_clock::time_point lastMovement = std::chrono::steady_clock::now();

    Transfer (const HttpTransport::Request& r, HttpTransport::Receiver& rec) : request (r), receiver (rec) {}

    /** A request that carries credentials follows a redirect only to its own https origin. */
    bool mayFollow (const juce::String& target) const
    {
        const auto status = response.status;
        // True also covers answers that curl will not follow anyway: following switched off, a
        // status outside 300 to 399, a 304, or no Location. What remains is a real redirect of a
        // request with credentials, which must pass the origin test.
        if (request.maxRedirects <= 0 || status < 300 || status > 399 || status == 304 || target.isEmpty() ||
            ! carriesCredentials (request.headers))
            return true;
        // Comparing with the first address is enough on later hops too, since each hop followed
        // before stayed on that same origin. A request that began on plain http fails this test,
        // even for its own host.
        return sameHttpsOrigin (request.url, target);
    }

    bool deliverHead()
    {
        if (headDelivered)
            return true;
        // Set before the receiver is called, so the head is handed over at most once whatever the
        // answer to it.
        headDelivered = true;

        char* effective = nullptr;
        if (curl_easy_getinfo (curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective != nullptr)
            response.effectiveUrl = juce::String::fromUTF8 (effective);
        if (! receiver.headReceived (response))
            receiverRefused = true;
        return ! receiverRefused;
    }
};

size_t onHeaderLine (char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*> (user);
    const auto length = size * count;
    // Trimming removes the line ending, so the blank line that closes a head arrives below as
    // empty text.
    const auto line = juce::String::fromUTF8 (data, (int) length).trimEnd();

    if (line.startsWith ("HTTP/"))
    {
        // A new answer begins (a redirect that is followed, or an interim 1xx): only the last one counts.
        auto& head = transfer.response;
        head.statusLine = line;
        // "HTTP/1.1 302 Found" leaves "302 Found" after the first blank, which reads as 302.
        head.status = line.fromFirstOccurrenceOf (" ", false, false).getIntValue();
        head.headers.clear();
        transfer.location = {};
    }
    else if (line.containsChar (':'))
    {
        const auto name = line.upToFirstOccurrenceOf (":", false, false).trim();
        const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();
        if (name.equalsIgnoreCase ("Location"))
            transfer.location = value;
        transfer.response.headers.emplace_back (name, value);
    }
    else if (line.isEmpty() && ! transfer.mayFollow (transfer.location))
    {
        // The end of a redirect's head that must not be followed: stop before curl goes there.
        transfer.redirectRefused = true;
        // Any count other than the one passed in makes curl abort. The blank line is at least its
        // line ending long, so 0 differs from it.
        return 0;
    }
    return length;
}

size_t onBody (char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*> (user);
    const auto length = size * count;
    // The head goes out here rather than in onHeaderLine because curl does not pass on the body of
    // a redirect it follows, so the receiver is not shown the heads along the way.
    if (! transfer.deliverHead())
        return 0;
    if (! transfer.receiver.bodyReceived (data, length))
    {
        transfer.receiverRefused = true;
        return 0;
    }
    return length;
}

/** curl's own remarks: only the one about a body longer than announced is kept. */
int onDebug (CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    static constexpr char excessRemark[] = "Excess found";
    constexpr auto length = sizeof (excessRemark) - 1;
    // The text is not zero-terminated, so its size is checked before the bytes are compared.
    if (type == CURLINFO_TEXT && size >= length && std::memcmp (data, excessRemark, length) == 0)
        static_cast<Transfer*> (user)->excessBody = true;
    return 0;
}

int onProgress (void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    auto& transfer = *static_cast<Transfer*> (user);
    if (transfer.request.shouldCancel && transfer.request.shouldCancel())
    {
        transfer.response.cancelled = true;
        return 1;
    }

    // The time limit is on standing still, not on the whole transfer: with timeoutMs at 10000, a
    // download that moves some bytes every 9 seconds goes on, while one that moves none for over
    // 10 seconds is stopped. Testing for a difference rather than growth also copes with counters
    // that start again after a redirect.
    const auto moved = downloaded + uploaded;
    const auto now = std::chrono::steady_clock::now();
    if (moved != transfer.lastMoved)
    {
        transfer.lastMoved = moved;
        transfer.lastMovement = now;
    }
    else if (now - transfer.lastMovement > std::chrono::milliseconds (transfer.request.timeoutMs))
    {
        transfer.response.timedOut = true;
        return 1;
    }
    return 0;
}

struct EasyDeleter
{
    void operator() (CURL* curl) const { curl_easy_cleanup (curl); }
};

struct ListDeleter
{
    void operator() (curl_slist* list) const { curl_slist_free_all (list); }
};

class CollectingReceiver : public HttpTransport::Receiver
{
public:
    CollectingReceiver (juce::MemoryBlock& target, size_t limit) : body (target), maxBytes (limit) {}

    bool bodyReceived (const char* data, size_t size) override
    {
        // A chunk that would pass the limit is refused whole: with a limit of 10 and 8 bytes held,
        // a chunk of 4 is dropped and the 8 stay. The body may therefore hold a part of the answer
        // when the transfer is not complete.
        if (body.getSize() + size > maxBytes)
            return false;
        body.append (data, size);
        return true;
    }

private:
    juce::MemoryBlock& body;
    size_t maxBytes;
};
} // namespace

juce::String HttpTransport::ResponseHead::getHeader (const juce::String& name) const
{
    // Header names ignore case. When a name occurs several times, the first one wins; the rest can
    // be read from headers.
    for (const auto& header : headers)
        if (header.first.equalsIgnoreCase (name))
            return header.second;
    return {};
}

juce::int64 HttpTransport::ResponseHead::getContentLength() const
{
    const auto text = getHeader ("Content-Length").trim();
    // Eighteen digits always fit a signed 64-bit number, whose largest value has nineteen. A
    // missing, signed or otherwise unreadable length gives -1, which keeps it apart from a real 0.
    if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 18)
        return -1;
    return text.getLargeIntValue();
}

bool HttpTransport::isAllowedAddress (const juce::String& url, bool allowLoopbackHttp)
{
    if (hasLineBreakOrNul (url) || url.containsChar (' '))
        return false;

    const auto hostOf = [&url] (int schemeLength)
    {
        return url.substring (schemeLength)
            .upToFirstOccurrenceOf ("/", false, false)
            .upToFirstOccurrenceOf ("?", false, false);
    };

    if (url.startsWithIgnoreCase ("https://"))
        return hostOf (8).isNotEmpty();

    if (allowLoopbackHttp && url.startsWithIgnoreCase ("http://"))
    {
        const auto host = hostOf (7);
        return host == "127.0.0.1" || host.startsWith ("127.0.0.1:");
    }
    return false;
}

void HttpTransport::setTrustedCertificatesForTesting (const juce::File& pemFile)
{
    const std::lock_guard<std::mutex> guard (trustedCertificatesMutex);
    // An empty file clears the path, and transfers started afterwards use curl's own certificates
    // again. Transfers under way keep what they copied.
    trustedCertificatesPath = pemFile == juce::File() ? juce::String() : pemFile.getFullPathName();
}

HttpTransport::Response HttpTransport::perform (const Request& request, Receiver& receiver)
{
    Transfer transfer (request, receiver);
    auto& response = transfer.response;

    if (! isAllowedAddress (request.url, request.allowLoopbackHttp))
    {
        response.error = "Refused address";
        return response;
    }
    if (! isMethodName (request.method))
    {
        response.error = "Refused method";
        return response;
    }

    // Declared before the handle, so the list is freed after it; curl does not copy the list and
    // reads it during the transfer.
    std::unique_ptr<curl_slist, ListDeleter> headerList;
    for (const auto& header : request.headers)
    {
        if (! isHeaderName (header.first) || hasLineBreakOrNul (header.second))
        {
            response.error = "Refused header";
            return response;
        }
        const auto line = header.first + ": " + header.second;
        // The list is released before the call because curl_slist_append normally returns the same
        // first node. Resetting a pointer that still owned that node would free the list just
        // extended.
        headerList.reset (curl_slist_append (headerList.release(), line.toRawUTF8()));
    }
    if (request.body.getSize() > 0) // no "Expect: 100-continue" round trip
        headerList.reset (curl_slist_append (headerList.release(), "Expect:"));

    initialiseCurlOnce();
    std::unique_ptr<CURL, EasyDeleter> curl (curl_easy_init());
    if (curl == nullptr)
    {
        response.error = "No transfer handle";
        return response;
    }

    auto* handle = curl.get();
    transfer.curl = handle;
    const auto loopbackHttp = request.allowLoopbackHttp && request.url.startsWithIgnoreCase ("http://");
    curl_easy_setopt (handle, CURLOPT_URL, request.url.toRawUTF8());
    curl_easy_setopt (handle, CURLOPT_PROTOCOLS_STR, loopbackHttp ? "http,https" : "https");
    // Even a transfer that began on loopback http may be redirected to https only; anything else
    // ends in CURLE_UNSUPPORTED_PROTOCOL, which counts as a failed chain below.
    curl_easy_setopt (handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt (handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt (handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt (handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (handle, CURLOPT_FOLLOWLOCATION, request.maxRedirects > 0 ? 1L : 0L);
    // Kept at 0 or above because curl reads -1 as no limit at all.
    curl_easy_setopt (handle, CURLOPT_MAXREDIRS, (long) juce::jmax (0, request.maxRedirects));
    // At least 1 because curl reads 0 as its own much longer default.
    curl_easy_setopt (handle, CURLOPT_CONNECTTIMEOUT_MS, (long) juce::jmax (1, request.timeoutMs));
    curl_easy_setopt (handle, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt (handle, CURLOPT_HEADERFUNCTION, onHeaderLine);
    curl_easy_setopt (handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt (handle, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt (handle, CURLOPT_WRITEDATA, &transfer);
    // curl calls the progress function only when this is off, and both cancelling and the stall
    // limit depend on it.
    curl_easy_setopt (handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt (handle, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt (handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt (handle, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt (handle, CURLOPT_DEBUGDATA, &transfer);
    // curl calls onDebug only in verbose mode. Without it a body longer than announced would go
    // unnoticed.
    curl_easy_setopt (handle, CURLOPT_VERBOSE, 1L);

    juce::String trusted;
    {
        const std::lock_guard<std::mutex> guard (trustedCertificatesMutex);
        trusted = trustedCertificatesPath;
    }
    if (trusted.isNotEmpty())
    {
        curl_easy_setopt (handle, CURLOPT_CAINFO, trusted.toRawUTF8());
        // The certificate folder is cleared as well, so that it does not add further authorities
        // to those of the given file.
        curl_easy_setopt (handle, CURLOPT_CAPATH, nullptr);
    }

    // HEAD needs NOBODY: with only the method's name changed, curl would wait for a body that
    // never comes.
    if (request.method == "GET")
        curl_easy_setopt (handle, CURLOPT_HTTPGET, 1L);
    else if (request.method == "HEAD")
        curl_easy_setopt (handle, CURLOPT_NOBODY, 1L);
    else
        curl_easy_setopt (handle, CURLOPT_CUSTOMREQUEST, request.method.toRawUTF8());

    if (request.body.getSize() > 0 || request.method == "POST")
    {
        // The size is given so that curl does not measure the body as text, which would cut binary
        // data at its first zero byte. curl keeps only the pointer, so the request's body must
        // stay unchanged until the transfer ends.
        curl_easy_setopt (handle, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) request.body.getSize());
        curl_easy_setopt (handle, CURLOPT_POSTFIELDS, request.body.getData());
        // POSTFIELDS turns the request into a POST, so any other method is named again here,
        // including a GET with a body.
        if (request.method != "POST")
            curl_easy_setopt (handle, CURLOPT_CUSTOMREQUEST, request.method.toRawUTF8());
    }

    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt (handle, CURLOPT_ERRORBUFFER, errorText);

    const auto result = curl_easy_perform (handle);

    if (result == CURLE_OK && response.status > 0)
        transfer.deliverHead(); // an empty body
    // A refused or endless redirect chain never reached a final answer, whatever it wrote on the way.
    const auto chainFailed =
        result == CURLE_TOO_MANY_REDIRECTS || result == CURLE_UNSUPPORTED_PROTOCOL || transfer.redirectRefused;
    // Says that a final answer began, not that it arrived whole: a 200 whose body breaks off
    // halfway is connected but not complete.
    response.connected = transfer.headDelivered && response.status > 0 && ! chainFailed;
    // Still empty when no head was delivered, as when the connection failed; curl then names the
    // address it had reached.
    if (response.effectiveUrl.isEmpty())
    {
        char* effective = nullptr;
        if (curl_easy_getinfo (handle, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective != nullptr)
            response.effectiveUrl = juce::String::fromUTF8 (effective);
    }

    // curl reports success for an overlong body too: with 100 bytes announced and 120 sent, the
    // receiver gets 100 and only excessBody tells.
    response.complete = result == CURLE_OK && ! transfer.receiverRefused && ! transfer.excessBody;
    if (! response.complete)
    {
        // The flags are asked before curl's own text because a stop from a callback reaches curl
        // only as a general abort or write error, which would hide the reason.
        if (transfer.excessBody && result == CURLE_OK && ! transfer.receiverRefused)
            response.error =
                "The server sent more than the " + juce::String (response.getContentLength()) + " bytes it announced";
        else if (response.cancelled)
            response.error = "Cancelled";
        else if (response.timedOut)
            response.error = "Timed out";
        else if (transfer.redirectRefused)
            response.error = "Refused redirect";
        else if (transfer.receiverRefused)
            response.error = "Refused by the receiver";
        else
            response.error =
                errorText[0] != 0 ? juce::String::fromUTF8 (errorText) : juce::String (curl_easy_strerror (result));
    }
    return response;
}

HttpTransport::Response HttpTransport::fetch (const Request& request, juce::MemoryBlock& body, size_t maxBodyBytes)
{
    // Emptied before perform can refuse the request, so no bytes from an earlier use are taken for
    // this answer.
    body.reset();
    CollectingReceiver receiver (body, maxBodyBytes);
    return perform (request, receiver);
}
