// Layout of the main editor: bars, navigation column, main area, right column and its divider.

#include "core/NEVOLimiterAudioProcessor.h"
#include "ui/editor/EditorSizeKeys.h"
#include "ui/backgrounds/DynamicBackgroundContainer.h"
#include "ui/editor/BottomBarPanel.h"
#include "ui/editor/MeterBackdrop.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"
#include "ui/editor/TopBarPanel.h"
#include "ui/graphs/GraphInspectorPanel.h"
#include "ui/panels/CrossfeedPanel.h"
#include "ui/panels/HelpPanel.h"
#include "ui/panels/LibraryPanel.h"
#include "ui/panels/OptimizationPanel.h"
#include "ui/views/MeterRowWithSliders.h"
#include "core/MainParameterTable.h"

namespace
{

// Taken from the top and bottom in layoutColumns(), and subtracted again in computeMinimumHeight()
// for a bar that does not exist, so both follow a change made here.
constexpr int barHeight = 40;
constexpr int columnGap = 10;
constexpr int dividerWidth = 6;
constexpr int helpRowHeight = 60;
constexpr int meterRowHeight = 80;
constexpr int rowGap = 4;
constexpr int meterContainerMaxWidth = 315;
constexpr int meterContainerMaxHeight = 295;
constexpr int minimumRightColumnWidth = 240;
constexpr int maximumRightColumnWidth = 700;
// Content width kept back before the right column gets anything. The divider takes 6 of these 321
// pixels, which leaves the main area at least 315 beside an open column.
constexpr int mainAreaReserve = 321;

// Puts the container in the bottom right corner of the area, capped at 315 x 295 and smaller where
// the area is smaller. An area of 400 x 500 at the origin gives x 85, y 205. Nothing is cut from
// the caller's rectangle, so the container floats over whatever else is given that area.
void placeMeterContainer (juce::Component& container, juce::Rectangle<int> area)
{
    const auto w = juce::jmin (area.getWidth(), meterContainerMaxWidth);
    const auto h = juce::jmin (area.getHeight(), meterContainerMaxHeight);
    container.setBounds (area.getRight() - w, area.getBottom() - h, w, h);
    container.setVisible (true);
    container.toFront (false);
}
} // namespace

// The order matters: the mirror reads the inspector's visibility, which layoutColumns() decides.
void NEVOLimiterAudioProcessorEditorV2::resized()
{
    layoutColumns();
    mirrorGraphInspectorParameter();
}

// Fits the wanted width into what the main area can spare, or returns 0 when there is no room for
// a column. With 600 wanted, 1000 available gives 600, 500 gives 179, and 321 or less gives 0.
int NEVOLimiterAudioProcessorEditorV2::clampRightColumnWidth (int availableWidth) const noexcept
{
    const auto maximum = juce::jmin (juce::jmax (availableWidth - mainAreaReserve, 0), maximumRightColumnWidth);
    if (maximum <= 0)
        return 0;
    // Below 240 pixels of room the minimum gives way to the maximum, because jlimit needs a lower
    // bound that does not exceed the upper one.
    const auto minimum = juce::jmin (minimumRightColumnWidth, maximum);
    return juce::jlimit (minimum, maximum, rightColumnWidth);
}

// Each route has a preferred panel and falls back to the other one, so the result is null only
// when neither panel exists. Routes other than graphs prefer the crossfeed panel.
juce::Component* NEVOLimiterAudioProcessorEditorV2::getPrimaryMainComponent() const noexcept
{
    if (activeRoute == MainRoute::graphs)
        return graphPanel != nullptr ? static_cast<juce::Component*> (graphPanel.get()) : crossfeedPanel.get();
    return crossfeedPanel != nullptr ? static_cast<juce::Component*> (crossfeedPanel.get()) : graphPanel.get();
}

