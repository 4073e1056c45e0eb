#include "ui/backgrounds/BackgroundStyleBase.h"
#include "ui/backgrounds/PictureBackgrounds.h"
#include "ui/foundation/ThemeColours.h"

// Stand-ins for the picture styles until they exist: a still fill of the deep background colour.
// The file that implements the two functions replaces this one.
namespace
{
class PicturePlaceholderBackground : public BackgroundStyleBase
{
public:
    PicturePlaceholderBackground() : BackgroundStyleBase (true) {}

    void paint (juce::Graphics& g) override
    {
        clipToRoundedBounds (g);
        g.fillAll (ThemeColours::backgroundDeep);
    }
};
} // namespace

std::unique_ptr<juce::Component> createCrossfeedImageBackground()
{
    return std::make_unique<PicturePlaceholderBackground>();
}

std::unique_ptr<juce::Component> createSondergapHeroBackground (int)
{
    return std::make_unique<PicturePlaceholderBackground>();
}
