#include "ui/foundation/InterfaceFonts.h"

#include "ui/foundation/BuiltInResources.h"

#include <cmath>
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

    /** As the framework lays it out, but the name box moves right until its label ("file:" in the interface
        language, often longer than the English word) fits left of it. */
    void layoutFileBrowserComponent (juce::FileBrowserComponent& browser, juce::DirectoryContentsDisplayComponent* list,
                                     juce::FilePreviewComponent* preview, juce::ComboBox* pathBox,
                                     juce::TextEditor* nameBox, juce::Button* upButton) override
    {
        juce::LookAndFeel_V4::layoutFileBrowserComponent (browser, list, preview, pathBox, nameBox, upButton);
        if (nameBox == nullptr)
            return;

        for (auto* child : browser.getChildren())
        {
            auto* label = dynamic_cast<juce::Label*> (child);
            if (label == nullptr || label->getAttachedComponent() != nameBox)
                continue;

            const auto needed = (int) std::ceil (getLabelFont (*label).getStringWidthFloat (label->getText())) +
                                getLabelBorderSize (*label).getLeftAndRight();
            const auto left = juce::jmin (fileLabelMarginPx + needed, nameBox->getRight());
            if (left > nameBox->getX())
                nameBox->setBounds (nameBox->getBounds().withLeft (left));
        }
    }

    static constexpr int fileLabelMarginPx = 20; // the framework's own margin left of the path box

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

/** Graphics keeps the last 128 texts laid out by each of its text calls, keyed by the font's name, style and
    height but not by the face the layout was made in; a kept layout drawn after the face changed shows the
    new face's glyphs at the old face's positions. Laying out 128 texts of our own through each call pushes
    every earlier one out. */
void dropLaidOutTexts()
{
    constexpr int kept = 128;
    juce::Image image (juce::Image::ARGB, 1, 1, true);
    juce::Graphics g (image);
    g.setFont (juce::Font (1.0f));
    const juce::String space (" "); // laid out, nothing drawn
    for (int i = 0; i < kept; ++i)
    {
        g.drawSingleLineText (space, 0, i);
        g.drawMultiLineText (space, 0, i, 1);
        g.drawText (space, juce::Rectangle<float> (0.0f, 0.0f, (float) (i + 1), 1.0f), juce::Justification::left);
        g.drawFittedText (space, { 0, 0, i + 1, 1 }, juce::Justification::left, 1);
    }
}

/** Forgets every face, glyph and text layout resolved through the previous default look-and-feel. */
void forgetResolvedFaces()
{
    juce::Typeface::clearTypefaceCache();
    dropLaidOutTexts();
}
} // namespace

juce::Font makeFont (float height, bool bold)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

ScopedInterfaceFonts::ScopedInterfaceFonts()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    auto& state = installation();
    if (state.holders++ > 0)
        return;

    state.lookAndFeel = std::make_unique<InterfaceFontsLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (state.lookAndFeel.get());
    // Faces and layouts made before the installation would otherwise stay cached.
    forgetResolvedFaces();
}

ScopedInterfaceFonts::~ScopedInterfaceFonts()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    auto& state = installation();
    if (--state.holders > 0)
        return;

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    forgetResolvedFaces();
    state.lookAndFeel.reset();
}

juce::Typeface::Ptr ScopedInterfaceFonts::getTypeface (bool bold)
{
    auto& state = installation();
    if (state.lookAndFeel == nullptr)
        return nullptr;
    return bold ? state.lookAndFeel->bold : state.lookAndFeel->regular;
}
