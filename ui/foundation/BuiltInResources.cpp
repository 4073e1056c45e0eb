/*
 * Looks up data compiled into the module through BinaryData and hands it out as pointer and size
 * pairs, without copying the bytes. The two language tables share one exact search over a list
 * written out at the call, while the scripts and font faces come from fixed entries. No state is
 * kept between calls.
 */
#include "ui/foundation/BuiltInResources.h"

#include <BinaryData.h>

namespace
{
struct CodedResource
{
    const char* code;
    ResourceBytes bytes;
};

// Returns the entry by value, because the list ends with the caller's expression; the pointer
// inside aims at BinaryData and outlives it. The comparison is exact, so "EN" or "en-US" does not
// find "en".
ResourceBytes findByCode (const juce::String& code, std::initializer_list<CodedResource> resources)
{
    for (const auto& resource : resources)
        if (code == resource.code)
            return resource.bytes;
    // Null data and size 0, for which isEmpty() is true and toString() gives an empty string.
    return {};
}
} // namespace

ResourceBytes getBuiltInLocaleTable (const juce::String& code)
{
    // A language has to be listed here and in getBuiltInTooltipTable; listed in one alone, it gets
    // empty bytes from the other.
    return findByCode (code, { { "en", { BinaryData::en_json, BinaryData::en_jsonSize } },
                               { "ru", { BinaryData::ru_json, BinaryData::ru_jsonSize } },
                               { "jp", { BinaryData::jp_json, BinaryData::jp_jsonSize } },
                               { "pt", { BinaryData::pt_json, BinaryData::pt_jsonSize } },
                               { "de", { BinaryData::de_json, BinaryData::de_jsonSize } },
                               { "es", { BinaryData::es_json, BinaryData::es_jsonSize } },
                               { "fr", { BinaryData::fr_json, BinaryData::fr_jsonSize } } });
}

ResourceBytes getBuiltInTooltipTable (const juce::String& code)
{
    return findByCode (code, { { "en", { BinaryData::tooltips_en_json, BinaryData::tooltips_en_jsonSize } },
                               { "ru", { BinaryData::tooltips_ru_json, BinaryData::tooltips_ru_jsonSize } },
                               { "jp", { BinaryData::tooltips_jp_json, BinaryData::tooltips_jp_jsonSize } },
                               { "pt", { BinaryData::tooltips_pt_json, BinaryData::tooltips_pt_jsonSize } },
                               { "de", { BinaryData::tooltips_de_json, BinaryData::tooltips_de_jsonSize } },
                               { "es", { BinaryData::tooltips_es_json, BinaryData::tooltips_es_jsonSize } },
                               { "fr", { BinaryData::tooltips_fr_json, BinaryData::tooltips_fr_jsonSize } } });
}

std::vector<NamedResource> getBuiltInWalkthroughScripts()
{
    return {
        { "walkthrough_quick_start_json",
          { BinaryData::walkthrough_quick_start_json, BinaryData::walkthrough_quick_start_jsonSize } },
        { "walkthrough_navigation_advanced_json",
          { BinaryData::walkthrough_navigation_advanced_json, BinaryData::walkthrough_navigation_advanced_jsonSize } },
        { "walkthrough_simple_quick_start_json",
          { BinaryData::walkthrough_simple_quick_start_json, BinaryData::walkthrough_simple_quick_start_jsonSize } }
    };
}

ResourceBytes getBundledFontFace (bool bold)
{
    if (bold)
        return { BinaryData::NotoSansCJKjpBoldSubset_otf, BinaryData::NotoSansCJKjpBoldSubset_otfSize };
    return { BinaryData::NotoSansCJKjpRegularSubset_otf, BinaryData::NotoSansCJKjpRegularSubset_otfSize };
}