// Works by cutting strips off one shrinking rectangle, so the order of the cuts decides who gets
// the space. Visibility is settled on the way, and stacking is fixed at the end.
void NEVOLimiterAudioProcessorEditorV2::layoutColumns()
{
    const auto width = getWidth(), height = getHeight();
    if (width < 1 || height < 1)
        return;

    if (background != nullptr)
    {
        background->setBounds (0, 0, width, height);
        background->toBack();
    }

    // The bars are cut first and so span the full width, with the navigation column between them.
    // A missing bar leaves its height to the rest.
    auto area = getLocalBounds();
    if (topBar != nullptr)
        topBar->setBounds (area.removeFromTop (barHeight));
    if (bottomBar != nullptr)
        bottomBar->setBounds (area.removeFromBottom (barHeight));

    if (navigationMaster != nullptr)
    {
        const auto navWidth = navigationMaster->getPreferredWidth();
        navigationMaster->hideWindowButtons();
        const auto column = area.removeFromLeft (navWidth + columnGap);
        // The strip is 10 pixels wider than the panel: 4 to its left and 6 to its right. A
        // preferred width of 200 takes a strip of 210 and puts the panel at x 4 to 204. In a
        // narrower window the panel shrinks, down to zero at worst.
        navigationMaster->setBounds (4, area.getY() + 4,
                                     juce::jmax (0, juce::jmin (column.getWidth() - 4 - 6, navWidth)),
                                     juce::jmax (0, area.getHeight() - 8));
    }

    auto content = area;
    content.removeFromTop (4);
    content.removeFromBottom (4);
    content.removeFromRight (4);

    juce::Rectangle<int> rightColumn, dividerArea;
    // Stays 0 while the column is closed; otherwise it holds the content width before the column
    // and divider are cut off.
    rightColumnAvailableWidth = 0;
    if (rightColumnOpen && content.getWidth() > 0)
    {
        rightColumnAvailableWidth = content.getWidth();
        const auto w = clampRightColumnWidth (content.getWidth());
        if (w >= 1)
        {
            // The clamped width becomes the starting point of the next layout: 600 in a content
            // width of 700 turns into 379. When the clamp gives 0, the member keeps its value and
            // the column stays empty.
            rightColumnWidth = w;
            rightColumn = content.removeFromRight (w);
            dividerArea = content.removeFromRight (dividerWidth);
        }
    }

    if (divider != nullptr)
    {
        if (rightColumnOpen && ! rightColumn.isEmpty() && ! dividerArea.isEmpty())
        {
            divider->setBounds (dividerArea);
            divider->setVisible (true);
        }
        else
        {
            divider->setBounds ({});
            divider->setVisible (false);
        }
    }

    const bool meterRowShown = meterRow != nullptr && metersVisible && meterRowMode;
    // A copy, so the rows below can be cut from it while rightColumn keeps the full column for
    // rightColumnBounds. Without a usable column, help and meters move into the main area.
    auto rc = rightColumn;
    if (rc.getWidth() < 1 || rc.getHeight() < 1)
    {
        layoutBottomRowsInMainArea (content, meterRowShown);
    }
    else
    {
        if (helpPanel != nullptr)
        {
            if (helpRowVisible)
            {
                rc.removeFromBottom (rowGap);
                helpPanel->setBounds (rc.removeFromBottom (helpRowHeight));
                helpPanel->setVisible (true);
                // The meter row starts with a gap of its own, so this one is added only when no
                // row follows. Help and meter row together take 4 + 60 + 4 + 80 + 4 = 152 pixels,
                // help alone 68.
                if (! meterRowShown)
                    rc.removeFromBottom (rowGap);
            }
            else
            {
                helpPanel->setVisible (false);
            }
        }

        if (meterRow != nullptr)
        {
            if (meterRowShown && rc.getHeight() > 0)
            {
                rc.removeFromBottom (rowGap);
                meterRow->setBounds (rc.removeFromBottom (meterRowHeight));
                meterRow->setVisible (true);
                rc.removeFromBottom (rowGap);
            }
            else
            {
                meterRow->setVisible (false);
            }
        }

        if (meterContainer != nullptr)
        {
            if (! metersVisible || meterRowMode || rc.getHeight() < 1)
                meterContainer->setVisible (false);
            else
                placeMeterContainer (*meterContainer, rc);
        }
    }

    if (optimisationPanel != nullptr)
        optimisationPanel->setVisible (false);

    auto* mainComponent = getPrimaryMainComponent();
    for (auto* candidate :
         { static_cast<juce::Component*> (graphPanel.get()), static_cast<juce::Component*> (crossfeedPanel.get()) })
    {
        if (candidate == nullptr)
            continue;
        if (candidate == mainComponent)
        {
            // An empty rectangle is not applied; the panel then keeps its previous bounds.
            if (! content.isEmpty())
                candidate->setBounds (content);
            candidate->setVisible (true);
            candidate->toFront (false);
        }
        else
        {
            candidate->setVisible (false);
        }
    }

    if (graphInspector != nullptr)
    {
        // Visibility depends here on an open column with space left after the rows, not on
        // graphInspectorVisible.
        if (rightColumnOpen && ! rc.isEmpty())
        {
            graphInspector->flushPendingLayout();
            graphInspector->setBounds (rc);
            graphInspector->setVisible (true);
            graphInspector->toFront (false);
        }
        else
        {
            graphInspector->setVisible (false);
        }
    }

    // The main panel and the inspector were just brought to the front and may share their area
    // with the meter container, so these are raised again. The divider comes last and ends up
    // above the other three.
    for (auto* c : std::initializer_list<juce::Component*> { meterRow.get(), meterContainer.get(), helpPanel.get(),
                                                             divider.get() })
        if (c != nullptr && c->isVisible())
            c->toFront (false);

    // The main area is stored after all cuts, the right column before its rows were taken out.
    mainAreaBounds = content;
    rightColumnBounds = rightColumn;

    raiseOverlays (true);
    // Has to follow the visibility decisions above, since it looks for the meter view that is
    // visible.
    placeMeterBackdrop();
    // The strips may lie over another part of the picture now, or have been laid out before they had a parent.
    followPictureUnderStrips();
    schedulePersistEditorSize();
}

