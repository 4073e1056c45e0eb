#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    Where copied text goes. The product copies through this so that code which copies can run
    where the desktop has no clipboard (on Linux the system clipboard needs an X display).
    Message thread.
*/
class TextClipboard
{
public:
    virtual ~TextClipboard() = default;
    virtual void copyText (const juce::String& text) = 0;
    virtual juce::String getText() const = 0;
};

/** The desktop's clipboard. */
class SystemTextClipboard final : public TextClipboard
{
public:
    void copyText (const juce::String& text) override;
    juce::String getText() const override;
};

/** A clipboard that only keeps the last copied text; for tests and headless use. */
class InMemoryTextClipboard final : public TextClipboard
{
public:
    void copyText (const juce::String& text) override { lastText = text; }
    juce::String getText() const override { return lastText; }

private:
    juce::String lastText;
};

/** The desktop clipboard shared by every instance in the process. */
std::shared_ptr<TextClipboard> getSystemTextClipboard();
