#pragma once

#include <functional>
#include <utility>

/**
    A function a higher layer installs so that a lower one can call up without linking to it.

    The plug-in's entry point (or a test program) installs every hook once, on the message thread, before
    the first processor exists; calls may then come from any thread. Until a hook is installed, a call
    returns what the fallback given at construction returns.
*/
template <typename Signature>
class InstalledHook;

template <typename Result, typename... Args>
class InstalledHook<Result (Args...)>
{
public:
    using Function = std::function<Result (Args...)>;

    explicit InstalledHook (Function fallbackToUse) : fallback (std::move (fallbackToUse)) {}

    void install (Function function) { installed = std::move (function); }
    bool isInstalled() const noexcept { return static_cast<bool> (installed); }

    Result operator() (Args... args) const
    {
        return installed ? installed (std::forward<Args> (args)...) : fallback (std::forward<Args> (args)...);
    }

private:
    Function fallback, installed;
};
