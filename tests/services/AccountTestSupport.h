#pragma once

#include "services/AuthTaskDispatcher.h"
#include "ui/foundation/LocaleManager.h"

#include "LocalHttpServer.h"
#include "ServiceTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace testsupport
{
/** Collects every call of a completion (from any thread) and waits for them on the message thread. */
template <typename... Values>
class CompletionLog
{
public:
    using Call = std::tuple<std::decay_t<Values>...>;

    std::function<void (Values...)> callback() const
    {
        return [state = state] (Values... values)
        {
            const std::lock_guard<std::mutex> guard (state->mutex);
            state->calls.emplace_back (values...);
            state->threads.push_back (juce::MessageManager::existsAndIsCurrentThread());
        };
    }

    size_t count() const
    {
        const std::lock_guard<std::mutex> guard (state->mutex);
        return state->calls.size();
    }

    /** Pumps messages until the first call arrived; the test fails (and gets a default value) otherwise. */
    Call wait (int limitMs = 10000) const
    {
        if (! pumpUntil ([this] { return count() > 0; }, limitMs))
        {
            ADD_FAILURE() << "the completion was not called";
            return {};
        }
        const std::lock_guard<std::mutex> guard (state->mutex);
        return state->calls.front();
    }

    /** Whether the first call ran on the message thread. */
    bool ranOnMessageThread() const
    {
        const std::lock_guard<std::mutex> guard (state->mutex);
        return ! state->threads.empty() && state->threads.front();
    }

private:
    struct State
    {
        std::mutex mutex;
        std::vector<Call> calls;
        std::vector<bool> threads;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
};

/** Runs an operation whose completion takes these values and waits for its first call. */
template <typename... Values, typename Start>
std::tuple<std::decay_t<Values>...> runOperation (Start&& start)
{
    CompletionLog<Values...> log;
    start (log.callback());
    return log.wait();
}

/** The account events a dispatcher raised, as its listener saw them on the message thread. */
class AuthEventLog
{
public:
    struct Entry
    {
        AuthEvent event;
        juce::var payload;
        bool onMessageThread;
    };

    explicit AuthEventLog (AuthTaskDispatcher& d) : dispatcher (d)
    {
        dispatcher.events.addListener (
            listenerId,
            [store = entries] (AuthEvent event, juce::var payload) {
                store->push_back ({ event, payload, juce::MessageManager::existsAndIsCurrentThread() });
            });
    }

    ~AuthEventLog() { dispatcher.events.removeListener (listenerId); }

    /** Delivers posted events until there are this many (message thread). */
    const std::vector<Entry>& waitFor (size_t count, int limitMs = 5000)
    {
        EXPECT_TRUE (pumpUntil ([this, count] { return entries->size() >= count; }, limitMs))
            << "expected " << count << " events, got " << entries->size();
        return *entries;
    }

    /** Delivers what is posted for a moment, then reports everything seen. */
    const std::vector<Entry>& settle()
    {
        pumpMessages (50);
        return *entries;
    }

    void clear() { entries->clear(); }

    AuthEventLog (const AuthEventLog&) = delete;
    AuthEventLog& operator= (const AuthEventLog&) = delete;

private:
    static constexpr int listenerId = 7;
    AuthTaskDispatcher& dispatcher;
    std::shared_ptr<std::vector<Entry>> entries = std::make_shared<std::vector<Entry>>();
};

/** The member names of a JSON object, in stored order. */
inline std::vector<std::string> memberNames (const juce::var& object)
{
    std::vector<std::string> names;
    if (auto* dynamic = object.getDynamicObject())
        for (const auto& property : dynamic->getProperties())
            names.push_back (property.name.toString().toStdString());
    return names;
}

/** A local server, the services pointed at it, English texts and a fresh account dispatcher. */
class AccountServerTest : public ::testing::Test
{
protected:
    AccountServerTest() { LocaleManager::getInstance().loadEmbeddedLanguage ("en"); }

    /** The last request that reached the server. */
    RecordedRequest lastRequest() const
    {
        const auto all = server.requests();
        if (all.empty())
        {
            ADD_FAILURE() << "no request arrived";
            return {};
        }
        return all.back();
    }

    LocalHttpServer server;
    ScopedLocalBase base { server };
    AuthTaskDispatcher dispatcher;
};

/** Paths of the account service as the server sees them. */
namespace accountPaths
{
inline const std::string login = "/api/v1/authentication/auth/login/";
inline const std::string registration = "/api/v1/authentication/auth/register/";
inline const std::string refresh = "/api/v1/authentication/auth/refresh/";
inline const std::string twoFactor = "/api/v1/authentication/two-factor-authentication/";
inline const std::string profile = "/api/v1/profile/";
inline const std::string oauth = "/api/v1/authentication/oauth/";
} // namespace accountPaths

/** The English texts of the account error keys, as the language tables hold them. */
namespace accountTexts
{
inline const juce::String
    locked ("Too many incorrect codes. Two-factor sign-in for this account is paused for an hour. "
            "Need it sooner? Contact Orvalent support.");
inline const juce::String
    burned ("Too many incorrect codes for this sign-in. Please sign in again to receive a new code.");
inline const juce::String expired ("This sign-in has expired. Please sign in again.");
inline juce::String delayed (int seconds)
{
    return "Too many incorrect password attempts. Try again in " + juce::String (seconds) +
           " seconds, or contact Orvalent support if you need help signing in.";
}
} // namespace accountTexts
} // namespace testsupport
