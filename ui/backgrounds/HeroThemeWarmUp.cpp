/*
 * Registers a captureless lambda that passes a live change's seeds, mirroring and intensity
 * straight on to warmUpThemedWave.
 */
#include "ui/backgrounds/HeroBackground.h"
#include "ui/foundation/ThemeRemap.h"

namespace HeroBackground
{
void installThemeWarmUp()
{
    Theme::setThemeWarmUpHook ([] (const ThemeSeeds& seeds, bool mirrored, float intensity)
                               { warmUpThemedWave (seeds, mirrored, intensity); });
}
} // namespace HeroBackground
