#include "ui/panels/LibraryPanel.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"

LibraryPanel::LibraryPanel (bool instantMode) : instant (instantMode)
{
    setOpaque (false);
    setVisible (false);
}

LibraryPanel::~LibraryPanel()
{
    stopTimer();
    onAnimationFrame = nullptr;
    onDrawerShown = nullptr;
    onDrawerHidden = nullptr;
    for (auto& page : pages)
        removeChildComponent (page->content.get());
    pages.clear();
}

juce::Component* LibraryPanel::addPage (const juce::String& id, const juce::String& titleKey,
                                        std::unique_ptr<juce::Component> content, PageHooks hooks)
{
    auto page = std::make_unique<Page>();
    page->id = id;
    page->titleKey = titleKey;
    page->content = std::move (content);
    page->hooks = std::move (hooks);

    const auto title = LocaleManager::getInstance().translate (titleKey);
    page->tab = std::make_unique<HorizontalButton> (title);
    page->tab->setStateTexts (title, title);
    const auto index = (int) pages.size();
    page->tab->onClick = [safe = juce::Component::SafePointer<LibraryPanel> (this), index]
    {
        if (safe != nullptr)
            safe->selectPage (index);
    };
    addAndMakeVisible (*page->tab);
    if (page->content != nullptr)
        addChildComponent (*page->content);

    auto* added = page->content.get();
    pages.push_back (std::move (page));
    if (currentIndex < 0)
        selectPage (0);
    resized();
    return added;
}

LibraryPanel::Page* LibraryPanel::currentPage() const
{
    return juce::isPositiveAndBelow (currentIndex, (int) pages.size()) ? pages[(size_t) currentIndex].get() : nullptr;
}

juce::String LibraryPanel::currentPageId() const
{
    auto* page = currentPage();
    return page != nullptr ? page->id : juce::String();
}

juce::Component* LibraryPanel::getPageContent (const juce::String& id) const
{
    for (auto& page : pages)
        if (page->id == id)
            return page->content.get();
    return nullptr;
}

HorizontalButton* LibraryPanel::getTabButton (int index) const
{
    return juce::isPositiveAndBelow (index, (int) pages.size()) ? pages[(size_t) index]->tab.get() : nullptr;
}

void LibraryPanel::selectPageById (const juce::String& id)
{
    for (int i = 0; i < (int) pages.size(); ++i)
        if (pages[(size_t) i]->id == id)
        {
            if (pages[(size_t) i]->enabled)
                selectPage (i);
            return;
        }
}

void LibraryPanel::selectPage (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) pages.size()))
        return;

    const bool changed = index != currentIndex;
    auto* previous = currentPage();
    if (changed && previous != nullptr)
    {
        if (open)
            call (previous->hooks.onHide);
        if (previous->content != nullptr)
            previous->content->setVisible (false);
    }

    currentIndex = index;
    auto* page = currentPage();
    if (open && page->content != nullptr)
    {
        page->content->setVisible (true);
        page->content->toFront (false);
    }

    for (int i = 0; i < (int) pages.size(); ++i)
        pages[(size_t) i]->tab->setSelectedSilently (i == currentIndex);

    resized();
    if (changed && open)
        call (page->hooks.onShow);
    repaint();
}

//==============================================================================
void LibraryPanel::openDrawer()
{
    if (open && timeline.progress >= 1.0f)
        return;

    open = true;
    setVisible (true);
    toFront (false);
    if (auto* page = currentPage(); page != nullptr && page->content != nullptr)
    {
        page->content->setVisible (true);
        page->content->toFront (false);
    }

    if (instant)
    {
        stopTimer();
        timeline.progress = 1.0f;
        updateSlideBounds();
        resized();
        if (auto* page = currentPage())
            call (page->hooks.onShow);
        call (onDrawerShown);
        return;
    }

    updateSlideBounds();
    resized();
    startSlide (true);
}

void LibraryPanel::hideDrawer()
{
    if (! open && timeline.progress <= 0.0f)
        return;

    if (open)
        if (auto* page = currentPage())
            call (page->hooks.onHide);
    open = false;

    if (instant)
    {
        stopTimer();
        timeline.progress = 0.0f;
        setVisible (false);
        call (onDrawerHidden);
        return;
    }

    startSlide (false);
}

void LibraryPanel::updateSlideBounds()
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    const auto h = juce::jmax (parent->getHeight() - topInset, 0);
    setBounds (0, topInset + (int) ((float) h * timeline.progress) - h, parent->getWidth(), h);
}

void LibraryPanel::timerCallback()
{
    if (getParentComponent() == nullptr)
    {
        stopTimer();
        return;
    }

    const bool finished = timeline.advance();
    updateSlideBounds();

    if (timeline.progress > 0.0f)
    {
        toFront (false);
        call (onAnimationFrame);
    }

    if (finished)
    {
        stopTimer();
        if (timeline.slidingIn)
        {
            if (auto* page = currentPage())
                call (page->hooks.onShow);
            if (getParentComponent() != nullptr)
                call (onDrawerShown);
        }
        else
        {
            setVisible (false);
            if (getParentComponent() != nullptr)
                call (onDrawerHidden);
        }
    }
    repaint();
}

//==============================================================================
void LibraryPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto header = juce::jmin (h, headerHeight);
    auto x = 12;
    for (auto& page : pages)
    {
        const auto textWidth =
            (int) std::ceil (makeFont (14.0f, true).getStringWidthFloat (page->tab->getButtonText()));
        const auto tabWidth = juce::jmax (90, textWidth + 28);
        page->tab->setBounds (x, (header - 36) / 2, juce::jmin (tabWidth, juce::jmax (w - x - 12, 0)), 36);
        x += tabWidth + 8;
    }

    for (auto& page : pages)
        if (page->content != nullptr && page->content->isVisible())
            page->content->setBounds (0, header, w, juce::jmax (h - header, 0));
}

void LibraryPanel::paint (juce::Graphics& g)
{
    if (timeline.progress <= 0.0f)
        return;

    const auto w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> area (0.7f, 0.7f, juce::jmax (w - 1.4f, 0.0f), juce::jmax (h - 1.4f, 0.0f));
    g.setColour (ThemeColours::menuBackground.withAlpha (0.94f));
    g.fillRoundedRectangle (area, 15.0f);

    juce::ColourGradient border (ThemeColours::drawerBorderStart, 0.0f, 0.0f, ThemeColours::drawerBorderEnd, w, h,
                                 false);
    border.addColour (0.08, ThemeColours::drawerBorderLight);
    border.addColour (0.87, ThemeColours::drawerBorderShade);
    g.setGradientFill (border);
    g.drawRoundedRectangle (area, 15.0f, 1.4f);

    if (w > 16.0f)
    {
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (8.0f, (float) headerHeight, w - 16.0f, 1.0f);
    }
}
