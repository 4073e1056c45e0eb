#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/AppDesLookAndFeel.h"
#include "ui/widgets/ReadableTextColour.h"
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

    /** Colours the caption and the text for what the window paints under the panel, which fills nothing: the
        background picture there may stay dark in a light theme. The theme's primary text where nothing lies
        under it. Called on every layout and theme change, and by the editor when its background changed. */
    void followWhatLiesUnder();
    juce::Colour getInk() const noexcept { return ink.get(); }

    void localeChanged() override;
    void refreshTheme() override;
    void resized() override;
    void moved() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paintContent (juce::Graphics& g) override;

private:
    void applyLookAndFeelColours();
    /** Where the strip's texts lie, for the colour that reads over them. */
    juce::Rectangle<int> inkArea() const;
    void applyEditorColours();
    void showHelpText();
    void placeTextArea();

    juce::AudioProcessorValueTreeState& parameters;
    AppDesLookAndFeel lookAndFeel;
    std::unique_ptr<juce::TextEditor> textArea;
    juce::String helpText;
    ReadableInk ink { ThemeColours::primaryText };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpPanel)
};
