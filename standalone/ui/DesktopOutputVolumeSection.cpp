/*
 * Shows and sets the system volume of the output device that the standalone program plays through,
 * with a title, the device name and a slider. A timer and the device manager's change messages
 * both lead to refreshFromSystem, which compares the system's state with the stored one and
 * touches only what differs. Drags go the other way, from the slider's handler straight to the
 * platform layer. Outside the standalone program the constructor returns early and volumeSlider
 * stays null, so methods test that pointer before using it.
 */
#include "platform/OutputVolume.h"
#include "standalone/ui/AudioSettingsDrawerPanel.h"
#include "standalone/ui/StandaloneAccess.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/panels/InvisibleScrollViewport.h"

using Section = AudioSettingsDrawerPanel::DesktopOutputVolumeSection;

namespace
{
constexpr int pollIntervalMs = 500;

// Looked up anew at each use instead of being kept, so callers must handle null each time.
juce::AudioDeviceManager* holderDeviceManager()
{
    auto* access = StandaloneAccess::getInstance();
    return access != nullptr ? access->getHolderDeviceManager() : nullptr;
}
} // namespace

//==============================================================================
void Section::VolumeSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float,
                                                         float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const juce::Rectangle<float> track ((float) x, (float) y, (float) width, (float) height);
    const auto radius = (float) height * 0.5f;
    g.setColour (juce::Colour (0x4c999999));
    g.fillRoundedRectangle (track, radius);

    // Share of the track to fill; an empty range gives 0 instead of a division by zero. At width
    // 200 and value 0.25 the fill is 50 wide.
    const auto range = slider.getRange();
    const auto p = range.getLength() > 0.0
                       ? juce::jlimit (0.0, 1.0, (slider.getValue() - range.getStart()) / range.getLength())
                       : 0.0;
    const auto fw = (float) width * (float) p;
    if (fw <= 0.0f)
        return;

    // Mute is asked of the system while painting, so a mute change becomes visible only when
    // something repaints the slider; refreshFromSystem does that.
    if (platform::isSystemOutputMuted())
        g.setColour (ThemeColours::textOnThemeA15V4);
    else
        g.setGradientFill (juce::ColourGradient (ThemeColours::accentPrimaryMatchedAlpha, (float) x, (float) y,
                                                 ThemeColours::accentPrimaryBrightMatchedAlpha, (float) x + fw,
                                                 (float) (y + height), false));

    juce::Path fill;
    fill.addRoundedRectangle (track.withWidth (fw), radius);
    g.fillPath (fill);
}

// Gives the slider its full bounds, without the stock indent for a thumb, so the fill ends where
// the mouse is and 0 and 1 lie exactly at the edges.
juce::Slider::SliderLayout Section::VolumeSliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { 0, 0, slider.getWidth(), slider.getHeight() };
    return layout;
}

//==============================================================================
Section::DesktopOutputVolumeSection (juce::AudioProcessorValueTreeState& state)
    : valueTreeState (state), standaloneForm (StandaloneAccess::getInstance() != nullptr)
{
    // Only the standalone program has a device whose system volume this shows.
    if (! standaloneForm)
        return;

    titleLabel.setFont (makeFont (14.0f, true));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    // Lets the mouse through to the section, whose tooltip explains an unavailable volume; the
    // label would answer with its own empty one.
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);

    deviceLabel.setFont (makeFont (11.0f, false));
    deviceLabel.setJustificationType (juce::Justification::centredLeft);
    deviceLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (deviceLabel);

    sliderLookAndFeel = std::make_unique<VolumeSliderLookAndFeel>();
    volumeSlider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    volumeSlider->setLookAndFeel (sliderLookAndFeel.get());
    volumeSlider->setRange (0.0, 1.0, 0.01);
    volumeSlider->setDoubleClickReturnValue (false, 0.0);
    volumeSlider->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Only changes made on the slider itself may reach the system; values set through
    // setSliderQuietly are held back by the flag.
    volumeSlider->onValueChange = [safe = juce::Component::SafePointer<Section> (this)]
    {
        if (safe != nullptr && ! safe->ignoreSliderChange && safe->volumeSlider != nullptr)
            platform::setSystemOutputVolume ((float) safe->volumeSlider->getValue());
    };
    addAndMakeVisible (*volumeSlider);

    if (auto* manager = holderDeviceManager())
    {
        // The target must be set before the queries below, since they ask about the targeted
        // device. Storing the name first also keeps refreshTexts from putting the fallback name in
        // its place.
        manager->addChangeListener (this);
        outputDeviceName = manager->getAudioDeviceSetup().outputDeviceName;
        targetHolderDevice();
    }

    forceVolumeSlider = isVolumeSliderForced (valueTreeState);
    // These starting values make refreshFromSystem see no difference on its first run, so the
    // enabled state, tooltip and device label are set explicitly here.
    unavailableReason = platform::whySystemOutputUnavailable();
    endpointAvailable = unavailableReason == platform::OutputVolumeUnavailable::none;
    lastMuted = platform::isSystemOutputMuted();

    // Usable exactly when there is something to set: without an endpoint a drag would move the
    // slider while nothing changes.
    volumeSlider->setEnabled (endpointAvailable || forceVolumeSlider);

    refreshTexts();
    refreshFromSystem();
    updateDeviceLabel();

    titleLabel.setColour (juce::Label::textColourId, ThemeColours::textOnTheme);
    deviceLabel.setColour (juce::Label::textColourId, ThemeColours::textOnTheme.withAlpha ((juce::uint8) 0xad));
    volumeSlider->repaint();
    repaint();

    // A component under construction is not showing yet, so this leaves the timer stopped; polling
    // begins when updatePollingState runs again with the section on screen.
    updatePollingState();
}

