#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/graphs/GraphHeaderBar.h"
#include "ui/widgets/GridComponent.h"
#include "ui/widgets/RoundedPanelBase.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class ConvolutionProcessor;
class TargetRegistry;

/**
    A frequency-response graph: left and right curves over a frequency grid, with a header above it.
    It keeps one curve set per view mode (TARGET, FILTER, TEST), displays one, and fits the value axis
    to the displayed curves unless the grid's padlock is on. In static mode it shows only the curves
    handed to it; in connected mode it also follows "filterGraphData", "htMode", the hearing-profile
    names of the state tree and "gridWarp". Message thread only, except the parameter and tree
    callbacks, which post their work.
*/
class FilterGraphPanel : public RoundedPanelBase,
                         public juce::AudioProcessorValueTreeState::Listener,
                         public juce::ValueTree::Listener,
                         public Theme::ThemeRefreshable,
                         public LocaleListener
{
public:
    enum ViewMode
    {
        target = 0,
        filter = 1,
        test = 2
    };

    struct ViewData
    {
        std::vector<float> frequencies, left, right;
        juce::String label;
        bool valid = false;
    };

    struct ReferencePoint
    {
        float frequency = 0.0f;
        float level = 0.0f;
    };

    /** The paths of one paint of the TARGET and FILTER views. */
    struct CurvePaths
    {
        juce::Path leftOutline, leftFill, rightOutline, rightFill;
    };

    /** A TEST-view marker: a circle for the left channel, a triangle for the right. */
    struct Marker
    {
        juce::Point<float> centre;
        bool right = false;
    };

    /** The last argument has no effect. The processor pointer is only kept (it may be null). */
    FilterGraphPanel (juce::AudioProcessorValueTreeState& parameters, ConvolutionProcessor* convolution,
                      bool staticMode, bool unused);
    ~FilterGraphPanel() override;

    std::function<void (int)> onViewModeChanged;

    void setTargetCorrectionCurve (std::vector<float> frequencies, std::vector<float> left, std::vector<float> right,
                                   const juce::String& label);
    void setTargetCorrectionCurve (std::vector<float> frequencies, std::vector<float> left, std::vector<float> right);
    void setChannelsVisible (bool left, bool right);
    void setCurveColours (juce::Colour left, juce::Colour right);
    /** The user's choice: through "filterGraphData" when that exists, else directly. */
    void setViewMode (int mode);
    void selectViewMode (int mode);
    void updateViewControls();
    void refreshDisplayedCurves();
    void requestProfileNamesUpdate();
    /** Tour targets "button.filterGraph.left" and "button.filterGraph.right", clicking the header's channel
        buttons. */
    void registerDemoTargets (TargetRegistry& registry);
    void updateProfileNames();
    void layoutProfileLabel();

    /** Draws the displayed curves (or the TEST view) clipped to the grid's plot. At a whole scale they are
        drawn once into an image at the display's pixel size, copied onto later paints until what they show
        changes. */
    void drawCurves (juce::Graphics& g, juce::Rectangle<float> plotArea) const;
    /** The TARGET and FILTER paths; a point less than a pixel across and half a pixel up or down from the
        last one kept is merged into it, the last point of each channel is always kept. */
    CurvePaths buildCurvePaths (juce::Rectangle<float> plotArea) const;
    std::vector<Marker> collectTestMarkers (juce::Rectangle<float> plotArea) const;

    /** The file name of a profile path without folder, extension and " [id=...]" tag. */
    static juce::String cleanProfileName (const juce::String& text);
    /** Where a profile text of that width sits in a plot: at its top right, at most 70 % of it wide. */
    static juce::Rectangle<int> profileLabelAreaFor (juce::Rectangle<int> plot, int textWidth);
    /** The built-in reference hearing curve: 200 points from 39 Hz in steps of 100 Hz, built once. */
    static const std::vector<ReferencePoint>& getReferenceHearingCurve();
    /** True when the frequency lies within 1 Hz of one of the set's test frequencies; sets other than
        1 to 4 accept every frequency. */
    static bool isTestFrequency (int setIndex, float frequency);
    /** The parameters connected mode listens to (those of the tree that exist). */
    static juce::StringArray getListenedParameterIds();

    int getViewMode() const noexcept { return viewMode; }
    bool isStaticMode() const noexcept { return staticMode; }
    float getRangeMin() const noexcept { return rangeMin; }
    float getRangeMax() const noexcept { return rangeMax; }
    bool isLeftVisible() const noexcept { return leftVisible; }
    bool isRightVisible() const noexcept { return rightVisible; }
    const juce::String& getProfileLabelText() const noexcept { return profileLabelText; }
    juce::Rectangle<int> getProfileLabelArea() const noexcept { return profileLabelArea; }
    const std::vector<float>& getDisplayFrequencies() const noexcept { return displayFrequencies; }
    const std::vector<float>& getDisplayLeft() const noexcept { return displayLeft; }
    const std::vector<float>& getDisplayRight() const noexcept { return displayRight; }
    const ViewData* findViewData (int mode) const;
    /** Stores a curve set of any view mode (the TARGET one as setTargetCorrectionCurve does). */
    void setViewData (int mode, ViewData data);
    GridComponent& getGrid() noexcept { return *grid; }
    GraphHeaderBar& getHeaderBar() noexcept { return *headerBar; }
    int getNumListenedParameters() const noexcept { return listenedParameters.size(); }

    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void refreshTheme() override;
    void localeChanged() override;

private:
    juce::AudioParameterChoice* findChoice (const juce::String& id) const;
    float valueToY (float value, juce::Rectangle<float> plotArea) const;
    void drawView (juce::Graphics& g, juce::Rectangle<float> plotArea) const;
    void drawTestView (juce::Graphics& g, juce::Rectangle<float> plotArea) const;
    void drawTargetView (juce::Graphics& g, juce::Rectangle<float> plotArea) const;
    /** The kept outlines stroked at that scale. */
    void keepStrokes (const CurvePaths& paths, float scale) const;
    juce::Colour leftCurveColour() const;
    juce::Colour rightCurveColour() const;

    juce::AudioProcessorValueTreeState& apvts;
    ConvolutionProcessor* convolutionProcessor = nullptr;
    std::unique_ptr<GridComponent> grid;
    std::unique_ptr<GraphHeaderBar> headerBar;
    juce::String profileName0, profileName1, profileLabelText;
    bool twoProfiles = false;
    juce::Rectangle<int> profileLabelArea;
    std::map<int, ViewData> viewData;
    int viewMode = target;
    std::vector<float> displayFrequencies, displayLeft, displayRight;
    /** Where the grid puts each of the display frequencies, kept while they and the grid's axis stay. */
    struct FrequencyPlaces
    {
        std::vector<float> frequencies, xs;
        juce::Rectangle<float> plotArea;
        float minHz = 0.0f, maxHz = 0.0f, warp = 0.0f;
    };
    mutable FrequencyPlaces frequencyPlaces;
    const std::vector<float>& displayXs() const;
    /** The TARGET and FILTER paths of the last paint and what they were built from. */
    struct KeptCurves
    {
        std::vector<float> frequencies, xs, left, right;
        juce::Rectangle<float> plotArea;
        float minValue = 0.0f, maxValue = 0.0f;
        bool leftVisible = false, rightVisible = false, valid = false;
        CurvePaths paths;
        /** The outlines stroked at strokeScale, as Graphics::strokePath strokes them. */
        juce::Path leftStroke, rightStroke;
        float strokeScale = 0.0f;
        bool strokesValid = false;
    };
    mutable KeptCurves keptCurves;
    /** The drawn view at the display's pixel size over the part of the plot it covers, and what it shows. */
    struct CurveLayer
    {
        std::vector<juce::uint32> key;
        juce::Image image;
        juce::Rectangle<int> area;
    };
    mutable CurveLayer curveLayer;
    std::vector<juce::uint32> curveLayerKey (juce::Rectangle<float> plotArea, float scale) const;
    /** Where the view draws: the plot's whole pixels, for TARGET and FILTER only those under their paths. */
    juce::Rectangle<int> curveLayerArea (juce::Rectangle<float> plotArea, float scale) const;
    /** Counts the changes of the displayed curves. */
    juce::uint32 displayGeneration = 0;
    /** buildCurvePaths, kept while the displayed curves, the plot and both axes stay. */
    const CurvePaths& keptCurvePaths (juce::Rectangle<float> plotArea) const;
    bool leftVisible = true, rightVisible = true;
    bool staticMode = true;
    bool customColours = false;
    juce::Colour leftColour, rightColour;
    float lastMaximum = 0.0f, rangeMin = -2.0f, rangeMax = 10.0f;
    juce::StringArray listenedParameters;
    bool listeningToState = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterGraphPanel)
};
