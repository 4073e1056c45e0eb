/*
 * Builds one background style component at a time, keeps it as a child filling the container, and
 * shows either the live child or a still picture of it. Parameter changes only post work to the
 * message thread, where a new style goes through createBackground and a pause change through
 * updateAnimationState. Style building, resizing and pause changes all end in
 * updateAnimationState, which settles snapshot mode first and then tells the owner whether
 * analysis results are being read. In snapshot mode the child stays hidden, so whatever alters its
 * look must call captureSnapshot again to become visible.
 */
#include "core/MainParameterTable.h"
#include "ui/backgrounds/DynamicBackgroundContainer.h"

#include "ui/backgrounds/AtmosphericBackgrounds.h"
#include "ui/backgrounds/BackgroundStyleBase.h"
#include "ui/backgrounds/HeroBackground.h"
#include "ui/backgrounds/LabsBackgrounds.h"

namespace
{
const juce::String styleParameterId { ParamId::backgroundStyle };
const juce::String pausedParameterId { ParamId::bgAnimationPaused };

constexpr int lastStyleIndex = 26;
constexpr int fallbackStyleIndex = 1;
constexpr float reducedGrainIntensity = 0.38f;

/** Calls the operation on the style when it is one of the three kinds that animate. */
template <typename Operation>
void forAnimatedStyle (juce::Component* style, Operation&& operation)
{
    // A null style fails every cast, so callers may pass an empty background and nothing runs.
    if (auto* orbs = dynamic_cast<AtmosphericBackground*> (style))
        operation (*orbs);
    else if (auto* orbsLabs = dynamic_cast<AtmosphericBackgroundLabs*> (style))
        operation (*orbsLabs);
    else if (auto* base = dynamic_cast<BackgroundStyleBase*> (style))
        operation (*base);
}
} // namespace

DynamicBackgroundContainer::DynamicBackgroundContainer (juce::AudioProcessorValueTreeState& state,
                                                        bool pausedByOwnerFlag)
    : valueTreeState (state), pausedByOwner (pausedByOwnerFlag), weakSelf (this)
{
    setInterceptsMouseClicks (false, false);
    HeroBackground::installThemeWarmUp();

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (styleParameterId)))
        currentStyleIndex = choice->getIndex();
    // Both indices start equal, so gaining a parent for the first time does not build the style a
    // second time.
    requestedStyleIndex.store (currentStyleIndex);

    createBackground (currentStyleIndex);

    for (const auto* id : { &styleParameterId, &pausedParameterId })
        if (state.getParameter (*id) != nullptr)
            state.addParameterListener (*id, this);
    listening = true;
}

DynamicBackgroundContainer::~DynamicBackgroundContainer()
{
    // Listeners go first, so no parameter change can start work on a half-destroyed container.
    // Calls already posted find their weak reference empty.
    if (listening)
        for (const auto* id : { &styleParameterId, &pausedParameterId })
            valueTreeState.removeParameterListener (*id, this);

    snapshot = {};
    if (background != nullptr)
        removeChildComponent (background.get());
    background.reset();
}

bool DynamicBackgroundContainer::isAnimationPaused() const
{
    if (pausedByOwner)
        return true;
    // getValue is the normalised 0 to 1 value, so 0.5 splits off from on. A missing parameter
    // counts as paused.
    const auto* parameter = valueTreeState.getParameter (pausedParameterId);
    return parameter == nullptr || parameter->getValue() > 0.5f;
}