// Stacks the same rows as the right column would, from the bottom up. The content is passed by
// reference, so the main panel gets only what remains: 600 pixels of height become 448 with both
// rows shown. The meter container takes nothing and lies over the main panel's corner.
void NEVOLimiterAudioProcessorEditorV2::layoutBottomRowsInMainArea (juce::Rectangle<int>& content, bool meterRowShown)
{
    if (helpPanel != nullptr)
    {
        if (helpRowVisible && content.getHeight() > 0)
        {
            content.removeFromBottom (rowGap);
            helpPanel->setBounds (content.removeFromBottom (helpRowHeight));
            helpPanel->setVisible (true);
            if (! meterRowShown)
                content.removeFromBottom (rowGap);
        }
        else
        {
            helpPanel->setVisible (false);
        }
    }

    if (meterRow != nullptr)
    {
        if (meterRowShown && content.getHeight() >= 1)
        {
            content.removeFromBottom (rowGap);
            meterRow->setBounds (content.removeFromBottom (meterRowHeight));
            meterRow->setVisible (true);
            content.removeFromBottom (rowGap);
        }
        else
        {
            meterRow->setVisible (false);
        }
    }

    if (meterContainer != nullptr)
    {
        if (metersVisible && ! meterRowMode && ! content.isEmpty())
            placeMeterContainer (*meterContainer, content);
        else
            meterContainer->setVisible (false);
    }
}

// The layout shows at most one of the two meter forms, as they need opposite values of
// meterRowMode. With neither visible the backdrop is given null.
void NEVOLimiterAudioProcessorEditorV2::placeMeterBackdrop()
{
    if (meterBackdrop == nullptr)
        return;
    juce::Component* shown = nullptr;
    for (auto* meters :
         { static_cast<juce::Component*> (meterRow.get()), static_cast<juce::Component*> (meterContainer.get()) })
        if (meters != nullptr && meters->isVisible())
            shown = meters;
    meterBackdrop->follow (shown);
}

void NEVOLimiterAudioProcessorEditorV2::mirrorGraphInspectorParameter()
{
    auto* parameter = parameterTree.getParameter (ParamId::graphInspectorActive);
    if (parameter == nullptr)
        return;

    const bool shown = graphInspector != nullptr && graphInspector->isVisible();
    // Comparing first keeps a resize from notifying the host when nothing has changed.
    if ((parameter->getValue() > 0.5f) != shown)
        parameter->setValueNotifyingHost (shown ? 1.0f : 0.0f);
}

void NEVOLimiterAudioProcessorEditorV2::schedulePersistEditorSize()
{
    // exchange() returns the earlier value, so a burst of resizes starts the timer once. The flag
    // stays set until persistEditorSize() clears it, and that method reads the size current at
    // that moment.
    if (sizePersistPending.exchange (true))
        return;

    sizeSaveTimer.start (250);
}

void NEVOLimiterAudioProcessorEditorV2::persistEditorSize()
{
    // Cleared before the early return, otherwise an unchanged size would block later saves.
    sizePersistPending = false;
    const auto w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0 || (w == lastSavedWidth && h == lastSavedHeight))
        return;

    lastSavedWidth = w;
    lastSavedHeight = h;
    // The null undo manager keeps window sizes out of the undo history.
    parameterTree.state.setProperty (EditorSizeKeys::mainWidth, w, nullptr);
    parameterTree.state.setProperty (EditorSizeKeys::mainHeight, h, nullptr);
}

void NEVOLimiterAudioProcessorEditorV2::persistRightColumnWidth()
{
    parameterTree.state.setProperty (EditorSizeKeys::rightColumnWidth, rightColumnWidth, nullptr);
}

// The floating meter container needs the wider base: a navigation width of 200 gives 915 with it
// and 600 without.
int NEVOLimiterAudioProcessorEditorV2::computeMinimumWidth() const noexcept
{
    const auto navWidth = navigationMaster != nullptr ? navigationMaster->getPreferredWidth() : 0;
    const bool containerForm = meterContainer != nullptr && metersVisible && ! meterRowMode;
    return navWidth + (containerForm ? 715 : 400);
}

// The base of 380 includes both bars. Help and meter row raise it to 520, and a missing top bar
// lowers that to 480. The added 60 and 80 repeat helpRowHeight and meterRowHeight, so change them
// together.
int NEVOLimiterAudioProcessorEditorV2::computeMinimumHeight() const noexcept
{
    const bool meterRowShown = meterRow != nullptr && metersVisible && meterRowMode;
    auto height = 380;
    if (optimisationRowVisible)
        height += 60;
    if (helpRowVisible)
        height += 60;
    if (meterRowShown)
        height += 80;
    if (topBar == nullptr)
        height -= barHeight;
    if (bottomBar == nullptr)
        height -= barHeight;
    return height;
}