Section::~DesktopOutputVolumeSection()
{
    stopTimer();
    if (standaloneForm)
        if (auto* manager = holderDeviceManager())
            manager->removeChangeListener (this);

    if (volumeSlider != nullptr)
    {
        // The slider holds a plain pointer to its look-and-feel, which must be detached before
        // that object is destroyed.
        volumeSlider->onValueChange = nullptr;
        volumeSlider->setLookAndFeel (nullptr);
    }
}

// Moves the slider without writing the value back to the system. Needs a slider: both callers test
// for null first.
void Section::setSliderQuietly (double value)
{
    ignoreSliderChange = true;
    volumeSlider->setValue (value, juce::dontSendNotification);
    ignoreSliderChange = false;
}

void Section::targetHolderDevice()
{
    if (auto* manager = holderDeviceManager())
        platform::setTargetOutputDevice (manager->getCurrentAudioDeviceType(),
                                         manager->getAudioDeviceSetup().outputDeviceName);
}

// Depends on the reason alone, so a forced slider can be enabled while the tooltip still explains
// the missing control.
void Section::updateUnavailableTooltip()
{
    switch (unavailableReason)
    {
        case platform::OutputVolumeUnavailable::jackServer:
            setTooltip (LocaleManager::getInstance().translate ("audio_settings_output_volume_jack_tooltip"));
            break;
        case platform::OutputVolumeUnavailable::noControl:
            setTooltip (LocaleManager::getInstance().translate ("audio_settings_output_volume_unknown_tooltip"));
            break;
        case platform::OutputVolumeUnavailable::none: setTooltip ({}); break;
    }
}

void Section::refreshFromSystem()
{
    if (auto* manager = standaloneForm ? holderDeviceManager() : nullptr)
    {
        const auto name = manager->getAudioDeviceSetup().outputDeviceName;
        // Repeated on each refresh, ahead of the queries below, so they follow a switch to another
        // device or device type.
        targetHolderDevice();
        // While the fallback is shown, the stored text differs from the manager's empty name, so
        // this branch runs on each refresh and puts the fallback back.
        if (name != outputDeviceName)
        {
            outputDeviceName = name;
            showingFallbackName = name.isEmpty();
            updateDeviceLabel();
        }
    }

    const auto reason = platform::whySystemOutputUnavailable();
    if (reason != unavailableReason)
    {
        unavailableReason = reason;
        if (volumeSlider != nullptr)
            updateUnavailableTooltip();
    }

    const auto available = reason == platform::OutputVolumeUnavailable::none;
    if (available != endpointAvailable)
    {
        endpointAvailable = available;
        if (volumeSlider != nullptr)
            volumeSlider->setEnabled (endpointAvailable || forceVolumeSlider);
    }

    if (volumeSlider == nullptr)
        return;

    if (endpointAvailable || forceVolumeSlider)
    {
        const auto v = platform::getSystemOutputVolume();
        // Half of the slider's 0.01 step. A system volume of 0.504 is shown as 0.50, and the
        // difference of 0.004 must not count as a change at every poll.
        if (std::abs (v - (float) volumeSlider->getValue()) > 0.005f)
            setSliderQuietly (v);

        const auto muted = platform::isSystemOutputMuted();
        // Nothing more to draw here: a moved slider has already repainted itself. Without a usable
        // endpoint this block is skipped, the slider keeps its last value and is repainted each
        // time.
        if (muted == lastMuted)
            return;
        lastMuted = muted;
    }
    volumeSlider->repaint();
}

void Section::updateDeviceLabel()
{
    // The fallback is stored in the same field as a real name, so showingFallbackName is what
    // tells them apart later.
    if (outputDeviceName.isEmpty())
    {
        outputDeviceName = LocaleManager::getInstance().translate ("audio_settings_system_output_label");
        showingFallbackName = true;
    }
    deviceLabel.setText (outputDeviceName, juce::dontSendNotification);
}