void DynamicBackgroundContainer::createBackground (int index)
{
    if (background != nullptr)
        removeChildComponent (background.get());

    // The old style stays alive until its replacement has been constructed, so the two overlap for
    // a moment.
    auto previous = std::move (background);
    // The unsigned cast checks both ends at once: -1 turns into a huge number and, like 27,
    // selects style 1, while 0 to 26 pass through.
    background = createBackgroundStyle (
        (unsigned int) index <= (unsigned int) lastStyleIndex ? index : fallbackStyleIndex, pausedByOwner);
    // Keeps the index asked for, not the fallback. A request for 40 builds style 1 but records 40,
    // so buildRequestedStyle sees it as done and does not rebuild it again and again.
    currentStyleIndex = index;
    previous.reset();

    if (background == nullptr)
    {
        reportAnalysisReading();
        return;
    }

    background->setVisible (true);
    addAndMakeVisible (*background);
    background->setBounds (0, 0, getWidth(), getHeight());

    if (auto* style = dynamic_cast<BackgroundStyleBase*> (background.get()))
    {
        // Matters only in snapshot mode, where the hidden style's new content would otherwise stay
        // unseen; when live, captureSnapshot returns at once.
        style->onContentChanged = [weak = juce::Component::SafePointer<DynamicBackgroundContainer> (this)]
        {
            if (auto* self = weak.getComponent())
            {
                self->captureSnapshot();
                self->repaint();
            }
        };
    }

    applyRoundedClip();
    attachAudioFeed();
    // Done separately because attachAudioFeed does not pass on the ring and leaves early when
    // there are no analysis results.
    if (sampleRing != nullptr)
        if (auto* grain = dynamic_cast<NoiseGrainBackgroundLabs*> (background.get()))
            grain->sampleRing = sampleRing;

    updateAnimationState();
    // A still picture reported its snapshot already.
    if (! snapshotMode)
        reportPictureChanged();
}

void DynamicBackgroundContainer::buildRequestedStyle()
{
    // Reads the newest request, so quick changes collapse: after 3 then 7, the first posted call
    // builds 7 and the second finds nothing to do.
    const auto index = requestedStyleIndex.load();
    if (index == currentStyleIndex)
        return;

    createBackground (index);
    resized();
    repaint();
}

void DynamicBackgroundContainer::updateAnimationState()
{
    // Must come first, since readsAnalysisResults depends on the snapshotMode set here.
    applyAnimationState();
    reportAnalysisReading();
}

bool DynamicBackgroundContainer::readsAnalysisResults() const noexcept
{
    return ! snapshotMode && dynamic_cast<const HexagonalGridBackgroundLabs*> (background.get()) != nullptr;
}

void DynamicBackgroundContainer::reportAnalysisReading()
{
    const auto reads = readsAnalysisResults();
    if (reads == reportedReading)
        return;
    // Stored before the call, so a callback that leads back here does not report twice. A change
    // with no callback set is recorded too, and is not repeated when one is assigned later.
    reportedReading = reads;
    if (onAnalysisReadingChanged)
        onAnalysisReadingChanged (reads);
}

void DynamicBackgroundContainer::applyAnimationState()
{
    if (background == nullptr)
        return;

    const auto paused = isAnimationPaused();
    if (paused != snapshotMode)
    {
        snapshotMode = paused;
        if (! snapshotMode)
            snapshot = {};
    }

    if (snapshotMode)
    {
        pauseAnimation();
        captureSnapshot();
        background->setVisible (false);
        return;
    }

    // On leaving snapshot mode the image has just been cleared above, so the hidden child is what
    // reveals that a still was showing.
    const bool wasStill = snapshot.isValid() || ! background->isVisible();
    snapshot = {};
    background->setVisible (true);
    if (wasStill)
        reportPictureChanged();
    if (! isAnimationPaused())
        resumeAnimation();
    else
        pauseAnimation();
}

void DynamicBackgroundContainer::pauseAnimation()
{
    forAnimatedStyle (background.get(), [] (auto& style) { style.pauseAnimation(); });
}

void DynamicBackgroundContainer::resumeAnimation()
{
    forAnimatedStyle (background.get(), [] (auto& style) { style.resumeAnimation(); });
}

void DynamicBackgroundContainer::captureSnapshot()
{
    if (! snapshotMode || background == nullptr || getWidth() < 1 || getHeight() < 1)
        return;

    // Shown only for the rendering and hidden again within the same call. At scale 1.0 a 300 by
    // 200 container gives a 300 by 200 pixel image.
    background->setVisible (true);
    background->setBounds (0, 0, getWidth(), getHeight());
    snapshot = background->createComponentSnapshot ({ 0, 0, getWidth(), getHeight() }, true, 1.0f);
    background->setVisible (false);
    reportPictureChanged();
}

