/*
 * Holds a set of pages behind a row of tabs and shows one at a time, either in a drawer that
 * slides down inside its parent or in a panel that opens at once. Pages are selected through
 * selectPage, which keeps the tab states, content visibility and page hooks in step with
 * currentIndex. openDrawer and hideDrawer set the open flag and, in drawer mode, start the timer;
 * timerCallback turns elapsed time into timeline.progress, which decides the bounds and whether
 * paint draws. The drawer's look is cached in surface, which has to be marked invalid whenever the
 * glass or the colours change.
 */
#include "ui/panels/LibraryPanel.h"

#include "ui/foundation/CubicBezier.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/widgets/IconSvgs.h"
#include <cmath>

// A value other than inlineMode gives the drawer's sizes. The numbers fill Sizes in declaration
// order, so 44, 36, 14 are header, tab and font, and the last two are the preferred padding and
// the minimum tab width.
LibraryPanel::Sizes LibraryPanel::sizesFor (int mode) noexcept
{
    if (mode == inlineMode)
        return { 52, 40, 16, 34, 46, 32, 104 };
    return { 44, 36, 14, 30, 42, 28, 90 };
}

// An unknown panelMode becomes drawerMode. The initialisers depend on each other: sizes reads mode
// and tabFont reads sizes, so the members must stay declared in that order.
LibraryPanel::LibraryPanel (int panelMode)
    : mode (panelMode == inlineMode ? inlineMode : drawerMode), sizes (sizesFor (mode)),
      tabFont (makeFont ((float) sizes.font, true))
{
    setOpaque (false);
    LocaleManager::getInstance().addListener (this);

    // Only the blurred picture of the parent, clipped to the rounded shape, under the tint.
    glass.setEffectsEnabled (false);
    glass.setBorderEnabled (false);
    glass.setHighlightEnabled (false);
    glass.setFallbackFillEnabled (false);
    glass.setCornerRadius (15.0f);
    glass.setBlurRadius (16);
    glass.setSnapshotScale (0.25f);
    glass.setTintColour (ThemeColours::glassTint);
    glass.setAlphaTarget (this);

    if (mode == inlineMode)
    {
        inlineBackground = std::make_unique<RoundedPanelBase> (15.0f);
        inlineBackground->setGlassEnabled (true);
        inlineBackground->setOutlineThickness (1.4f);
        // The background lets clicks through, so it takes none away from the panel.
        inlineBackground->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*inlineBackground);
        inlineBackground->toBack();
    }

    createCloseButton();
    // The panel starts hidden; openDrawer is what shows it.
    setVisible (false);
}

LibraryPanel::~LibraryPanel()
{
    // The timer, the listener and the callbacks go first, so that nothing calls out of a panel
    // whose pages are being taken apart.
    stopTimer();
    LocaleManager::getInstance().removeListener (this);
    onPageSelected = nullptr;
    onCloseClicked = nullptr;
    onOpened = nullptr;
    onClosed = nullptr;
    onSlideStep = nullptr;
    for (auto& page : pages)
        if (page->content != nullptr)
            removeChildComponent (page->content.get());
    pages.clear();
    inlineBackground.reset();
    closeButton.reset();
}

void LibraryPanel::createCloseButton()
{
    closeButton = std::make_unique<ToggleIconButtonComponent>();
    closeButton->setClickingTogglesState (false);
    closeButton->setButtonStyle (3);
    closeButton->setIconSvg (IconSvgs::cross);
    // In drawer mode a click starts the slide-up before onCloseClicked runs. In inline mode the
    // panel only reports the click and stays open until hideDrawer is called.
    closeButton->onClick = [safe = juce::WeakReference<LibraryPanel> (this)]
    {
        if (safe == nullptr)
            return;
        if (safe->mode == drawerMode)
            safe->hideDrawer();
        if (safe != nullptr)
            call (safe->onCloseClicked);
    };
    addAndMakeVisible (*closeButton);
}

