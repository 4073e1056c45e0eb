#pragma once

#include "platform/MessageTimer.h"

#include "ui/foundation/ThemeManager.h"
#include "ui/views/SharedMetering.h"
#include "ui/widgets/ControlFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The layout the stereo-field holders share; viewWidthFactor is 1 for a square view, 2 for a double-width one. */
struct StereoFieldHolderLayout
{
    juce::Rectangle<int> view, title, polarity, balance;
    int s = 0, blockWidth = 0, blockHeight = 0;
    /** The title and then the balance meter are left out where keeping them would take the view below
        smallestSide and make it smaller; the title also where it is wider (titleWidth) than the room over the
        view. One left out keeps the box it would have. */
    bool showTitle = true, showBalance = true;

    static constexpr int smallestSide = ControlFit::smallestPlotSide;

    static StereoFieldHolderLayout compute (int width, int height, int viewWidthFactor, int titleWidth = 0);

private:
    static StereoFieldHolderLayout computeWith (int width, int height, int viewWidthFactor, bool withTitle,
                                                bool withBalance);
};

/** The correlation and balance meters and the title a stereo-field holder shows around its view. */
struct StereoFieldHolderParts
{
    SharedMetering::PolarityLineDisplay polarityDisplay;
    SharedMetering::StereoBalanceDisplay balanceDisplay;
    juce::Label titleLabel;

    /** Makes the view, then the meters and the title, visible children of the holder. */
    void addTo (juce::Component& holder, juce::Component& view);
    /** Sets the centred title in the primary text colour. */
    void setTitle (const juce::String& text);
    /** Shows the translation of the key as the title, and again after each change of language
        that followLanguage sees. */
    void setTitleKey (const char* key);
    /** Fetches the title again when the interface language changed since it was last fetched. */
    void followLanguage();
    /** Places the view, title and meters with StereoFieldHolderLayout over the holder's size. */
    void layOut (const juce::Component& holder, juce::Component& view, int viewWidthFactor);
    void updateMeters();
    void refreshTitleColour();

    const char* titleKey = nullptr;
    juce::String titleLanguage;
    juce::Component* holder = nullptr;
};

/** A stereo-field view held with its correlation and balance meters and its title, which follow the signal and the
    language on a tick while the holder is shown. */
class StereoFieldHolder : public juce::Component, public platform::MessageTimer, public Theme::ThemeRefreshable
{
public:
    ~StereoFieldHolder() override { stopTimer(); }

    SharedMetering::PolarityLineDisplay& getPolarityDisplay() noexcept { return parts.polarityDisplay; }
    SharedMetering::StereoBalanceDisplay& getBalanceDisplay() noexcept { return parts.balanceDisplay; }
    juce::Label& getTitleLabel() noexcept { return parts.titleLabel; }

    void resized() override { parts.layOut (*this, heldView, widthFactor); }
    void paint (juce::Graphics&) override {}
    void visibilityChanged() override;
    void timerCallback() override;
    void refreshTheme() override;

protected:
    /** For the view, a member of the holder (made after this), 1 for a square view or 2 for a double-width one. */
    StereoFieldHolder (juce::Component& view, int viewWidthFactor, int tickInterval)
        : heldView (view), widthFactor (viewWidthFactor), interval (tickInterval)
    {
    }

    /** Shows the view, the meters and the title, once the view is made. */
    void hold (const char* titleKey);

    StereoFieldHolderParts parts;

private:
    juce::Component& heldView;
    const int widthFactor, interval;
};
