#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace testsupport
{
/** Points HOME (and XDG_CONFIG_HOME) at a fresh temporary folder, so the product's data root (below
    the user's application-data folder) never touches the real home, and TMPDIR at a folder inside it, so
    programs running side by side never meet in a shared temporary folder. Returns the folder. */
inline std::filesystem::path makeIsolatedHome (const std::string& prefix)
{
    auto pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();
    setenv ("HOME", pattern.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);

    const auto temporary = std::filesystem::path (pattern) / "tmp";
    std::error_code ignored;
    std::filesystem::create_directory (temporary, ignored);
    setenv ("TMPDIR", temporary.c_str(), 1);
    return pattern;
}

/** Sets an environment variable (or unsets it) for one test and puts the old value back. */
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (std::string variableName, std::optional<std::string> value)
        : name (std::move (variableName))
    {
        if (const auto* current = std::getenv (name.c_str()))
            previous = current;

        if (value.has_value())
            setenv (name.c_str(), value->c_str(), 1);
        else
            unsetenv (name.c_str());
    }

    ~ScopedEnvironmentVariable()
    {
        if (previous.has_value())
            setenv (name.c_str(), previous->c_str(), 1);
        else
            unsetenv (name.c_str());
    }

    ScopedEnvironmentVariable (const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator= (const ScopedEnvironmentVariable&) = delete;

private:
    std::string name;
    std::optional<std::string> previous;
};

/** Sets HOME (or unsets it) for one test and puts the old value back. */
class ScopedHome : public ScopedEnvironmentVariable
{
public:
    explicit ScopedHome (std::optional<std::string> value) : ScopedEnvironmentVariable ("HOME", std::move (value)) {}
};

/** An isolated HOME for the life of a program's main: made first, removed with everything in it at the end. */
class ScopedIsolatedHome
{
public:
    explicit ScopedIsolatedHome (const std::string& prefix) : home (makeIsolatedHome (prefix)) {}

    ~ScopedIsolatedHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (home, ignored);
    }

    const std::filesystem::path& path() const noexcept { return home; }

    ScopedIsolatedHome (const ScopedIsolatedHome&) = delete;
    ScopedIsolatedHome& operator= (const ScopedIsolatedHome&) = delete;

private:
    std::filesystem::path home;
};
} // namespace testsupport
