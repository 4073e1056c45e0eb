// The hooks through which the processor and the services reach the interface layer; installInterfaceHooks
// (ui/editor) installs them at start-up.

#include "core/AnalysisWindowFactory.h"
#include "core/EditorFactory.h"
#include "core/InstalledHook.h"
#include "core/UserManualWindowsShutdown.h"
#include "services/AuthTaskDispatcher.h"

namespace
{
using EditorHook = InstalledHook<juce::AudioProcessorEditor*(NEVOLimiterAudioProcessor&)>;
using WindowHook = InstalledHook<std::unique_ptr<juce::Component> (
    AnalysisWindowKind, NEVOLimiterAudioProcessor&, juce::AudioProcessorValueTreeState&, AnalysisWindowHooks)>;
using ActionHook = InstalledHook<void()>;
using TranslationHook = InstalledHook<juce::String (const juce::String&)>;

// The hook is a function-local static, built on the first call, so it exists even for a caller
// that runs during static initialisation, and the language guards that first construction against
// two threads. The other three hooks are held the same way.
EditorHook& editorFactory()
{
    // Until a factory is installed the caller gets a null editor.
    static EditorHook hook ([] (NEVOLimiterAudioProcessor&) -> juce::AudioProcessorEditor* { return nullptr; });
    return hook;
}

WindowHook& analysisWindowFactory()
{
    // The fallback makes no window and returns an empty pointer.
    static WindowHook hook ([] (AnalysisWindowKind, NEVOLimiterAudioProcessor&, juce::AudioProcessorValueTreeState&,
                                AnalysisWindowHooks) { return std::unique_ptr<juce::Component>(); });
    return hook;
}

ActionHook& userManualWindowsShutdown()
{
    // With nothing installed, closing the manuals does nothing.
    static ActionHook hook ([] {});
    return hook;
}

TranslationHook& accountTextTranslator()
{
    // The fallback returns the key itself, so a text comes back even without a translator.
    static TranslationHook hook ([] (const juce::String& key) { return key; });
    return hook;
}
} // namespace

juce::AudioProcessorEditor* createProcessorEditor (NEVOLimiterAudioProcessor& processor)
{
    // The first pair of parentheses fetches the hook, the second runs it.
    return editorFactory() (processor);
}

void installProcessorEditorFactory (ProcessorEditorFactory factory) { editorFactory().install (std::move (factory)); }

std::unique_ptr<juce::Component> createAnalysisWindow (AnalysisWindowKind kind, NEVOLimiterAudioProcessor& processor,
                                                       juce::AudioProcessorValueTreeState& state,
                                                       AnalysisWindowHooks hooks)
{
    // The window hooks arrive by value and are moved on, so the parameter is spent after this
    // call.
    return analysisWindowFactory() (kind, processor, state, std::move (hooks));
}

void installAnalysisWindowFactory (AnalysisWindowFactory factory)
{
    analysisWindowFactory().install (std::move (factory));
}

void closeAllUserManualWindows() { userManualWindowsShutdown()(); }

void installUserManualWindowsShutdown (std::function<void()> shutdown)
{
    // A second installation replaces the first, and an empty function brings the fallback back.
    // The assignment takes no lock, so it has to be finished before other threads call the hook.
    userManualWindowsShutdown().install (std::move (shutdown));
}

juce::String translateAccountText (const juce::String& key) { return accountTextTranslator() (key); }

void installAccountTextTranslator (std::function<juce::String (const juce::String&)> translator)
{
    accountTextTranslator().install (std::move (translator));
}