//==============================================================================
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
    page->tab->enableUnderlineIndicator();
    page->tab->setFontHeight ((float) sizes.font);
    // Pages are only ever appended while the panel lives, so the position captured by the click
    // handler keeps naming the same page.
    const auto index = (int) pages.size();
    page->tab->onClick = [safe = juce::WeakReference<LibraryPanel> (this), index]
    {
        if (safe == nullptr)
            return;
        if (juce::isPositiveAndBelow (index, (int) safe->pages.size()) && safe->pages[(size_t) index]->enabled)
            safe->selectPage (index, true);
        else
            safe->restoreTabStates();
    };
    addAndMakeVisible (*page->tab);
    // The content is added hidden; selectPage or openDrawer shows it once the panel is open.
    if (page->content != nullptr)
        addChildComponent (*page->content);

    // The raw pointer is taken before the move, because page is empty after push_back.
    auto* added = page->content.get();
    pages.push_back (std::move (page));
    // The first page becomes current without a call to onPageSelected, as nobody chose it.
    if (currentIndex < 0)
        selectPage (0, false);
    resized();
    return added;
}

LibraryPanel::Page* LibraryPanel::currentPage() const
{
    // Null before the first page is added, when currentIndex is still -1.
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

// A width of 0 or more is used as it is. A negative one counts as not measured, so resized
// measures the text and overwrites it.
void LibraryPanel::setTabTextWidth (int index, int width)
{
    if (juce::isPositiveAndBelow (index, (int) pages.size()))
    {
        pages[(size_t) index]->textWidth = width;
        resized();
    }
}

void LibraryPanel::selectPageById (const juce::String& id)
{
    // The search ends at the first match, so of two pages with the same id only the earlier can be
    // reached by id.
    for (int i = 0; i < (int) pages.size(); ++i)
        if (pages[(size_t) i]->id == id)
        {
            if (pages[(size_t) i]->enabled)
                selectPage (i, true);
            return;
        }
}

void LibraryPanel::selectPageAt (int index)
{
    if (juce::isPositiveAndBelow (index, (int) pages.size()) && pages[(size_t) index]->enabled)
        selectPage (index, true);
}

// Puts the tabs back in line with currentIndex, whatever a click did to their own state. The
// silent setter is used because this corrects the display and is not a new selection.
void LibraryPanel::restoreTabStates()
{
    for (int i = 0; i < (int) pages.size(); ++i)
        pages[(size_t) i]->tab->setSelectedSilently (i == currentIndex);
}

// Works on a closed panel too: then only the index and the tabs change, no hook runs, and
// openDrawer shows the content later. Choosing the current page again refreshes tabs and layout
// but runs neither the hooks nor onPageSelected.
void LibraryPanel::selectPage (int index, bool notify)
{
    if (! juce::isPositiveAndBelow (index, (int) pages.size()))
        return;

    const bool changed = index != currentIndex;
    // The previous page is fetched before currentIndex changes, and its onHide runs while its
    // content is still visible.
    if (auto* previous = currentPage(); changed && previous != nullptr)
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

    restoreTabStates();
    // Must follow setVisible above, since resized only places content that is visible. onShow
    // comes after it, so the hook finds the page laid out.
    resized();
    if (changed)
    {
        if (open)
            call (page->hooks.onShow);
        if (notify && onPageSelected)
            onPageSelected (page->id);
    }
    repaint();
}

//==============================================================================
void LibraryPanel::openDrawer()
{
    // Nothing to do for an inline panel that is open or a drawer that is fully down. A call in the
    // middle of a slide passes this test and starts the slide again from the top.
    if (open && (mode == inlineMode || getProgress() >= 1.0f))
        return;

    open = true;
    timeline.progress = 0.0f;
    setVisible (true);
    toFront (false);
    // At progress 0 this puts the drawer wholly above topOffset, outside the area that
    // captureBackdrop takes from the parent below.
    updateSlideBounds();
    if (auto* page = currentPage(); page != nullptr && page->content != nullptr)
    {
        page->content->setVisible (true);
        page->content->toFront (false);
    }

    if (mode == drawerMode)
    {
        captureBackdrop();
        // JUCE calls resized from setBounds only when the size changes, so a drawer reopened at
        // its old size needs this call to place the content that has just become visible.
        resized();
        opening = true;
        // The slide's clock starts at the first tick instead of here, so time spent on the capture
        // and the layout does not cut the animation short.
        startPending = true;
        startTimer (SlideTimeline::tickIntervalMs);
        return;
    }

    // Inline mode skips the timer: progress jumps to its end, and onShow and onOpened run before
    // this method returns.
    timeline.progress = 1.0f;
    resized();
    repaint();
    if (auto* page = currentPage())
        call (page->hooks.onShow);
    call (onOpened);
}

void LibraryPanel::hideDrawer()
{
    if (! open && (mode == inlineMode || getProgress() <= 0.0f))
        return;

    // Cleared before onHide, so isDrawerOpen already answers false inside the hook. In drawer mode
    // onClosed follows only when the slide-up has ended.
    open = false;
    if (auto* page = currentPage())
        call (page->hooks.onHide);

    if (mode == inlineMode)
    {
        timeline.progress = 0.0f;
        setVisible (false);
        call (onClosed);
        return;
    }

    opening = false;
    startPending = false;
    // There is no capture to wait for on the way up, so the clock starts at once and startPending
    // stays off.
    startMs = timeline.now();
    startTimer (SlideTimeline::tickIntervalMs);
}

void LibraryPanel::updateSlideBounds()
{
    auto* parent = getParentComponent();
    if (mode != drawerMode || parent == nullptr)
        return;

    // The drawer keeps its full height and only moves. With a parent 640 high and topOffset 40, h
    // is 600: y is -560 at progress 0, so the bottom edge sits at 40, then -260 at 0.5 and 40 at
    // 1.
    const auto h = juce::jmax (parent->getHeight() - topOffset, 0);
    setBounds (0, (int) ((float) h * timeline.progress) + topOffset - h, parent->getWidth(), h);
}

void LibraryPanel::timerCallback()
{
    if (getParentComponent() == nullptr)
    {
        stopTimer();
        return;
    }

    // The monotonic counter (or the injected clock): a wall clock set back cannot stall the slide.
    const auto now = timeline.now();
    if (startPending)
    {
        startPending = false;
        startMs = now;
    }

    // The position comes from elapsed time, not from the number of ticks, so late ticks make the
    // slide coarser but not longer.
    const auto t = juce::jlimit (0.0, 1.0, (double) (now - startMs) / (double) SlideTimeline::durationMs);
    const auto e = evaluateCubicBezier ((float) t, 0.4f, 0.0f, 0.2f, 1.0f);
    const bool finished = t >= 1.0;
    // Closing mirrors opening: an eased value of 0.25 gives progress 0.25 on the way down and 0.75
    // on the way up. The ends are set to exactly 1 and 0 because other methods test progress
    // against those values.
    timeline.progress = opening ? (finished ? 1.0f : e) : (finished ? 0.0f : 1.0f - e);
    updateSlideBounds();

    if (finished)
    {
        // Stopped before the hooks and callbacks run, so a slide they start by calling hideDrawer
        // or openDrawer keeps its timer.
        stopTimer();
        if (opening)
        {
            refreshBackdropIfNeeded();
            if (auto* page = currentPage())
                call (page->hooks.onShow);
            // The parent is looked up again, because onShow may have removed the drawer from it.
            if (getParentComponent() != nullptr)
                call (onOpened);
        }
        else
        {
            // Once hidden, the drawer lets go of its cached pictures; the next opening captures
            // and draws them afresh.
            setVisible (false);
            glass.invalidateBlurCache();
            surface.clear();
            surfaceValid = false;
            if (getParentComponent() != nullptr)
                call (onClosed);
        }
    }

    // The last step of a slide-up has progress 0 and is therefore not reported through
    // onSlideStep.
    if (timeline.progress > 0.0f)
    {
        toFront (false);
        call (onSlideStep);
    }
    repaint();
}

//==============================================================================
void LibraryPanel::captureBackdrop()
{
    auto* parent = getParentComponent();
    // Without a parent that reaches below topOffset there is nothing to capture, and the earlier
    // backdrop and surface stay as they are.
    if (mode != drawerMode || parent == nullptr || parent->getWidth() <= 0 || parent->getHeight() <= topOffset)
        return;

    const auto w = parent->getWidth(), h = parent->getHeight() - topOffset;
    glass.setBounds (0, 0, w, h);
    juce::Rectangle<int> area (0, topOffset, w, h);
    glass.captureBackdrop (parent, area);
    // The cached surface has the old glass painted into it, so it must be drawn again.
    // capturedSize is what refreshBackdropIfNeeded later compares with the drawer's size.
    surfaceValid = false;
    capturedSize = { w, h };
    backdropInvalid = false;
}

void LibraryPanel::refreshBackdropIfNeeded()
{
    // Only a drawer that is fully down is captured again; during a slide the picture taken by
    // openDrawer is kept.
    if (mode != drawerMode || ! open || timeline.progress < 1.0f || getParentComponent() == nullptr)
        return;
    if (! backdropInvalid && juce::Point<int> (getWidth(), getHeight()) == capturedSize && glass.hasBackdrop())
        return;
    captureBackdrop();
}

//==============================================================================
void LibraryPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    if (inlineBackground != nullptr)
        inlineBackground->setBounds (0, 0, w, h);

    const auto header = juce::jmin (h, sizes.header);
    auto available = juce::jmax (w - 24, 0);
    // The close button ends 12 from the right edge: at width 400, available is 376, so a button of
    // 30 starts at 358 and ends at 388.
    closeButton->setBounds (available - sizes.closeSize + 12, (header - sizes.closeSize) / 2, sizes.closeSize,
                            sizes.closeSize);
    available = juce::jmax (available - sizes.closeReserve, 0);

    int sum = 0;
    for (auto& page : pages)
    {
        // A negative textWidth means not measured yet. The result is kept, so later resizes do not
        // measure again.
        if (page->textWidth < 0)
            page->textWidth = (int) std::ceil (tabFont.getStringWidthFloat (page->tab->getButtonText()));
        sum += page->textWidth;
    }

    const auto n = (int) pages.size();
    auto pad = sizes.preferredPad;
    if (n > 0)
    {
        // Shares the room left after the texts and the n - 1 gaps of 8. In a drawer 400 wide,
        // available is 334; three tabs with texts of 270 in total leave (334 - 24 - 270 + 8) / 3 =
        // 16 as padding. Texts of 180 leave 46, cut to the preferred 28, and texts of 300 leave 6,
        // raised to the lowest padding of 12.
        const auto extra = (available - 8 * n - sum + 8) / n;
        pad = extra <= 11 ? 12 : juce::jmin (sizes.preferredPad, extra);
    }

    auto x = 12;
    for (auto& page : pages)
    {
        auto width = pad + page->textWidth;
        // The minimum width applies only at full padding; tabs that were tightened to fit would
        // overrun the row if they were widened again.
        if (pad >= sizes.preferredPad)
            width = juce::jmax (width, sizes.minimumTab);
        // When even the lowest padding is too much, tabs are cut off before the close button's
        // reserve, down to width 0. x still advances by the uncut width.
        page->tab->setBounds (x, (header - sizes.tab) / 2, juce::jmin (width, juce::jmax (available - x + 12, 0)),
                              sizes.tab);
        x += width + 8;
    }

    // Hidden pages keep their old bounds, which is why showing a page must be followed by resized.
    for (auto& page : pages)
        if (page->content != nullptr && page->content->isVisible())
            page->content->setBounds (0, header, w, juce::jmax (h - header, 0));

    // Covers a drawer resized while fully down: its glass picture has the wrong size and is taken
    // again. With an unchanged size the refresh returns early.
    if (mode == drawerMode && open && timeline.progress >= 1.0f && getParentComponent() != nullptr)
    {
        refreshBackdropIfNeeded();
        repaint();
    }
}

