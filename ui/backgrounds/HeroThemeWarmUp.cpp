#include "ui/backgrounds/HeroBackground.h"

#if __has_include("ui/foundation/ThemeRemap.h")
#include "ui/foundation/ThemeRemap.h"
#define ORVALENT_HAS_THEME_WARM_UP 1
#endif

namespace HeroBackground
{
void installThemeWarmUp()
{
#if ORVALENT_HAS_THEME_WARM_UP
    static bool installed = false;
    if (std::exchange (installed, true))
        return;
    Theme::setThemeWarmUpHook ([] (const ThemeSeeds& seeds, bool mirrored, float intensity)
                               { warmUpThemedWave (seeds, mirrored, intensity); });
#endif
}
} // namespace HeroBackground
