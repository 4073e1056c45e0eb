/*
 * Turns a style index into a newly made background that the caller owns. Indices 11 to 21 repeat
 * the order of 0 to 10 with the Labs classes, so a style's Labs counterpart is its index plus 11:
 * 3 gives StarburstRaysBackground and 14 gives StarburstRaysBackgroundLabs. Adding or moving a
 * case in the first block breaks that pairing unless the second block follows.
 */
#include "ui/backgrounds/AtmosphericBackgrounds.h"
#include "ui/backgrounds/BackgroundStyleBase.h"
#include "ui/backgrounds/ClassicBackgrounds.h"
#include "ui/backgrounds/LabsBackgrounds.h"
#include "ui/backgrounds/PictureBackgrounds.h"

std::unique_ptr<juce::Component> createBackgroundStyle (int index, bool startPaused)
{
    switch (index)
    {
        case 0: return std::make_unique<AtmosphericBackground> (startPaused);
        case 1: return std::make_unique<DiamondFieldBackground> (startPaused);
        case 2: return std::make_unique<ScanlinesBackground> (startPaused);
        case 3: return std::make_unique<StarburstRaysBackground> (startPaused);
        case 4: return std::make_unique<AuroraBandsBackground> (startPaused);
        case 5: return std::make_unique<DotMatrixBackground> (startPaused);
        case 6: return std::make_unique<ConcentricRingsBackground> (startPaused);
        case 7: return std::make_unique<HexagonalGridBackground> (startPaused);
        case 8: return std::make_unique<DiagonalStripesBackground> (startPaused);
        case 9: return std::make_unique<BokehBlurBackground> (startPaused);
        case 10: return std::make_unique<NoiseGrainBackground> (startPaused);
        case 11: return std::make_unique<AtmosphericBackgroundLabs> (startPaused);
        case 12: return std::make_unique<DiamondFieldBackgroundLabs> (startPaused);
        case 13: return std::make_unique<ScanlinesBackgroundLabs> (startPaused);
        case 14: return std::make_unique<StarburstRaysBackgroundLabs> (startPaused);
        case 15: return std::make_unique<AuroraBandsBackgroundLabs> (startPaused);
        case 16: return std::make_unique<DotMatrixBackgroundLabs> (startPaused);
        case 17: return std::make_unique<ConcentricRingsBackgroundLabs> (startPaused);
        case 18: return std::make_unique<HexagonalGridBackgroundLabs> (startPaused);
        case 19: return std::make_unique<DiagonalStripesBackgroundLabs> (startPaused);
        case 20: return std::make_unique<BokehBlurBackgroundLabs> (startPaused);
        case 21: return std::make_unique<NoiseGrainBackgroundLabs> (startPaused);
        // From here on the creating functions take no startPaused, so the caller's choice has no
        // effect on these five indices.
        case 22: return createCrossfeedImageBackground();
        // The argument is the index minus 22, so 23 passes 1 and 26 passes 4.
        case 23: return createSondergapHeroBackground (1);
        case 24: return createSondergapHeroBackground (2);
        case 25: return createSondergapHeroBackground (3);
        case 26: return createSondergapHeroBackground (4);
        // Negative indices land here as well as those past the end: -1 and 27 both give the same
        // class as index 1, and startPaused still applies.
        default: return std::make_unique<DiamondFieldBackground> (startPaused);
    }
}
