/*
 * Manages what the graph panel shows: a curve set for each view mode, the y range, channel
 * visibility, the profile label and the placing of grid and header. Curves enter through
 * setViewData, and refreshDisplayedCurves copies the shown mode's set to the display vectors that
 * drawCurves reads. In a panel that is not static, a mode change is written to the parameter and
 * comes back through parameterChanged to selectViewMode. Work that arrives on another thread is
 * posted to the message thread with a SafePointer, so it is dropped if the panel has gone.
 */
#include "ui/graphs/FilterGraphPanel.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/foundation/ThemeColours.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::String viewDataId { "filterGraphData" };
const juce::String twoProfilesId { "htMode" };
const juce::String testSetId { "htSubProfile0" };
const juce::Identifier profile0Property { "htProfile0Name" };
const juce::Identifier profile1Property { "htProfile1Name" };
// In the order of the view mode numbers, since a header segment's index is used directly as the
// mode. numViewModes must match the number of keys.
const char* const viewNameKeys[] = { "convo_target_short", "convo_filter_short", "convo_hearing_test_short" };
constexpr int numViewModes = 3;
constexpr int headerHeightWithControls = 38;

// Entry i belongs to 39 + 100 * i Hz, so the 200 entries run from 39 to 19939 Hz. Inserting or
// removing one shifts the frequency of those after it.
const float referenceLevels[] = {
    58.1236f, 26.4040f, 18.1258f, 13.9423f, 11.5356f, 10.0178f, 9.0577f,  8.4983f,  8.2654f,  8.3293f,  8.6973f,
    9.2330f,  9.6041f,  9.5249f,  9.0426f,  8.3203f,  7.5196f,  6.7367f,  5.9810f,  5.2557f,  4.5641f,  3.9100f,
    3.2979f,  2.7322f,  2.2175f,  1.7582f,  1.3562f,  1.0100f,  0.7177f,  0.4778f,  0.2885f,  0.1479f,  0.0544f,
    0.0066f,  0.0030f,  0.0423f,  0.1229f,  0.2436f,  0.4030f,  0.5996f,  0.8320f,  1.0990f,  1.3991f,  1.7311f,
    2.0938f,  2.4857f,  2.9056f,  3.3522f,  3.8242f,  4.3203f,  4.8392f,  5.3788f,  5.9361f,  6.5079f,  7.0911f,
    7.6826f,  8.2793f,  8.8780f,  9.4755f,  10.0689f, 10.6549f, 11.2304f, 11.7923f, 12.3374f, 12.8641f, 13.3722f,
    13.8619f, 14.3332f, 14.7861f, 15.2208f, 15.6373f, 16.0357f, 16.4161f, 16.7786f, 17.1231f, 17.4499f, 17.7589f,
    18.0503f, 18.3241f, 18.5804f, 18.8193f, 19.0408f, 19.2449f, 19.4318f, 19.6015f, 19.7539f, 19.8892f, 20.0073f,
    20.1084f, 20.1924f, 20.2594f, 20.3095f, 20.3426f, 20.3589f, 20.3583f, 20.3409f, 20.3068f, 20.2560f, 20.1884f,
    20.1043f, 20.0035f, 19.8873f, 19.7577f, 19.6172f, 19.4681f, 19.3129f, 19.1538f, 18.9933f, 18.8336f, 18.6772f,
    18.5264f, 18.3836f, 18.2512f, 18.1314f, 18.0267f, 17.9395f, 17.8720f, 17.8267f, 17.8059f, 17.8120f, 17.8473f,
    17.9143f, 18.0152f, 18.1525f, 18.3284f, 18.5454f, 18.8031f, 19.0981f, 19.4264f, 19.7845f, 20.1683f, 20.5742f,
    20.9984f, 21.4370f, 21.8862f, 22.3424f, 22.8015f, 23.2600f, 23.7139f, 24.1596f, 24.5931f, 25.0136f, 25.4237f,
    25.8263f, 26.2242f, 26.6203f, 27.0175f, 27.4187f, 27.8268f, 28.2447f, 28.6752f, 29.1212f, 29.5857f, 30.0714f,
    30.5813f, 31.1182f, 31.6852f, 32.2849f, 32.9203f, 33.5943f, 34.3098f, 35.0664f, 35.8599f, 36.6858f, 37.5396f,
    38.4167f, 39.3126f, 40.2227f, 41.1425f, 42.0675f, 42.9931f, 43.9149f, 44.8281f, 45.7285f, 46.6113f, 47.4720f,
    48.3062f, 49.1092f, 49.8766f, 50.6038f, 51.2862f, 51.9194f, 52.4988f, 53.0198f, 53.4780f, 53.8687f, 54.1875f,
    54.4298f, 54.5910f, 54.6668f, 54.6524f, 54.5433f, 54.3351f, 54.0232f, 53.6031f, 53.0701f, 52.4199f, 51.6478f,
    50.7493f, 49.7199f,
};