void LibraryPanel::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    if (mode == drawerMode)
    {
        if (timeline.progress <= 0.0f || w <= 0 || h <= 0)
            return;

        // Glass, border and separator are drawn once into a picture at the display scale; a slide step
        // only draws that picture.
        const auto scale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
        const auto pw = juce::roundToInt ((float) w * scale), ph = juce::roundToInt ((float) h * scale);
        // Progress is not part of this test, so the same picture serves the whole slide. A new
        // size or display scale, or a cleared surfaceValid, causes a redraw.
        if (! surfaceValid || surface.getPicture().getWidth() != pw || surface.getPicture().getHeight() != ph)
        {
            juce::Image image (juce::Image::ARGB, pw, ph, true);
            {
                juce::Graphics sg (image);
                sg.addTransform (juce::AffineTransform::scale (scale));
                paintDrawerSurface (sg);
            }
            // Between the rounded corners the glass, once it holds the parent's picture, covers every pixel.
            const auto corner = (int) std::ceil (15.0f * scale) + 1;
            // At scale 1.5 corner is 24, so a picture 900 high has its covered rows from 24 to
            // 876. Without a backdrop both numbers are equal, which makes the range empty.
            surface.set (image, corner, glass.hasBackdrop() ? ph - corner : corner);
            surfaceValid = true;
        }
        surface.draw (g, getLocalBounds().toFloat());
        return;
    }

    if (w > 16)
    {
        g.setColour (ThemeColours::fixedWhiteA40V6);
        g.fillRect (8, sizes.header, w - 16, 1);
    }
}