void Section::refreshTexts()
{
    titleLabel.setText (LocaleManager::getInstance().translate ("audio_settings_output_volume_title"),
                        juce::dontSendNotification);
    if (volumeSlider != nullptr)
        updateUnavailableTooltip();
    // A real device name is not translated and stays; only the fallback has to be fetched again in
    // the current language.
    if (outputDeviceName.isNotEmpty() && ! showingFallbackName)
        return;

    outputDeviceName = LocaleManager::getInstance().translate ("audio_settings_system_output_label");
    showingFallbackName = true;
    deviceLabel.setText (outputDeviceName, juce::dontSendNotification);
}

void Section::resized()
{
    // Height is given out from the top: title, device name, gap, slider. At height 68, 52 remain
    // inside the margins: 20, 16, 6 and 10. At height 40 only 24 remain, so the title takes 20,
    // the name 4 and the slider nothing.
    const auto w = juce::jmax (0, getWidth() - 24);
    const auto h = juce::jmax (0, getHeight() - 16);
    const auto t = juce::jmin (20, h);
    const auto d = juce::jmax (0, juce::jmin (16, h - t));
    const auto remaining = h - t - d;
    const auto gap = juce::jmax (0, juce::jmin (6, remaining));

    titleLabel.setBounds (12, 8, w, t);
    deviceLabel.setBounds (12, 8 + t, w, d);
    if (volumeSlider != nullptr)
        volumeSlider->setBounds (12, 8 + t + d + gap, w, juce::jmax (0, juce::jmin (10, remaining - gap)));
}

void Section::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (ThemeColours::textOnTheme.withAlpha ((juce::uint8) 0x0f));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 12.0f);
    g.setColour (ThemeColours::textOnTheme.withAlpha ((juce::uint8) 0x14));
    // Inset by half a pixel so the one-pixel outline lies wholly inside the bounds.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 12.0f, 1.0f);
}

void Section::refreshTheme()
{
    // Labels keep the colours they were given, so a theme change must set them again; paint reads
    // the theme's colours afresh.
    titleLabel.setColour (juce::Label::textColourId, ThemeColours::textOnTheme);
    deviceLabel.setColour (juce::Label::textColourId, ThemeColours::textOnTheme.withAlpha ((juce::uint8) 0xad));
    if (volumeSlider != nullptr)
        volumeSlider->repaint();
    repaint();
}

// Call after anything that changes pollingActive or visibility. Stopping first makes repeated
// calls harmless.
void Section::updatePollingState()
{
    stopTimer();
    if (volumeSlider != nullptr && pollingActive && isShowing())
        startTimer (pollIntervalMs);
}

void Section::timerCallback()
{
    // Stops itself once hidden or inactive, and only updatePollingState starts it again.
    if (volumeSlider != nullptr && pollingActive && isShowing())
        refreshFromSystem();
    else
        stopTimer();
}

void Section::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        refreshFromSystem();
        return;
    }
    // The section may be destroyed before the posted call runs; the safe pointer is then null and
    // the call does nothing.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<Section> (this)]
        {
            if (safe != nullptr)
                safe->refreshFromSystem();
        });
}

void Section::registerDemoTargets (TargetRegistry& registry, const juce::String& sectionId,
                                   const juce::String& sliderId)
{
    // The panel is registered in either form, the slider only where one exists.
    if (sectionId.isNotEmpty())
        registry.registerPanel (sectionId, this, {});

    if (volumeSlider == nullptr || sliderId.isEmpty())
        return;

    using Safe = juce::Component::SafePointer<Section>;
    TargetRegistry::Target target;
    target.component = volumeSlider.get();
    // The registry may keep these callbacks longer than the section lives, so they hold safe
    // pointers; reading afterwards gives a void value.
    target.getValue = [safe = Safe (this)]() -> juce::var
    {
        if (safe != nullptr && safe->volumeSlider != nullptr)
            return safe->volumeSlider->getValue();
        return {};
    };
    target.setValue = [safe = Safe (this)] (const juce::var& value)
    {
        // Off the message thread the section is looked at only once the call arrives there.
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            if (safe != nullptr)
                safe->applyVolumeFromTarget (value);
            return;
        }
        juce::MessageManager::callAsync (
            [safe, value]
            {
                if (safe != nullptr)
                    safe->applyVolumeFromTarget (value);
            });
    };
    target.description = "Adjust the desktop system output volume shown above the audio settings controls.";
    target.kind = "slider";
    registry.setTarget (sliderId, target);
}

void Section::applyVolumeFromTarget (const juce::var& value)
{
    if (volumeSlider == nullptr)
        return;
    // Out-of-range values are clamped, 1.4 to 1.0. The system is set directly because the quiet
    // slider update does not trigger the handler. For 0.427 the system gets 0.427 and the slider
    // shows 0.43, close enough that the next poll leaves it alone.
    const auto v = juce::jlimit (0.0, 1.0, (double) value);
    platform::setSystemOutputVolume ((float) v);
    setSliderQuietly (v);
}
