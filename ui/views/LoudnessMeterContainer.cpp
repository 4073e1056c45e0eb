/*
 * Shows loudness for input, output and their difference in tile sections, with peak sections for
 * input and output and two toggles for switching the meter on and resetting it. The container's 16
 * ms timer loads the processor's readings, smooths them into displayValues and asks the sections
 * to refresh. The sections hold no link to the processor: they pull through small functions that
 * read displayValues, six places for the input followed by six for the output. The tile sections
 * also share one clock, which sleeps while none of them is visible and is woken by painting. A
 * tile section takes new values at most every 100 ms unless told to update at once, and sets a
 * label only when its text differs.
 */
#include "ui/views/LoudnessMeterContainer.h"

#include "core/NEVOLimiterAudioProcessor.h"
#include "core/AnalysisTaps.h"
#include "ui/foundation/ViewBackground.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/VisibleInTree.h"
#include "core/MainParameterTable.h"
#include "ui/views/ComponentPicture.h"

#include <algorithm>
#include <cmath>
#include <vector>

/** The timer of every loudness tile section, in the order they were made. Message thread only. */
class LoudnessTileClock : private platform::MessageTimer
{
public:
    // The section goes into the list before wake, which starts no timer for an empty list.
    // Pointers are not owned: each section must call remove before it goes, as its destructor
    // does.
    void add (LoudnessQuadValueSection& section)
    {
        sections.push_back (&section);
        wake();
    }

    /** Ticks again after a tick found no section shown (a section painted again calls this). */
    void wake()
    {
        if (! isTimerRunning() && ! sections.empty())
            startTimer (LoudnessQuadValueSection::tickIntervalMs);
    }

    void remove (LoudnessQuadValueSection& section)
    {
        sections.erase (std::remove (sections.begin(), sections.end(), &section), sections.end());
        if (sections.empty())
            stopTimer();
    }

private:
    void timerCallback() override
    {
        // With every section hidden (a tile or host not shown) the clock sleeps until one is painted again.
        bool anyShown = false;
        // Goes by index and reads the size anew each round, so that a list that grows during a
        // tick leaves no stale iterator behind.
        for (size_t i = 0; i < sections.size(); ++i)
            if (isVisibleInTree (*sections[i]))
            {
                anyShown = true;
                sections[i]->timerCallback();
            }
        // Nothing in the clock notices when a section shows again, so a stopped timer relies on a
        // call of wake from painting or on a newly added section.
        if (! anyShown)
            stopTimer();
    }

    std::vector<LoudnessQuadValueSection*> sections;
};

namespace
{
const char* const refreshSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" height="24">)"
    R"(<path d="M0 0h24v24H0z" fill="none"/>)"
    R"(<path fill="#ffffff" d="M17.65 6.35C16.2 4.9 14.21 4 12 4c-4.42 0-7.99 3.58-7.99 8s3.57 8 7.99 8c3.73 0 )"
    R"(6.84-2.55 7.73-6h-2.08c-.82 2.33-3.04 4-5.65 4-3.31 0-6-2.69-6-6s2.69-6 6-6c1.66 0 3.14.69 4.22 1.78L13 )"
    R"(11h7V4l-2.35 2.35z"/></svg>)";

// These tables, the English ones below and the section's four providers share one order:
// momentary, short term, integrated, range. An entry moved in one must move in the others.
const char* const tooltipKeys[] = { "loudnessmeter_momentary_tooltip", "loudnessmeter_short_term_tooltip",
                                    "loudnessmeter_integrated_tooltip", "loudnessmeter_lra_tooltip" };
const char* const nameKeys[] = { "loudnessmeter_momentary", "loudnessmeter_short_term", "loudnessmeter_integrated",
                                 "loudnessmeter_lra" };
const char* const unitKeys[] = { "loudnessmeter_lufs", "loudnessmeter_lufs", "loudnessmeter_lufs", "loudnessmeter_lu" };

/** A translation, or the English text when the key is missing. */
juce::String translated (const char* key, const char* english)
{
    const auto text = LocaleManager::getInstance().translate (key);
    const juce::String k (key);
    // An empty text, the key itself or the key in square brackets counts as missing. The tooltips
    // go through tr instead and have no English text here to fall back on.
    return text.isEmpty() || text == k || text == "[" + k + "]" ? juce::String (english) : text;
}