void LibraryPanel::paintDrawerSurface (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    // The glass is painted by this direct call and not as a child component, so its bounds are set
    // here to match the picture.
    glass.setBounds (0, 0, w, h);
    glass.paint (g);

    const auto fw = (float) w, fh = (float) h;
    juce::ColourGradient border (ThemeColours::drawerBorderStart, 0.0f, 0.0f, ThemeColours::drawerBorderEnd, fw, fh,
                                 false);
    border.addColour (0.08, ThemeColours::drawerBorderLight);
    border.addColour (0.87, ThemeColours::drawerBorderShade);
    g.setGradientFill (border);
    // The inset of 0.7 is half the stroke of 1.4, which keeps the whole border inside the drawer.
    g.drawRoundedRectangle (0.7f, 0.7f, juce::jmax (fw - 1.4f, 0.0f), juce::jmax (fh - 1.4f, 0.0f), 15.0f, 1.4f);

    if (w > 16)
    {
        g.setColour (ThemeColours::fixedWhiteA40V6);
        g.fillRect (8, sizes.header, w - 16, 1);
    }
}

// Resetting textWidth to -1 makes resized measure the new titles and also drops widths given
// through setTabTextWidth. The texts must be set before resized, which measures what the tab
// shows.
void LibraryPanel::localeChanged()
{
    for (auto& page : pages)
    {
        const auto title = LocaleManager::getInstance().translate (page->titleKey);
        page->tab->setStateTexts (title, title);
        page->textWidth = -1;
    }
    resized();
    repaint();
}