// Entry n serves choice index n + 1; index 0 has no list and stands for all frequencies.
const std::vector<float> testSets[] = {
    { 125, 250, 500, 1000, 2000, 4000, 6000, 8000, 9000, 10000, 11200, 12500, 14000, 16000, 18000, 20000 },
    { 125, 250, 750, 1000, 1400, 2500, 3000, 3525, 4000, 4800, 6000, 7000, 8500, 10800, 13400, 18000, 20000 },
    { 125,  250,  500,  1400, 2000,  2500,  3525,  4000,  5000,  5550,
      6200, 7000, 7750, 8500, 10800, 12000, 13400, 15000, 18000, 20000 },
    { 750,  1400, 2500, 3000,  3525,  3800,  4200,  4800,  5000,  5550, 6200,
      7000, 7750, 8500, 10800, 12000, 13400, 14500, 15000, 17000, 19000 },
};

juce::Colour labelColour() { return ThemeColours::primaryText.withAlpha ((juce::uint8) 0xC7); }
} // namespace

//==============================================================================
FilterGraphPanel::FilterGraphPanel (juce::AudioProcessorValueTreeState& parameters, ConvolutionProcessor* convolution,
                                    bool isStatic, bool)
    : RoundedPanelBase (15.0f), apvts (parameters), convolutionProcessor (convolution), staticMode (isStatic)
{
    setOutlineThickness (1.4f);
    setFillTransparent (false);
    setGlassEnabled (false);
    setSurfaceCached (true); // repainted under its curves on every refresh

    grid = std::make_unique<GridComponent>();
    addAndMakeVisible (*grid);
    // The grid is painted from its own image, so repainting the curves does not draw its lines and
    // labels again.
    grid->setBufferedToImage (true);
    grid->showPlotBackground();

    headerBar = std::make_unique<GraphHeaderBar>();
    headerBar->showSegments = ! staticMode;
    headerBar->showChannelButtons = ! staticMode;
    headerBar->resized();
    // The callbacks hold a SafePointer instead of this, so one that runs after the panel's
    // deletion does nothing.
    const juce::Component::SafePointer<FilterGraphPanel> safe (this);
    headerBar->onSegmentSelected = [safe] (int index)
    {
        if (safe != nullptr)
            safe->setViewMode (index);
    };
    headerBar->onChannelsToggled = [safe] (bool left, bool right)
    {
        if (safe == nullptr)
            return;
        // The buttons already show the new state, so only the flags are stored. They are part of
        // the curve layer's key, and the repaint draws the curves anew.
        safe->leftVisible = left;
        safe->rightVisible = right;
        safe->repaint();
    };
    addAndMakeVisible (*headerBar);

    // The stored mode is taken over directly, without writing the parameter or calling
    // onViewModeChanged.
    if (! staticMode)
        if (auto* choice = findChoice (viewDataId))
        {
            viewMode = juce::jlimit (0, numViewModes - 1, choice->getIndex());
            headerBar->setSelectedIndex (viewMode);
        }

    // Needs the header and grid to exist, because localeChanged sets texts on both and lays them
    // out.
    LocaleManager::getInstance().addListener (this);
    localeChanged();

    grid->setYAxis ({ -2.0f, 10.0f, 2.0f, "dB", true });
    grid->setLabelColour (labelColour());

    GridComponent::XAxisConfig axis;
    axis.minHz = 0.0f;
    axis.maxHz = 20000.0f;
    axis.gridFrequencies = { 0.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f };
    axis.secondaryFrequencies = { 0.0f, 100.0f, 1000.0f, 10000.0f, 20000.0f };
    grid->setXAxis (axis);

    if (! staticMode)
    {
        grid->attachWarpParameter (&apvts, "gridWarp");
        // Registers only for parameters the state really has and notes their ids, so the
        // destructor removes exactly these.
        for (const auto& id : getListenedParameterIds())
            if (apvts.getParameter (id) != nullptr)
            {
                apvts.addParameterListener (id, this);
                listenedParameters.add (id);
            }
        // Read again now that the listener is in place, so a change between the first read and the
        // registration still reaches viewMode.
        if (auto* choice = findChoice (viewDataId))
            viewMode = juce::jlimit (0, numViewModes - 1, choice->getIndex());
        apvts.state.addListener (this);
        listeningToState = true;
        updateProfileNames();
    }
}