const char* const nameEnglish[] = { "Momentary", "Short Term", "Integrated", "LRA" };
const char* const unitEnglish[] = { "LUFS", "LUFS", "LUFS", "LU" };

} // namespace

//==============================================================================
LoudnessQuadValueSection::LoudnessQuadValueSection (const juce::String& titleIn, Provider momentary, Provider shortTerm,
                                                    Provider integrated, Provider range)
    : RoundedPanelBase (15.0f), title (titleIn), providers { std::move (momentary), std::move (shortTerm),
                                                             std::move (integrated), std::move (range) }
{
    setOutlineThickness (1.4f);
    // Card, names and values change at most every 100 ms: the whole section is kept as one picture, of which a
    // changed value paints only its label again.
    setSurfaceCached (true);
    setCachedComponentImage (new ComponentPicture (*this, &overBackdrop));

    // The tiles are added before the labels so that they lie beneath them. They carry the
    // tooltips, and the labels let the mouse through to them.
    for (size_t i = 0; i < 4; ++i)
    {
        addAndMakeVisible (tiles[i]);
    }

    const auto setup = [this] (juce::Label& label, const juce::Font& font)
    {
        label.setFont (font);
        label.setJustificationType (juce::Justification::centred);
        label.setBorderSize ({ 0, 0, 0, 0 });
        // A scale of 1 keeps a label from squeezing its text when it is too wide.
        label.setMinimumHorizontalScale (1.0f);
        label.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    };
    setup (titleLabel, makeFont (16.0f));
    for (size_t i = 0; i < 4; ++i)
    {
        setup (nameLabels[i], makeFont (13.0f, true));
        setup (unitLabels[i], makeFont (10.0f));
        setup (valueLabels[i], makeFont (18.0f, true));
    }

    updateTexts();
    applyLabelColours();
    // The labels start with the formatted starting values, and cachedTexts with the same strings,
    // so the first update sets only what differs.
    for (size_t i = 0; i < 4; ++i)
    {
        cachedTexts[i] = formatValue (lastValues[i]);
        valueLabels[i].setText (cachedTexts[i], juce::dontSendNotification);
    }
    // Joined last, when the labels have their texts and colours, since both the theme and the
    // clock call back into them.
    Theme::ThemeManager::getInstance().addChangeListener (this);
    tickClock->add (*this);
}

// Being painted is taken as the sign that the section shows, so it wakes the shared clock. While
// the kept picture is reused this may not run, which is why the container's paint wakes the clock
// too.
void LoudnessQuadValueSection::paint (juce::Graphics& g)
{
    RoundedPanelBase::paint (g);
    wakeClock();
}

void LoudnessQuadValueSection::wakeClock() { tickClock->wake(); }

void LoudnessQuadValueSection::setViewBackdrop (const ViewBackdrop* backdrop)
{
    if (overBackdrop.bind (backdrop))
    {
        updateOpaqueness();
        repaint();
    }
}

// The scale comes from the section's kept picture; 0 is passed when the cached image is of another
// kind or there is none. The container calls this on each of its ticks while it has a parent.
void LoudnessQuadValueSection::updateOpaqueness()
{
    const auto* picture = dynamic_cast<const ComponentPicture*> (getCachedComponentImage());
    overBackdrop.updateOpaqueness (*this, picture != nullptr ? picture->getPaintScale() : 0.0f);
}

// Leaves the clock and the theme first, so neither can call into a section whose labels are going.
LoudnessQuadValueSection::~LoudnessQuadValueSection()
{
    tickClock->remove (*this);
    Theme::ThemeManager::getInstance().removeChangeListener (this);
}

void LoudnessQuadValueSection::changeListenerCallback (juce::ChangeBroadcaster*)
{
    applyLabelColours();
    repaint();
}

// One decimal, so -23.46 gives -23.5. Values of -99 and below, infinities and NaN give three
// dashes.
juce::String LoudnessQuadValueSection::formatValue (float value)
{
    if (! std::isfinite (value) || value <= -99.0f)
        return "---";
    return juce::String (value, 1);
}

