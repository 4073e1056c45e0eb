#pragma once

#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/views/CompositeMeter.h"
#include "ui/widgets/ArrowButtonComponent.h"
#include "ui/widgets/RoundedPanelBase.h"
#include "ui/widgets/ValueEntryLabel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

/**
    Where an outline-only card's outline can be drawn: bands along its edges and the squares of its corners.
    Its cached surface drawn through this clip skips the clear middle of its image, whatever the theme.
*/
class MeterOutlineCoverage
{
public:
    const juce::RectangleList<int>& get (int width, int height, float cornerRadius, float thickness);

    /** Reduces the clip to where the component's outline is drawn. */
    void clip (juce::Graphics& g, const juce::Component& component, float cornerRadius, float thickness);

    /** The panel's base surface; when it draws an outline only, through the clip of where that outline is. */
    void paintSurface (juce::Graphics& g, RoundedPanelBase& panel, bool outlineOnly, float cornerRadius,
                       float thickness);

    /** Draws a panel's kept surface image when it holds an outline alone, at a whole pixel scale: from strips of
        the image where the outline is, kept until the image changes, at the opacity of the colour the panel set
        last (the opacity given). False, having drawn nothing, otherwise. */
    bool drawSurfaceImage (juce::Graphics& g, const juce::Component& panel, const juce::Image& image, float scale,
                           bool outlineOnly, float cornerRadius, float thickness, juce::uint8 opacity = 0xff);

private:
    struct Strip
    {
        juce::Point<int> position; // in the image's pixels
        juce::Image image;
        // A side: filled with the image as a tiled fill of its box of whole units, whose rows the framework
        // walks without the overhead an image draw has on every row.
        bool filled = false;
    };

    std::array<float, 4> key {};
    juce::RectangleList<int> area;
    juce::Image stripsSource;
    std::vector<Strip> strips;
};

/**
    What the column and the row meter sections share: a title, a two-channel meter, and when bound to
    a gain parameter a slider between the bars with a dB value label that takes typed entries.
    Message thread only.
*/
class MeterSectionBase : public RoundedPanelBase, public Theme::ThemeRefreshable
{
public:
    using Getter = std::function<float()>;

    ~MeterSectionBase() override;

    /** Sets the title and lays the section out again for its width. */
    void setTitle (const juce::String& newTitle);

    void setDisplayEnabled (bool enabled) noexcept { displayEnabled = enabled; }
    bool isDisplayEnabled() const noexcept { return displayEnabled; }

    /** Advances the meter, repainting what changed, unless the display is off or the meter has settled. */
    void refreshDisplay();

    void setSliderTooltip (const juce::String& tooltip);

    /** Fetches the value label's and the layout arrow's tooltips again in the current language. */
    virtual void refreshTexts();

    /** An inert, thumbless tick track for a section without a parameter; hides the value label. */
    void showSliderTrackOnly();

    void applyColours();
    void refreshTheme() override;
    /** The theme's meter surface under the card's outline (clear in a dark theme), then the card. */
    void paint (juce::Graphics& g) override;

    /** Commits typed text as the value label's commit does (tests call it without an editor). */
    void commitTypedText (const juce::String& text);

    /** Mirrors the slider value into the value label; force rewrites it even when unchanged. */
    void updateValueText (bool force);

    juce::String title;
    /** Room a control of the panel's takes at the title row's left (its lock); the title keeps clear of it. */
    int titleLeftInset = 0;
    bool hasParameter = false;
    juce::Label titleLabel;
    ValueEntryLabel valueLabel;
    Gui::CompositeMeter meter;
    std::unique_ptr<juce::Slider> slider;
    std::unique_ptr<SliderParameterBinding> attachment;
    std::unique_ptr<HorizontalLineSliderLookAndFeel> sliderLookAndFeel;
    bool noOverWarning, inverted;
    bool trackOnly = false;
    std::unique_ptr<ArrowButtonComponent> arrowButton;
    std::function<void()> arrowCallback;
    juce::String lastValueText;
    int valueTextWidth = -1;
    bool displayEnabled = true;

    static constexpr int maximumTypedCharacters = 8;
    static juce::Font titleFont();
    static juce::Font valueFont();
    static int textWidth (const juce::Font& font, const juce::String& text);

protected:
    void drawSurfaceImage (juce::Graphics& g, const juce::Image& image, float scale) override;

    MeterSectionBase (const juce::String& title, Gui::CompositeMeter::ChannelFeeds left,
                      Gui::CompositeMeter::ChannelFeeds right, juce::AudioProcessorValueTreeState* tree,
                      const juce::String& parameterId, bool noOverWarning, bool inverted, bool showReadouts,
                      bool horizontal, bool rowForm);

    /** Installs the arrow callback; openState fixes the drawn direction. */
    void installArrowCallback (std::function<void()> callback, bool openState);

    void createSlider();

private:
    void setupSlider();
    void setupValueLabelEditing();

    bool rowForm;
    MeterOutlineCoverage outlineCoverage;
    juce::AudioProcessorValueTreeState* tree;
    juce::String parameterId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterSectionBase)
};