// Ends the callbacks and registrations before deleting the header and the grid, since a locale
// change or a profile update still uses both.
FilterGraphPanel::~FilterGraphPanel()
{
    LocaleManager::getInstance().removeListener (this);
    headerBar->onSegmentSelected = nullptr;
    headerBar->onChannelsToggled = nullptr;
    if (listeningToState)
        apvts.state.removeListener (this);
    for (const auto& id : listenedParameters)
        apvts.removeParameterListener (id, this);
    headerBar.reset();
    grid.reset();
}

// Builds 214 ids: 22 fixed ones and, for each of 8 prefixes, one band count, 5 band frequencies
// and 6 * 3 band parameters. The names are assembled, for example cvBandFreqRef0 or
// bandParamRefB0P2.
juce::StringArray FilterGraphPanel::getListenedParameterIds()
{
    juce::StringArray ids { viewDataId,      twoProfilesId,   "hearingCorrectionEnabled",
                            "htBlend",       "htSubProfile0", "htSubProfile1",
                            "mbeSelector",   "firSize",       "stdHq",
                            "stereoMode",    "globCorrUp",    "globCorrDown",
                            "maxCorrDb",     "maxStereoCorr", "globLrMono",
                            "msBlend",       "smooth",        "outlierThresholdDb",
                            "lowFreqMode",   "useSOSFilters", "sosOversample",
                            "sosFreqSpacing" };
    for (const auto* prefix : { "Ref", "Htb", "MsM", "MsS", "LrP", "LrL", "LrR", "Cr" })
    {
        ids.add (juce::String ("numBand") + prefix);
        for (int k = 0; k < 5; ++k)
            ids.add (juce::String ("cvBandFreq") + prefix + juce::String (k));
        for (int k = 0; k < 6; ++k)
            for (int m = 0; m < 3; ++m)
                ids.add (juce::String ("bandParam") + prefix + "B" + juce::String (k) + "P" + juce::String (m));
    }
    return ids;
}

// Returns null both for an unknown id and for a parameter that is not a choice; callers check for
// it.
juce::AudioParameterChoice* FilterGraphPanel::findChoice (const juce::String& id) const
{
    return dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter (id));
}

//==============================================================================
// Curve sets and view modes

void FilterGraphPanel::setViewData (int mode, ViewData data)
{
    // Only emptiness is tested. The three lists may differ in length, since the drawing code
    // checks each channel's size at every index.
    data.valid = ! data.frequencies.empty() && ! data.left.empty() && ! data.right.empty();
    viewData[mode] = std::move (data);
    // A set for another mode is just stored and appears when selectViewMode switches to it.
    if (viewMode == mode)
        refreshDisplayedCurves();
}