void LoudnessQuadValueSection::setTitle (const juce::String& newTitle)
{
    title = newTitle;
    updateTexts();
}

void LoudnessQuadValueSection::updateTexts()
{
    titleLabel.setText (title, juce::dontSendNotification);
    for (size_t i = 0; i < 4; ++i)
    {
        nameLabels[i].setText (translated (nameKeys[i], nameEnglish[i]), juce::dontSendNotification);
        unitLabels[i].setText (translated (unitKeys[i], unitEnglish[i]), juce::dontSendNotification);
        tiles[i].setTooltip (tr (tooltipKeys[i]));
    }
}

void LoudnessQuadValueSection::applyLabelColours()
{
    const auto text = ThemeColours::primaryText;
    titleLabel.setColour (juce::Label::textColourId, text);
    for (size_t i = 0; i < 4; ++i)
    {
        nameLabels[i].setColour (juce::Label::textColourId, text);
        valueLabels[i].setColour (juce::Label::textColourId, text);
        unitLabels[i].setColour (juce::Label::textColourId, juce::Colour (0xff808080));
    }
}

// Reached from both the shared clock and the container's timer; the 100 ms limit is what keeps the
// two from doing the work twice. Passing true skips the limit, as a reset needs its values shown
// at once.
void LoudnessQuadValueSection::updateValues (bool immediately)
{
    if (getParentComponent() == nullptr)
        return;

    const auto now = clock();
    // A last time of 0 means there was no update yet, so the first call goes through. After an
    // update at 1000 ms a call at 1064 is turned away and one at 1112 is taken.
    if (! immediately && lastUpdateMs != 0 && now - lastUpdateMs < 100u)
        return;

    lastUpdateMs = now;
    applyLabelColours();
    for (size_t i = 0; i < 4; ++i)
    {
        // An empty provider leaves the last value standing.
        if (providers[i])
            lastValues[i] = providers[i]();
        const auto text = formatValue (lastValues[i]);
        // The rounded text is compared and not the value: a move from -14.02 to -14.04 stays at
        // -14.0 and repaints nothing, so the kept picture can be used again.
        if (text != cachedTexts[i])
        {
            cachedTexts[i] = text;
            valueLabels[i].setText (text, juce::dontSendNotification);
        }
    }
}

void LoudnessQuadValueSection::timerCallback()
{
    if (isVisibleInTree (*this))
        updateValues();
}

// The title takes up to 20 pixels and a gap of 2, and four tiles share the rest. Each height is
// cut to what is left, so a low section gives empty labels and not negative sizes.
void LoudnessQuadValueSection::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto t = juce::jmin (h, 20);
    titleLabel.setBounds (0, 0, w, t);
    auto y = t + juce::jmin (h - t, 2);
    const auto rest = h - y;
    const auto q = rest / 4;

    for (size_t i = 0; i < 4; ++i)
    {
        const auto left = h - y;
        // The last tile takes what the division leaves over: at a height of 325 the rest is 303,
        // so three tiles get 75 pixels and the fourth 78.
        const auto tileH = i < 3 ? juce::jmin (q, left) : left;
        tiles[i].setBounds (0, y, w, tileH);
        const auto n = juce::jmin (tileH, 18);
        const auto v = juce::jmin (tileH - n, 22);
        nameLabels[i].setBounds (0, y, w, n);
        valueLabels[i].setBounds (0, y + n, w, v);
        unitLabels[i].setBounds (0, y + n + v, w, juce::jmin (tileH - n - v, 14));
        y += tileH;
    }
    applyLabelColours();
}