void DynamicBackgroundContainer::reportPictureChanged()
{
    if (onPictureChanged)
        onPictureChanged();
}

void DynamicBackgroundContainer::applyRoundedClip()
{
    if (background == nullptr)
        return;

    // Other kinds of style get no clip values, only the repaint below.
    forAnimatedStyle (background.get(),
                      [this] (auto& style)
                      {
                          style.roundedClip = roundedClip;
                          style.cornerRadius = cornerRadius;
                      });
    background->repaint();
}

void DynamicBackgroundContainer::attachAudioFeed()
{
    if (background == nullptr || analysisResults == nullptr)
        return;

    // Grain takes only the lower intensity here; its samples come through sampleRing.
    if (auto* grain = dynamic_cast<NoiseGrainBackgroundLabs*> (background.get()))
        grain->intensity = reducedGrainIntensity;
    else if (auto* hexagons = dynamic_cast<HexagonalGridBackgroundLabs*> (background.get()))
        hexagons->analysisResults = analysisResults;
}

void DynamicBackgroundContainer::setAnalysisResults (const VisualizationResults* results)
{
    analysisResults = results;
    attachAudioFeed();
    captureSnapshot();
}

void DynamicBackgroundContainer::setSampleRing (StereoSampleRing* ring)
{
    sampleRing = ring;
    if (background != nullptr && ring != nullptr)
        if (auto* grain = dynamic_cast<NoiseGrainBackgroundLabs*> (background.get()))
            grain->sampleRing = ring;
    captureSnapshot();
}

void DynamicBackgroundContainer::paint (juce::Graphics& g)
{
    // Stretched to the current bounds, so an image taken at another size still fills the
    // container.
    if (snapshotMode && snapshot.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImage (snapshot, getLocalBounds().toFloat());
}

void DynamicBackgroundContainer::resized()
{
    if (background != nullptr)
        background->setBounds (0, 0, getWidth(), getHeight());
    // While paused this renders the still again at the new size. It also yields the first one,
    // because the constructor runs at 0 by 0, where captureSnapshot does nothing.
    updateAnimationState();
}

void DynamicBackgroundContainer::refreshTheme()
{
    if (background != nullptr)
        background->repaint();
    // A still holds the old theme's colours, so repainting alone would not update it.
    captureSnapshot();
    repaint();
}

void DynamicBackgroundContainer::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID == styleParameterId)
    {
        const auto index = (int) newValue;
        // The exchange stores the index and returns the previous one in a single atomic step; a
        // repeat of the same index posts nothing.
        if (requestedStyleIndex.exchange (index) == index)
            return;

        juce::MessageManager::callAsync (
            [weak = weakSelf]
            {
                auto* self = dynamic_cast<DynamicBackgroundContainer*> (weak.get());
                if (self != nullptr && self->getParentComponent() != nullptr)
                    self->buildRequestedStyle();
            });
    }
    else if (parameterID == pausedParameterId)
    {
        // The new value is not carried along: isAnimationPaused reads the parameter when the call
        // runs, so late or doubled calls settle on the current state.
        juce::MessageManager::callAsync (
            [weak = weakSelf]
            {
                if (auto* self = dynamic_cast<DynamicBackgroundContainer*> (weak.get()))
                {
                    self->updateAnimationState();
                    self->repaint();
                }
            });
    }
}

// Also runs when the parent is removed or an ancestor changes, hence both checks. A build still
// queued from parameterChanged then finds the indices equal and stops.
void DynamicBackgroundContainer::parentHierarchyChanged()
{
    // A style change that came while the container had no parent is built now.
    if (getParentComponent() != nullptr && requestedStyleIndex.load() != currentStyleIndex)
        buildRequestedStyle();
}