void FilterGraphPanel::setTargetCorrectionCurve (std::vector<float> frequencies, std::vector<float> left,
                                                 std::vector<float> right, const juce::String& label)
{
    ViewData data;
    data.frequencies = std::move (frequencies);
    data.left = std::move (left);
    data.right = std::move (right);
    data.label = label;
    setViewData (target, std::move (data));
}

void FilterGraphPanel::setTargetCorrectionCurve (std::vector<float> frequencies, std::vector<float> left,
                                                 std::vector<float> right)
{
    setTargetCorrectionCurve (std::move (frequencies), std::move (left), std::move (right), "Target Correction");
}

const FilterGraphPanel::ViewData* FilterGraphPanel::findViewData (int mode) const
{
    const auto found = viewData.find (mode);
    return found != viewData.end() ? &found->second : nullptr;
}

// Sets flags and buttons together. The buttons change without notification, so onChannelsToggled
// is not triggered by this call.
void FilterGraphPanel::setChannelsVisible (bool left, bool right)
{
    leftVisible = left;
    rightVisible = right;
    headerBar->getLeftButton().setSelected (left, juce::dontSendNotification);
    headerBar->getRightButton().setSelected (right, juce::dontSendNotification);
    repaint();
}

// Fixes the colours for good: customColours is not cleared again, so later theme changes no longer
// affect the curves.
void FilterGraphPanel::setCurveColours (juce::Colour left, juce::Colour right)
{
    leftColour = left;
    rightColour = right;
    customColours = true;
    repaint();
}

// Asks for a mode. With a parameter present, viewMode has not changed yet on return: the new value
// comes back through parameterChanged, which posts selectViewMode. Without one, the mode is
// selected at once.
void FilterGraphPanel::setViewMode (int mode)
{
    const auto segmentCount = headerBar->getSegments().segments.size();
    // A header with fewer than two segments offers no choice, so each request then becomes mode 0.
    const auto count = segmentCount >= 2 ? segmentCount : 1;
    mode = juce::jlimit (0, count - 1, mode);

    // A static panel touches no parameter (and would not hear the change come back).
    auto* choice = staticMode ? nullptr : findChoice (viewDataId);
    if (choice == nullptr)
    {
        selectViewMode (mode);
        return;
    }

    // The parameter already has this value, so only the header is brought back in line with
    // viewMode.
    if (choice->getIndex() == mode)
        updateViewControls();
    else
        choice->setValueNotifyingHost (choice->convertTo0to1 ((float) mode));
}

// Carries out the mode change, whether it came from the parameter or straight from setViewMode. An
// unchanged mode returns early, so onViewModeChanged reports real changes only.
void FilterGraphPanel::selectViewMode (int mode)
{
    if (mode == viewMode)
        return;

    viewMode = mode;
    updateViewControls();
    // A locked axis must survive the switch, so its range is noted before the refresh and set
    // again afterwards as locked.
    const auto wasLocked = grid->isYLocked();
    const auto lockedMin = grid->getYAxis().minValue, lockedMax = grid->getYAxis().maxValue;
    refreshDisplayedCurves();
    if (wasLocked)
        grid->setYRange (lockedMin, lockedMax, true);
    // Calls a copy, so the function stays alive even if it replaces onViewModeChanged while
    // running. Nothing of the panel is used after it.
    if (auto callback = onViewModeChanged)
        callback (mode);
}

void FilterGraphPanel::updateViewControls() { headerBar->setSelectedIndex (viewMode); }