//==============================================================================
LoudnessMeterContainer::LoudnessMeterContainer (const juce::String& nameIn, NEVOLimiterAudioProcessor& p,
                                                juce::AudioProcessorValueTreeState& treeIn, juce::LookAndFeel*,
                                                Source sourceIn, bool drawBackgroundIn)
    : RoundedPanelBase (15.0f), source (sourceIn), name (nameIn), processor (p), tree (treeIn),
      drawBackground (drawBackgroundIn)
{
    // A new target is reached over six ticks, about 96 ms at the timer's 16 ms. Setting current
    // and target together makes the readouts start at their initial values without a ramp.
    for (size_t i = 0; i < smoothers.size(); ++i)
    {
        smoothers[i].reset (6);
        smoothers[i].setCurrentAndTargetValue (initialValues[i]);
    }
    LocaleManager::getInstance().addListener (this);

    setOutlineThickness (drawBackground ? 1.4f : 0.0f);
    setFillTransparent (! drawBackground);

    // Only the auxiliary source with a drawn background gets this child. It may still come back
    // null, so later uses test the pointer. It goes to the back so that the sections lie over it.
    if (source == Source::auxiliary && drawBackground)
    {
        background = makeViewBackground (tree, false);
        if (background != nullptr)
        {
            addAndMakeVisible (*background);
            background->toBack();
        }
    }

    // Ticks that come before the panel has a parent return at once and leave the readouts alone.
    startTimer (16);

    // Both helpers return functions that look into displayValues when called, so a section gets
    // the current number at each update. They hold this container's address, so a section must not
    // outlive it.
    const auto value = [this] (size_t index) { return [this, index] { return displayValues[index]; }; };
    // Output minus input, the output lying six places further on: with -14 at the output and -20
    // at the input the tile shows 6.0.
    const auto delta = [this] (size_t index)
    { return [this, index] { return displayValues[index + 6] - displayValues[index]; }; };

    // first is where a block starts in displayValues. The peak values are its fifth and sixth
    // entries: 4 and 5 for the input, 10 and 11 for the output.
    const auto makePeaks = [&] (const juce::String& title, size_t first)
    {
        return std::make_unique<MeterSectionWithSlider> (title, value (first + 4), value (first + 5), value (first + 4),
                                                         value (first + 5), value (first + 4), value (first + 5), &tree,
                                                         juce::String(), false, false,
                                                         translated ("loudnessmeter_true_peak", "True Peak"));
    };

    const auto input = translated ("loudnessmeter_input", "INPUT");
    const auto output = translated ("loudnessmeter_output", "OUTPUT");
    inputTiles = std::make_unique<LoudnessQuadValueSection> (input, value (0), value (1), value (2), value (3));
    addAndMakeVisible (*inputTiles);
    inputPeaks = makePeaks (input, 0);
    addAndMakeVisible (*inputPeaks);
    outputTiles = std::make_unique<LoudnessQuadValueSection> (output, value (6), value (7), value (8), value (9));
    addAndMakeVisible (*outputTiles);
    outputPeaks = makePeaks (output, 6);
    addAndMakeVisible (*outputPeaks);
    deltaTiles = std::make_unique<LoudnessQuadValueSection> (translated ("loudnessmeter_delta", "DELTA"), delta (0),
                                                             delta (1), delta (2), delta (3));
    addAndMakeVisible (*deltaTiles);

    enableToggle = std::make_unique<ToggleButtonContainer> (juce::String());
    enableToggle->setCompactSize();
    enableToggle->setLayoutStyle (2);
    enableToggle->setTooltip (tr ("loudnessmeter_enable_tooltip"));
    // Without the parameter the toggle is left unbound, and timerCallback then treats the meter as
    // switched on.
    if (tree.getParameter (ParamId::loudnessMeterEnabled) != nullptr)
        enableAttachment = bindParameter (tree, ParamId::loudnessMeterEnabled, enableToggle->toggle);
    addAndMakeVisible (*enableToggle);

    resetToggle = std::make_unique<ToggleButtonContainer> (juce::String());
    resetToggle->setCompactSize();
    resetToggle->setLayoutStyle (2);
    resetToggle->setIconSvg (refreshSvg);
    resetToggle->setTooltip (tr ("loudnessmeter_reset_tooltip"));
    {
        // The pointer turns null when the container is deleted, so a late click does nothing.
        juce::Component::SafePointer<LoudnessMeterContainer> safe (this);
        resetToggle->toggle.onClick = [safe]
        {
            if (safe != nullptr)
                safe->resetMeasurements();
        };
    }
    addAndMakeVisible (*resetToggle);
}

