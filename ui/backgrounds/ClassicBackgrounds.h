#pragma once

#include "ui/backgrounds/BackgroundStyleBase.h"

/*
    The ten procedural styles of indices 1-10. Each redraws its whole picture from the animation clock
    and the theme colours (read at paint time); the base keeps the last frame between ticks, and the grain
    style also keeps two grain tiles.
*/

#define ORVALENT_DECLARE_PLAIN_BACKGROUND(ClassName)                                                                   \
    class ClassName : public BackgroundStyleBase                                                                       \
    {                                                                                                                  \
    public:                                                                                                            \
        explicit ClassName (bool startPaused) : BackgroundStyleBase (startPaused) {}                                   \
        void paintFrame (juce::Graphics& g) override;                                                                  \
        float changesPerMinute (float width, float height, float scale) const override;                                \
        void resized() override { repaint(); }                                                                         \
    };

ORVALENT_DECLARE_PLAIN_BACKGROUND (DiamondFieldBackground)
ORVALENT_DECLARE_PLAIN_BACKGROUND (ScanlinesBackground)
ORVALENT_DECLARE_PLAIN_BACKGROUND (StarburstRaysBackground)
/** Its base gradient fades to a translucent colour, so its frame keeps alpha. */
#define ORVALENT_DECLARE_TRANSLUCENT_BACKGROUND(ClassName)                                                             \
    class ClassName : public BackgroundStyleBase                                                                       \
    {                                                                                                                  \
    public:                                                                                                            \
        explicit ClassName (bool startPaused) : BackgroundStyleBase (startPaused) {}                                   \
        void paintFrame (juce::Graphics& g) override;                                                                  \
        float changesPerMinute (float width, float height, float scale) const override;                                \
        bool hasOpaqueFrame() const override { return false; }                                                         \
        void resized() override { repaint(); }                                                                         \
    };

ORVALENT_DECLARE_TRANSLUCENT_BACKGROUND (AuroraBandsBackground)
ORVALENT_DECLARE_PLAIN_BACKGROUND (DotMatrixBackground)
ORVALENT_DECLARE_PLAIN_BACKGROUND (ConcentricRingsBackground)
ORVALENT_DECLARE_PLAIN_BACKGROUND (HexagonalGridBackground)
ORVALENT_DECLARE_PLAIN_BACKGROUND (DiagonalStripesBackground)
ORVALENT_DECLARE_TRANSLUCENT_BACKGROUND (BokehBlurBackground)

/** Index 10: glows plus two cached grain tiles of consecutive grain frames that cross-fade. */
class NoiseGrainBackground : public BackgroundStyleBase
{
public:
    explicit NoiseGrainBackground (bool startPaused) : BackgroundStyleBase (startPaused) {}
    void paintFrame (juce::Graphics& g) override;
    void resized() override;

    /** A cell or speck of the grain in its colour. */
    struct GrainMark
    {
        juce::Rectangle<float> area;
        juce::Colour colour;
        bool speck;
    };

    /** Makes the grain of a frame, its cells then its specks, into marks and draws them into tile (reused when its
        size matches). */
    void generateGrainTile (juce::Image& tile, std::vector<GrainMark>& marks, int width, int height, juce::uint32 seed);

    const juce::Image& getGrainTileA() const noexcept { return grainTileA; }
    const juce::Image& getGrainTileB() const noexcept { return grainTileB; }
    int getGrainFrameA() const noexcept { return grainFrameA; }
    int getGrainFrameB() const noexcept { return grainFrameB; }

private:
    float nextRandom() noexcept;

    juce::uint32 noiseState = 12345;
    juce::Image grainTileA, grainTileB;
    std::vector<GrainMark> grainMarksA, grainMarksB;
    int grainFrameA = -1, grainFrameB = -1;
};
