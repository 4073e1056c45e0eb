#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/AppDesLookAndFeel.h"
#include "ui/widgets/RoundedPanelBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class NEVOLimiterAudioProcessor;

/**
    The help strip: the caption HELP at the left and, beside it, a read-only word-wrapped text area with
    the help text the editor's tooltip relay hands over, or a default text. Message thread only; locale
    changes may arrive elsewhere and are posted.
*/
class HelpPanel : public RoundedPanelBase, public Theme::ThemeRefreshable, public LocaleListener
{
public:
    HelpPanel (juce::AudioProcessorValueTreeState& parameters, NEVOLimiterAudioProcessor& processor);
    ~HelpPanel() override;

    void setHelpText (const juce::String& text);
    /** The default text of the current language. */
    void showDefaultText();
    juce::String getDefaultText() const;

    /** The text area, made now when it has not been yet: it is made when the panel is shown and dropped when
        the panel is hidden (every text editor keeps the framework asking the display where the pointer is while
        it exists). */
    juce::TextEditor& getTextArea();
    bool hasTextArea() const noexcept { return textArea != nullptr; }
    juce::String getHelpText() const { return helpText; }

    void localeChanged() override;
    void refreshTheme() override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paintContent (juce::Graphics& g) override;

private:
    void applyLookAndFeelColours();
    void applyEditorColours();
    void showHelpText();
    void placeTextArea();

    juce::AudioProcessorValueTreeState& parameters;
    AppDesLookAndFeel lookAndFeel;
    std::unique_ptr<juce::TextEditor> textArea;
    juce::String helpText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpPanel)
};