// The timer and the locale listener stop first, so no callback meets missing sections. The
// attachment goes before the toggle it is bound to, and the sections go while the values their
// functions read still exist.
LoudnessMeterContainer::~LoudnessMeterContainer()
{
    stopTimer();
    LocaleManager::getInstance().removeListener (this);
    enableAttachment.reset();
    resetToggle.reset();
    enableToggle.reset();
    deltaTiles.reset();
    outputPeaks.reset();
    outputTiles.reset();
    inputPeaks.reset();
    inputTiles.reset();
    background.reset();
}

void LoudnessMeterContainer::setViewBackdrop (const ViewBackdrop* backdrop)
{
    // The host's image stands for what lies under the tiles only while the panel paints nothing of its own there.
    for (auto* tiles : { inputTiles.get(), outputTiles.get(), deltaTiles.get() })
        tiles->setViewBackdrop (drawBackground ? nullptr : backdrop);
}

void LoudnessMeterContainer::timerCallback()
{
    if (getParentComponent() == nullptr)
        return;
    // Done before the test of the enable parameter, so opaqueness keeps up with the backdrop while
    // the meter is off.
    for (auto* tiles : { inputTiles.get(), outputTiles.get(), deltaTiles.get() })
        tiles->updateOpaqueness();
    // While switched off, the readouts stay at their last values; nothing is cleared here.
    if (auto* enabled = tree.getParameter (ParamId::loudnessMeterEnabled);
        enabled != nullptr && enabled->getValue() <= 0.5f)
        return;

    // One load per tick, so every value shown comes from the same set of readings.
    const auto readings = processor.getAnalysisTaps().getLoudnessReadings().load();
    for (size_t i = 0; i < readings.size(); ++i)
    {
        auto v = readings[i];
        if (! std::isfinite (v))
        {
            const auto k = i % 6;
            v = k < 3 ? -60.0f : (k == 3 ? 0.0f : -100.0f);
        }
        if (v != smoothers[i].getTargetValue())
            smoothers[i].setTargetValue (v);
        // Called on every tick, also with an unchanged target, because each call moves the ramp by
        // one step.
        displayValues[i] = smoothers[i].getNextValue();
    }

    if (getParentComponent() == nullptr)
        return;
    // The tiles hold back to one update per 100 ms by themselves, while the peak sections are
    // refreshed on each tick.
    inputTiles->updateValues();
    inputPeaks->refreshDisplay();
    outputTiles->updateValues();
    outputPeaks->refreshDisplay();
    deltaTiles->updateValues();
}

// The processor is reset before the readouts, so that the next tick does not bring back values
// from before the reset. The toggle is put back without a notification, which makes it act as a
// push button.
void LoudnessMeterContainer::resetMeasurements()
{
    processor.resetLoudnessMeasurement();
    resetReadouts();
    resetToggle->toggle.setToggleState (false, juce::dontSendNotification);
}

// Sets the smoothers' current values as well as their targets, so the readouts jump to the initial
// values and do not glide there from the old ones. Without a parent nothing is touched.
void LoudnessMeterContainer::resetReadouts()
{
    if (getParentComponent() == nullptr)
        return;
    displayValues = initialValues;
    for (size_t i = 0; i < smoothers.size(); ++i)
    {
        smoothers[i].reset (6);
        smoothers[i].setCurrentAndTargetValue (initialValues[i]);
    }
    inputTiles->updateValues (true);
    inputPeaks->refreshDisplay();
    outputTiles->updateValues (true);
    outputPeaks->refreshDisplay();
    deltaTiles->updateValues (true);
    if (isVisible())
        repaint();
}

// May be called off the message thread. The labels may be changed only on it, so the work is then
// posted there, and dropped if the container is gone by the time it runs.
void LoudnessMeterContainer::localeChanged()
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        applyLocale();
        return;
    }
    juce::Component::SafePointer<LoudnessMeterContainer> safe (this);
    juce::MessageManager::callAsync (
        [safe]
        {
            if (safe != nullptr)
                safe->applyLocale();
        });
}

