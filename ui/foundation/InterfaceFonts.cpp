#include "ui/foundation/InterfaceFonts.h"

#include "ui/foundation/BuiltInResources.h"

#include <memory>

namespace
{
juce::Typeface::Ptr loadFace (bool bold)
{
    const auto bytes = getBundledFontFace (bold);
    return juce::Typeface::createSystemTypefaceFor (bytes.data, (size_t) bytes.size);
}

class InterfaceFontsLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override { return font.isBold() ? bold : regular; }

    const juce::Typeface::Ptr regular = loadFace (false);
    const juce::Typeface::Ptr bold = loadFace (true);
};

struct Installation
{
    int holders = 0;
    std::unique_ptr<InterfaceFontsLookAndFeel> lookAndFeel;
};

Installation& installation()
{
    static Installation state;
    return state;
}
} // namespace

juce::Font makeFont (float height, bool bold)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

ScopedInterfaceFonts::ScopedInterfaceFonts()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& state = installation();
    if (state.holders++ > 0)
        return;

    state.lookAndFeel = std::make_unique<InterfaceFontsLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (state.lookAndFeel.get());
    // Faces resolved before the installation would otherwise stay cached.
    juce::Typeface::clearTypefaceCache();
}

ScopedInterfaceFonts::~ScopedInterfaceFonts()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& state = installation();
    if (--state.holders > 0)
        return;

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
    state.lookAndFeel.reset();
}

juce::Typeface::Ptr ScopedInterfaceFonts::getTypeface (bool bold)
{
    auto& state = installation();
    if (state.lookAndFeel == nullptr)
        return nullptr;
    return bold ? state.lookAndFeel->bold : state.lookAndFeel->regular;
}