void LibraryPanel::refreshTheme()
{
    glass.setTintColour (ThemeColours::glassTint);
    surfaceValid = false;
    // A closed drawer needs no capture here, since openDrawer takes one. A sliding drawer redraws
    // its surface in the new colours over the backdrop it already has.
    if (mode == drawerMode && open && timeline.progress >= 1.0f && getParentComponent() != nullptr)
        captureBackdrop();
    repaint();
}

// Registers the pages that exist at the time of the call, so it belongs after the addPage calls.
// The callbacks hold a weak reference and do nothing once the panel is gone.
void LibraryPanel::registerDemoTargets (TargetRegistry& registry)
{
    juce::WeakReference<LibraryPanel> safe (this);
    registry.registerValueTarget (
        "library.page", this, [safe] { return safe != nullptr ? juce::var (safe->currentPageId()) : juce::var(); },
        [safe] (const juce::var& value)
        {
            if (safe != nullptr)
                safe->selectPageById (value.toString());
        },
        "The library drawer's current page.", "text");

    for (auto& page : pages)
        registry.registerButton ("library.page." + page->id, page->tab.get(),
                                 [safe, id = page->id]
                                 {
                                     if (safe != nullptr)
                                         safe->selectPageById (id);
                                 },
                                 {});

    // The close trigger goes through a real button click and so runs the same steps as the user's
    // click, while the page triggers select their page directly.
    registry.registerButton ("button.library.close", closeButton.get(),
                             [safe]
                             {
                                 if (safe != nullptr)
                                     safe->closeButton->triggerClick();
                             },
                             {});
}
