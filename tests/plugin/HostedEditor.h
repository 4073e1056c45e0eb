#pragma once

#include "plugin/Vst3TestHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

// The plug-in's editor opened in a host window on a real (virtual) X display, with audio running, as the
// editor and binding tests of the hosted bundle use it.

namespace hostededitor
{
/**
    Host applications swallow X errors (JUCE installs such a handler for its own applications); a bare test
    program keeps Xlib's default handler, which exits on the first error, such as a query for the
    window-manager atoms that a display without a window manager lacks.
*/
inline void ignoreXErrorsAsHostsDo()
{
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
    static juce::DynamicLibrary x11 ("libX11.so.6");
    if (auto setErrorHandler = (SetErrorHandler) x11.getFunction ("XSetErrorHandler"))
        setErrorHandler ([] (void*, void*) { return 0; });
}

inline bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty() &&
           juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/** Processes noise on its own thread for as long as it lives, as a host's audio callback does. */
class AudioThread
{
public:
    explicit AudioThread (juce::AudioProcessor& instanceToRun, int blockSize = 256) : instance (instanceToRun)
    {
        thread = std::thread (
            [this, blockSize]
            {
                juce::Random random (11);
                juce::AudioBuffer<float> block (2, blockSize);
                juce::MidiBuffer midi;
                for (juce::int64 position = 0; ! stopRequested.load(); position += blockSize)
                {
                    vst3test::fillBlock (block, vst3test::Signal::noise, position, random);
                    instance.processBlock (block, midi);
                    if (vst3test::findBadSample (block, false).isNotEmpty())
                        badOutput = true;
                    ++blocksProcessed;
                }
            });
    }

    ~AudioThread()
    {
        stopRequested = true;
        thread.join();
    }

    std::atomic<bool> badOutput { false };
    std::atomic<int> blocksProcessed { 0 };

private:
    juce::AudioProcessor& instance;
    std::atomic<bool> stopRequested { false };
    std::thread thread;
};

/** A host's window around the plug-in's editor. */
class HostWindow : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& editor)
        : juce::DocumentWindow ("Host", juce::Colours::black, 0, true)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (0);
        setContentNonOwned (&editor, true);
        setVisible (true);
    }

    void closeButtonPressed() override {}
};

/** Runs the message loop until everything posted so far has been delivered. */
inline void drainMessages()
{
    testsupport::pumpMessages (30);
    testsupport::deliverPostedCalls();
}

/**
    The plug-in's editor open in a host window, as a host shows it. Closing deletes the editor before its
    window, each after the message loop has caught up: JUCE 7.0.5's X11 embedding (the host side) posts
    callbacks that hold a plain pointer to itself, and they must run while it still exists.
*/
class OpenEditor
{
public:
    explicit OpenEditor (juce::AudioProcessor& instance) : editor (instance.createEditorIfNeeded())
    {
        if (editor != nullptr)
            window = std::make_unique<HostWindow> (*editor);
        drainMessages();
    }

    ~OpenEditor()
    {
        drainMessages();
        editor.reset();
        drainMessages();
        window.reset();
        drainMessages();
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;

private:
    std::unique_ptr<HostWindow> window;
};

/** The probe the VST3 module exports; it runs on the plug-in's message thread, which is ours once attached. */
class EditorProbe
{
public:
    EditorProbe()
    {
        const auto folder = vst3test::getProbeBundle().getChildFile ("Contents").getChildFile ("x86_64-linux");
        for (const auto& module : folder.findChildFiles (juce::File::findFiles, false, "*.so"))
            if (library.open (module.getFullPathName()))
                break;
        function = (Function) library.getFunction ("orvalentEditorProbe");
    }

    bool isAvailable() const noexcept { return function != nullptr; }

    juce::var call (const juce::var& request)
    {
        std::vector<char> reply (8 << 20);
        const auto text = juce::JSON::toString (request, true);
        const auto length = function (text.toRawUTF8(), reply.data(), (int) reply.size());
        EXPECT_LT (length, (int) reply.size());
        const auto parsed = juce::JSON::parse (juce::String::fromUTF8 (reply.data()));
        EXPECT_TRUE (parsed["error"].isVoid()) << parsed["error"].toString() << " for " << text;
        return parsed;
    }

    juce::var op (const juce::String& name, std::initializer_list<std::pair<const char*, juce::var>> extra = {})
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("op", name);
        for (const auto& [key, value] : extra)
            object->setProperty (key, value);
        return call (juce::var (object));
    }

    /** The bound control for the id, preferring one on screen; void when the editor has none. */
    juce::var findControl (const juce::String& id)
    {
        juce::var found;
        const auto reply = op ("controls");
        if (auto* list = reply["controls"].getArray())
            for (const auto& control : *list)
                if (control["id"].toString() == id &&
                    (found.isVoid() || ((bool) control["showing"] && ! (bool) found["showing"])))
                    found = control;
        return found;
    }

private:
    using Function = int (*) (const char*, char*, int);
    juce::DynamicLibrary library;
    Function function = nullptr;
};

} // namespace hostededitor