void LoudnessMeterContainer::applyLocale()
{
    if (getParentComponent() == nullptr)
        return;
    const auto input = translated ("loudnessmeter_input", "INPUT");
    const auto output = translated ("loudnessmeter_output", "OUTPUT");
    const auto truePeak = translated ("loudnessmeter_true_peak", "True Peak");
    // For a tile section a new title also fetches its names, units and tooltips again, while the
    // peak sections need their own refreshTexts below.
    inputTiles->setTitle (input);
    inputPeaks->setTitle (input);
    inputPeaks->setBadgeText (truePeak);
    outputTiles->setTitle (output);
    outputPeaks->setTitle (output);
    outputPeaks->setBadgeText (truePeak);
    deltaTiles->setTitle (translated ("loudnessmeter_delta", "DELTA"));
    inputPeaks->refreshTexts();
    outputPeaks->refreshTexts();
    enableToggle->setTooltip (tr ("loudnessmeter_enable_tooltip"));
    resetToggle->setTooltip (tr ("loudnessmeter_reset_tooltip"));
    repaint();
}

void LoudnessMeterContainer::resized()
{
    if (background != nullptr)
        background->setBounds (getLocalBounds());

    auto content = getLocalBounds();
    // A margin of 10 pixels on each side. The right and bottom margins are measured after the left
    // and top ones are taken, so a very small panel ends with an empty area.
    if (source == Source::auxiliary && drawBackground)
    {
        const auto l = juce::jmin (10, content.getWidth());
        content.removeFromLeft (l);
        content.removeFromRight (juce::jmin (10, content.getWidth()));
        const auto t = juce::jmin (10, content.getHeight());
        content.removeFromTop (t);
        content.removeFromBottom (juce::jmin (10, content.getHeight()));
    }

    auto x = content.getX();
    const auto top = content.getY(), h = content.getHeight();
    // The sections at their whole width; one that would reach past the area is left out, the last ones first.
    const auto place = [&] (juce::Component& c, int gap)
    {
        // x moves on even past a hidden section, so those after it are hidden too. In an area 300
        // wide the sections end at 101, 208 and 315: the first two show and the rest do not.
        c.setBounds (x, top, 101, h);
        c.setVisible (c.getRight() <= content.getRight());
        x += 101 + gap;
    };
    // With the gaps the five sections take 534 pixels, so the toggles need an area at least 564
    // wide.
    place (*inputTiles, 6);
    place (*inputPeaks, 6);
    place (*outputTiles, 6);
    place (*outputPeaks, 6);
    place (*deltaTiles, 5);

    const auto a = juce::jmin (h, 30);
    const auto b = juce::jmin (h - a, 10);
    enableToggle->setBounds (x, top, 30, 40);
    // With enough height this starts 40 pixels down, right under the 40 pixel high enable toggle.
    // In a lower area it moves up, but the test of the bottom edge below then hides it.
    resetToggle->setBounds (x, top + a + b, 30, 40);
    for (auto* toggle : { enableToggle.get(), resetToggle.get() })
        toggle->setVisible (toggle->getRight() <= content.getRight() && toggle->getBottom() <= content.getBottom());
    enableToggle->repaint();
    resetToggle->repaint();
}

void LoudnessMeterContainer::paint (juce::Graphics& g)
{
    // Shown again (also with a parent): the tiles' shared tick, asleep while they were hidden, runs again. The
    // tiles keep their pictures, so their own paint may not come.
    for (auto* tiles : { inputTiles.get(), outputTiles.get(), deltaTiles.get() })
        if (tiles != nullptr)
            tiles->wakeClock();
    // Comes after the waking above, since a panel without a background of its own still holds
    // tiles that need the clock.
    if (! drawBackground)
        return;
    // Painted before the children, so this tint lies beneath the background child.
    if (source == Source::auxiliary && background != nullptr)
        g.fillAll (ThemeColours::backgroundDeep.withAlpha ((juce::uint8) 0x40));
    else
        RoundedPanelBase::paint (g);
}

// Follows only the panel's own visible flag: hiding a parent does not come through here and leaves
// this timer running. Values stand still while the panel is hidden and move on from there once it
// shows.
void LoudnessMeterContainer::visibilityChanged()
{
    if (isVisible())
        startTimer (16);
    else
        stopTimer();
}
