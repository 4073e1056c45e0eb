#include "ui/foundation/CaptionCase.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace
{
// One locale object for the whole process, never freed: freeing it at exit could race with late callers.
locale_t getCaptionLocale()
{
    static const locale_t locale = []
    {
        auto created = newlocale (LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t> (nullptr));
        if (created == static_cast<locale_t> (nullptr))
            created = newlocale (LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t> (nullptr));
        return created;
    }();
    return locale;
}
} // namespace

juce::String toUpperCaseCaption (const juce::String& text)
{
    const auto locale = getCaptionLocale();
    if (locale == static_cast<locale_t> (nullptr))
        return text.toUpperCase(); // no UTF-8 locale installed: at least ASCII is raised

    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        result += static_cast<juce::juce_wchar> (towupper_l (static_cast<wint_t> (c), locale));
    }
    return result;
}