void FilterGraphPanel::refreshDisplayedCurves()
{
    // Changes the curve layer's key, without which drawCurves would keep showing the old image. It
    // has to happen on the empty path below as well.
    ++displayGeneration;
    const auto* data = findViewData (viewMode);
    // Without usable data the curves disappear and the y axis keeps its range.
    if (data == nullptr || ! data->valid)
    {
        displayFrequencies.clear();
        displayLeft.clear();
        displayRight.clear();
        repaint();
        return;
    }

    displayFrequencies = data->frequencies;
    displayLeft = data->left;
    displayRight = data->right;

    if (viewMode == test)
    {
        // The test view has a fixed range from 0 to 120 and leaves rangeMin and rangeMax
        // untouched, which belong to the fitting below.
        if (! grid->isYLocked())
            grid->setYRange (0.0f, 120.0f, false);
        repaint();
        return;
    }

    if (! displayLeft.empty())
    {
        auto [lo, hi] = std::minmax_element (displayLeft.begin(), displayLeft.end());
        auto low = *lo, high = *hi;
        if (! displayRight.empty())
        {
            auto [rlo, rhi] = std::minmax_element (displayRight.begin(), displayRight.end());
            low = std::min (low, *rlo);
            high = std::max (high, *rhi);
        }

        // A rising maximum is refitted as soon as less than 1 dB of room is left at either end.
        // Otherwise the range moves only if the gaps differ by more than 0.5 or one exceeds 2,
        // which stops the axis from jumping at small changes.
        const auto grew = high > lastMaximum;
        const auto topGap = rangeMax - high;
        const auto bottomGap = low - rangeMin;
        const auto unbalanced = std::abs (topGap - bottomGap) > 0.5f;
        const auto needsChange = grew ? (high + 1.0f > rangeMax || rangeMin > low - 1.0f || unbalanced)
                                      : (unbalanced || std::max (topGap, bottomGap) > 2.0f);

        if (! grid->isYLocked() && (needsChange || ! grid->isYRangeEstablished()))
        {
            // Centres the range on the curves, with 1 dB of room after growth and 2 otherwise. A
            // rise to a span of -1 to 5 gives -2 to 6; a following -1 to 4.5 has gaps of 1.5 and 1
            // and changes nothing; -1 to 3 then has gaps of 3 and 1 and gives -3 to 5.
            const auto centre = (low + high) * 0.5f;
            const auto half = (high - low) * 0.5f + (grew ? 1.0f : 2.0f);
            rangeMin = centre - half;
            rangeMax = centre + half;
            // Snapped to the grid's step on screen; the next fit compares with the unsnapped range.
            grid->setYRange (rangeMin, rangeMax, false);
        }
        // Updated even when the range stayed as it was, so growth is judged against the previous
        // curves and not the previous fit.
        lastMaximum = high;
    }
    repaint();
}

//==============================================================================
// Reference curve and test frequencies

const std::vector<FilterGraphPanel::ReferencePoint>& FilterGraphPanel::getReferenceHearingCurve()
{
    // Built on the first call and shared by all panels afterwards, so the returned reference stays
    // valid.
    static const std::vector<ReferencePoint> curve = []
    {
        std::vector<ReferencePoint> points;
        points.reserve (std::size (referenceLevels));
        for (size_t i = 0; i < std::size (referenceLevels); ++i)
            points.push_back ({ 39.0f + 100.0f * (float) i, referenceLevels[i] });
        return points;
    }();
    return curve;
}

bool FilterGraphPanel::isTestFrequency (int setIndex, float frequency)
{
    // Index 0, negative values and indices past the last set accept every frequency.
    if (setIndex < 1 || setIndex > (int) std::size (testSets))
        return true;
    const auto& set = testSets[setIndex - 1];
    // The tolerance absorbs rounding in computed frequencies: for 1000 in the set, 1000.4 matches
    // and 1001 does not.
    return std::any_of (set.begin(), set.end(), [frequency] (float f) { return std::abs (frequency - f) < 1.0f; });
}

//==============================================================================
// Hearing-profile names

