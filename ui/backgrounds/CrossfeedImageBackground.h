#pragma once

#include "ui/backgrounds/BackgroundStyleBase.h"
#include "ui/backgrounds/ImageRecolouring.h"

#include <memory>

/**
    Style 22, "Crossfeed": three embedded pictures (base, glow, shade) stacked and stretched over the
    component. Until the theme manager's first change message the base and glow show their own,
    brightened colours; from then on both are recoloured toward the secondary (dark tones) and primary
    (light tones) accents on a worker thread. A result made with accents that have changed meanwhile is
    dropped and redone. The stacked picture is cached per size, so a repaint is one image draw. The
    decoded pictures (shared through the image cache), their level-adjusted copies and the last few
    stacked pictures are kept for the rest of the program. The pictures are decoded and adjusted by a
    few image workers, started by the first background (or earlier by preparePicturesInBackground), with
    that background's help.

    Message thread, apart from the worker, which reads only the shared decoded pictures.
*/
class CrossfeedImageBackground : public BackgroundStyleBase, private juce::ChangeListener
{
public:
    CrossfeedImageBackground();
    ~CrossfeedImageBackground() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The three decoded pictures (shared by every instance through the image cache). */
    const juce::Image& getBaseImage() const noexcept { return baseImage; }
    const juce::Image& getGlowImage() const noexcept { return glowImage; }
    const juce::Image& getShadeImage() const noexcept { return shadeImage; }

    const juce::Image& getBrightBaseImage() const noexcept { return brightBaseImage; }
    const juce::Image& getBrightGlowImage() const noexcept { return brightGlowImage; }
    const juce::Image& getAdjustedShadeImage() const noexcept { return adjustedShadeImage; }
    const juce::Image& getRecolouredBaseImage() const noexcept { return recolouredBaseImage; }
    const juce::Image& getRecolouredGlowImage() const noexcept { return recolouredGlowImage; }

    /** The layers the next composite is stacked from, bottom first. */
    const juce::Image& getBaseLayer() const noexcept;
    const juce::Image& getGlowLayer() const noexcept;
    const juce::Image& getShadeLayer() const noexcept;

    const juce::Image& getComposite() const noexcept { return composite; }

    bool isRecolourEnabled() const noexcept { return recolourEnabled; }
    bool isRecolourPending() const noexcept { return recolourPending; }
    bool isRecolourInFlight() const noexcept { return recolourInFlight; }

    /** Workers this component has started, and results it accepted or dropped. */
    int getNumRecoloursStarted() const noexcept { return recoloursStarted; }
    int getNumResultsAccepted() const noexcept { return resultsAccepted; }
    int getNumResultsRejected() const noexcept { return resultsRejected; }

    /** Drops the kept pictures, copies and stacked pictures (instances alive keep theirs), so the next
        instance makes them again. */
    static void releaseKeptPictures();

    /** Starts decoding the pictures and making the level-adjusted copies on image workers, unless they are
        kept or under way; the next background made takes what they have done and does the rest. Any
        thread. */
    static void preparePicturesInBackground();

    /** Stacks the layers into a new opaque picture of that size over the deep background colour. */
    void rebuildComposite (juce::Rectangle<int> bounds);

private:
    struct RecolourResult;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void refreshRemappedBackground();
    void takeRecolourResult (const RecolourResult& result);

    juce::Image baseImage, glowImage, shadeImage;
    juce::Image brightBaseImage, brightGlowImage, adjustedShadeImage;
    std::shared_ptr<const void> adjustedCopies; // keeps the shared copies alive while this instance is
    juce::Image recolouredBaseImage, recolouredGlowImage;
    juce::Image composite;
    juce::Rectangle<int> compositeBounds;
    bool recolourEnabled = false;
    bool recolourPending = false;
    bool recolourInFlight = false;
    bool compositeDirty = true;

    int recoloursStarted = 0, resultsAccepted = 0, resultsRejected = 0;

    JUCE_DECLARE_NON_COPYABLE (CrossfeedImageBackground)
};
