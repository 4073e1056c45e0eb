/*
 * Checks which class createBackgroundStyle() builds for an index and whether the style starts with
 * its timer running. Indices 0 to 21 follow the paused flag, 22 to 26 are picture styles that stay
 * paused whatever is asked, and the tested indices outside that list give the diamond field.
 */
#include "ui/backgrounds/AtmosphericBackgrounds.h"
#include "ui/backgrounds/BackgroundStyleBase.h"
#include "ui/backgrounds/ClassicBackgrounds.h"
#include "ui/backgrounds/LabsBackgrounds.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace
{
// The type is held by reference because std::type_info cannot be copied; the objects it refers to
// live until the program ends.
struct FactoryCase
{
    int index;
    const std::type_info& type;
};

// Indices 22 to 26 are left to PictureStylesAlwaysStartPaused. The last three entries lie outside
// the list.
const FactoryCase factoryCases[] = {
    { 0, typeid (AtmosphericBackground) },        { 1, typeid (DiamondFieldBackground) },
    { 2, typeid (ScanlinesBackground) },          { 3, typeid (StarburstRaysBackground) },
    { 4, typeid (AuroraBandsBackground) },        { 5, typeid (DotMatrixBackground) },
    { 6, typeid (ConcentricRingsBackground) },    { 7, typeid (HexagonalGridBackground) },
    { 8, typeid (DiagonalStripesBackground) },    { 9, typeid (BokehBlurBackground) },
    { 10, typeid (NoiseGrainBackground) },        { 11, typeid (AtmosphericBackgroundLabs) },
    { 12, typeid (DiamondFieldBackgroundLabs) },  { 13, typeid (ScanlinesBackgroundLabs) },
    { 14, typeid (StarburstRaysBackgroundLabs) }, { 15, typeid (AuroraBandsBackgroundLabs) },
    { 16, typeid (DotMatrixBackgroundLabs) },     { 17, typeid (ConcentricRingsBackgroundLabs) },
    { 18, typeid (HexagonalGridBackgroundLabs) }, { 19, typeid (DiagonalStripesBackgroundLabs) },
    { 20, typeid (BokehBlurBackgroundLabs) },     { 21, typeid (NoiseGrainBackgroundLabs) },
    { 27, typeid (DiamondFieldBackground) },      { 100, typeid (DiamondFieldBackground) },
    { -1, typeid (DiamondFieldBackground) },
};
} // namespace

TEST (BackgroundFactory, EachIndexBuildsItsStyle)
{
    for (const auto& c : factoryCases)
    {
        for (const bool startPaused : { true, false })
        {
            const auto style = createBackgroundStyle (c.index, startPaused);
            ASSERT_NE (style, nullptr) << c.index;
            // Through a reference to a polymorphic object, typeid gives the class that was really
            // built. The match is exact, so a derived class would not pass for its base, as it
            // would with dynamic_cast.
            const auto& component = *style;
            EXPECT_EQ (typeid (component), c.type) << "index " << c.index << " built " << typeid (component).name();
        }
    }
}

TEST (BackgroundFactory, PictureStylesAlwaysStartPaused)
{
    for (int index = 22; index <= 26; ++index)
    {
        // Asks for a running style, so the pause found below comes from the style itself.
        const auto style = createBackgroundStyle (index, false);
        ASSERT_NE (style, nullptr) << index;
        auto* base = dynamic_cast<BackgroundStyleBase*> (style.get());
        ASSERT_NE (base, nullptr) << index;
        EXPECT_TRUE (base->isForcePaused()) << index;
        EXPECT_FALSE (base->isTimerRunning()) << index;
    }
}

TEST (BackgroundFactory, PausedFlagReachesEveryProceduralStyle)
{
    for (int index = 0; index <= 21; ++index)
    {
        for (const bool startPaused : { true, false })
        {
            auto style = createBackgroundStyle (index, startPaused);
            // Casts across from the component to its timer base; null would mean that the style
            // has no such timer.
            auto* timer = dynamic_cast<platform::MessageTimer*> (style.get());
            ASSERT_NE (timer, nullptr) << index;
            EXPECT_EQ (timer->isTimerRunning(), ! startPaused) << index;
        }
    }
}