juce::String FilterGraphPanel::cleanProfileName (const juce::String& text)
{
    auto name = text.trim();
    if (name.isEmpty())
        return {};

    // Cuts at the last separator of either kind, so paths from any platform work:
    // profiles/Left.txt becomes Left.txt.
    const auto slash = name.lastIndexOfAnyOf ("/\\");
    if (slash >= 0)
        name = name.substring (slash + 1);
    // Drops the part from the last dot on. A dot in first place stays, since cutting there would
    // leave an empty name.
    if (const auto dot = name.lastIndexOfChar ('.'); dot > 0)
        name = name.substring (0, dot);
    // Removes an id tag from names without an extension: "Left [id=7]" becomes "Left".
    if (const auto tag = name.indexOf (" [id="); tag > 0)
        name = name.substring (0, tag).trim();
    return name;
}

// May be called from any thread, because parameter listeners can run outside the message thread.
// There the update is posted, while on the message thread it happens at once.
void FilterGraphPanel::requestProfileNamesUpdate()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        updateProfileNames();
        return;
    }
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<FilterGraphPanel> (this)]
        {
            if (safe != nullptr)
                safe->updateProfileNames();
        });
}

void FilterGraphPanel::updateProfileNames()
{
    // If the parameter is missing, twoProfiles keeps its previous value.
    if (auto* value = apvts.getRawParameterValue (twoProfilesId))
        twoProfiles = value->load() > 0.5f;

    profileName0 = cleanProfileName (apvts.state.getProperty (profile0Property).toString());
    profileName1 =
        twoProfiles ? cleanProfileName (apvts.state.getProperty (profile1Property).toString()) : juce::String();

    // The second name appears only together with the first; without a first name the label is
    // empty.
    if (twoProfiles && profileName0.isNotEmpty() && profileName1.isNotEmpty())
        profileLabelText = "P1: " + profileName0 + "  |  " + "P2: " + profileName1;
    else if (profileName0.isNotEmpty())
        profileLabelText = "P1: " + profileName0;
    else
        profileLabelText = {};

    layoutProfileLabel();
    repaint();
}

// Places the label at the plot's top right, inset by 8 and 6, and at most 70 % of the inner width.
// For a plot at (50, 40) of 600 by 300 and a text width of 200, the inner width is 584, the label
// 208 wide and its x 50 + 8 + 584 - 208 = 434.
juce::Rectangle<int> FilterGraphPanel::profileLabelAreaFor (juce::Rectangle<int> plot, int textWidth)
{
    const auto gw = std::max (0, plot.getWidth() - 16);
    const auto gh = std::max (0, plot.getHeight() - 12);
    const auto width = juce::jlimit (0, gw, std::min (textWidth + 8, juce::roundToInt ((float) gw * 0.7f)));
    return { plot.getX() + 8 + gw - width, plot.getY() + 6, width, std::min (gh, 16) };
}

void FilterGraphPanel::layoutProfileLabel()
{
    profileLabelArea = {};
    if (grid == nullptr || profileLabelText.isEmpty())
        return;

    // The font must equal the one in paintOverChildren, or the measured width would not fit the
    // drawn text.
    const auto textWidth = (int) std::ceil (makeFont (12.0f, true).getStringWidthFloat (profileLabelText));
    profileLabelArea = profileLabelAreaFor (grid->getPlotArea().toNearestInt(), textWidth);
}

void FilterGraphPanel::registerDemoTargets (TargetRegistry& registry)
{
    const juce::Component::SafePointer<FilterGraphPanel> safe (this);
    for (const auto right : { false, true })
        registry.registerButton (
            right ? "button.filterGraph.right" : "button.filterGraph.left",
            right ? &headerBar->getRightButton() : &headerBar->getLeftButton(),
            [safe, right]
            {
                // Looks the button up again at click time through the SafePointer, so a registered
                // action that outlives the panel does nothing.
                if (safe != nullptr)
                    (right ? safe->headerBar->getRightButton() : safe->headerBar->getLeftButton()).triggerClick();
            },
            right ? "R" : "L");
}

//==============================================================================
// Component

void FilterGraphPanel::resized()
{
    const auto width = getWidth();
    int headerHeight = 0;
    // Shown controls need the full 38 pixels. Without them the header shrinks to 12, or to nothing
    // in layout mode 1.
    if (headerBar->showSegments || headerBar->showChannelButtons)
        headerHeight = headerHeightWithControls;
    else
        headerHeight = headerBar->getLayoutMode (width) == 1 ? 0 : 12;
    headerBar->setBounds (0, 0, width, headerHeight);

    grid->setLockButtonHidden (false);
    grid->leftMargin = 50.0f;
    // A header of 38 puts the plot 40 below the top, one of 12 puts it at 14, and without a header
    // the margin is 24.
    grid->topMargin = headerHeight > 0 ? (float) (headerHeight + 2) : 24.0f;
    grid->rightMargin = 20.0f;
    grid->bottomMargin = 30.0f;

    const auto icon = headerBar->getIconBounds();
    // The lock button takes the header's icon place if there is one, else a fixed spot in the
    // corner.
    grid->lockButtonBounds = icon.getWidth() > 0 && icon.getHeight() > 0 ? icon : juce::Rectangle<int> (3, 2, 18, 18);

    // The margins are plain fields, and setBounds with equal bounds does not call resized, so the
    // grid is then told directly to apply them.
    if (grid->getBounds() == getLocalBounds())
        grid->resized();
    else
        grid->setBounds (getLocalBounds());
    // Comes last because the label is placed within the plot area that the grid has just computed.
    layoutProfileLabel();
}

// Draws after the children, because the grid covers the whole panel and would hide curves drawn in
// paint.
void FilterGraphPanel::paintOverChildren (juce::Graphics& g)
{
    drawCurves (g, grid->getPlotArea());

    if (profileLabelArea.getWidth() > 0 && profileLabelArea.getHeight() > 0)
    {
        g.setColour (ThemeColours::primaryText.withAlpha ((juce::uint8) 0xB2));
        g.setFont (makeFont (12.0f, true));
        g.drawFittedText (profileLabelText, profileLabelArea, juce::Justification::centredRight, 1, 0.9f);
    }
}

void FilterGraphPanel::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID == viewDataId)
    {
        // For a choice parameter the listener receives the index itself, not a value from 0 to 1.
        // It is captured by value, so each posted call selects the mode it was sent for.
        const auto mode = juce::jlimit (0, numViewModes - 1, (int) newValue);
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<FilterGraphPanel> (this), mode]
            {
                if (safe != nullptr)
                    safe->selectViewMode (mode);
            });
    }
    else if (parameterID == twoProfilesId)
    {
        requestProfileNamesUpdate();
    }
}

void FilterGraphPanel::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // Other properties of the state are ignored, as the label depends on these two names and the
    // two-profile parameter.
    if (property == profile0Property || property == profile1Property)
        requestProfileNamesUpdate();
}

// The kept curve image needs no explicit reset: the colours are part of its key, so the repaint
// notices a changed palette.
void FilterGraphPanel::refreshTheme()
{
    setOutlineThickness (1.4f);
    grid->setLabelColour (labelColour());
    grid->repaint();
    headerBar->refreshTheme();
    repaint();
}

void FilterGraphPanel::localeChanged()
{
    auto& locale = LocaleManager::getInstance();
    juce::StringArray names;
    for (const auto* key : viewNameKeys)
        names.add (locale.translate (key));

    auto& segments = headerBar->getSegments();
    segments.setSegments (names);
    // New segments replace the old ones, so the selection is applied to them again.
    headerBar->setSelectedIndex (headerBar->getSelectedIndex());
    segments.repaint();
    headerBar->resized();

    const auto left = locale.translate ("graph_left_channel"), right = locale.translate ("graph_right_channel");
    headerBar->getLeftButton().setStateTexts (left, left);
    headerBar->getRightButton().setStateTexts (right, right);
    grid->refreshTexts();

    updateViewControls();
    // Placed after the header's own layout, since resized reads the icon bounds from it for the
    // lock button.
    resized();
    repaint();
}
