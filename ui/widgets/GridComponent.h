#pragma once

#include "ui/foundation/ParameterBinding.h"
#include "ui/widgets/LockButtonComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

/**
    The plot frame under the filter graph: a rounded plot area, a logarithmic frequency axis whose 1 kHz
    point can be moved ("warp"), a value axis with a unit, grid lines, labels, a padlock that stops
    automatic fitting of the value axis, wheel zoom and drag on the value axis and a wheel-driven warp
    area. Owners draw curves over it with frequencyToX and valueToY. Message thread only, except
    parameterChanged (see there).
*/
class GridComponent : public juce::Component,
                      public juce::Slider::Listener,
                      public juce::AudioProcessorValueTreeState::Listener,
                      private juce::AsyncUpdater
{
public:
    struct YAxisConfig
    {
        float minValue = 0.0f;
        float maxValue = 100.0f;
        float step = 10.0f;
        juce::String unit = "%";
        bool autoLockOnUserZoom = false;
    };

    struct XAxisConfig
    {
        float minHz = 20.0f;
        float maxHz = 20000.0f;
        std::vector<float> gridFrequencies { 20.0f,   50.0f,   100.0f,  200.0f,   500.0f,
                                             1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f };
        /** Kept with the configuration; the grid draws its labels at gridFrequencies. */
        std::vector<float> secondaryFrequencies { 20.0f, 100.0f, 1000.0f, 10000.0f, 20000.0f };
    };

    GridComponent();
    ~GridComponent() override;

    void setXAxis (const XAxisConfig& config);
    void setYAxis (const YAxisConfig& config);
    const XAxisConfig& getXAxis() const noexcept { return xAxis; }
    const YAxisConfig& getYAxis() const noexcept { return yAxis; }

    /** Non-finite bounds change nothing; "dB" axes pick their step and, unless exact, snap to it. */
    void setYRange (float newMin, float newMax, bool exact);
    bool isYRangeEstablished() const noexcept { return yRangeEstablished; }
    bool isYLocked() const noexcept { return yLocked; }

    void setLabelColour (juce::Colour colour);
    void showPlotBackground();
    void setLockButtonHidden (bool hidden);
    /** Fetches the lock button's tooltip again in the current language. */
    void refreshTexts();
    bool isCompact() const noexcept { return compact; }

    /** Binds the warp to a float parameter of the state; a missing parameter leaves the warp unbound. */
    void attachWarpParameter (juce::AudioProcessorValueTreeState* state, const juce::String& parameterID);

    void setWarpAmount (float amount);
    float getWarpAmount() const noexcept { return warpAmount; }

    float frequencyToX (float hz) const;
    float valueToY (float value) const;
    juce::Path getPlotAreaPath() const;
    float getPlotCornerRadius() const;
    float computeGridStep (float span, bool fine) const;
    juce::Rectangle<float> getPlotArea() const noexcept { return plotArea; }

    /** Where 1 kHz sits on the plot width for a warp. */
    static float pivotPosition (float warp);
    /** Maps [0, 1] monotonically onto itself with p going to u. */
    static float warpWithPivot (float x, float p, float u);
    static float hermiteSegment (float s, float y0, float y1, float m0, float m1, float len);

    juce::String formatFrequencyLabel (float hz) const;
    juce::String formatValueLabel (float value) const;

    LockButtonComponent& getLockButton() noexcept { return *lockButton; }
    juce::Slider& getWarpSlider() noexcept { return *warpSlider; }

    /** Called on the thread that changes the parameter (the audio thread under automation): stores the
        value and triggers the grid's own update message, allocating nothing. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void sliderValueChanged (juce::Slider* slider) override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    bool isHoveringValueAxis() const noexcept { return hoverValueAxis; }
    bool isHoveringWarpArea() const noexcept { return hoverWarpArea; }
    bool isDraggingValueAxis() const noexcept { return draggingValueAxis; }

    float leftMargin = 50.0f;
    float topMargin = 30.0f;
    float bottomMargin = 30.0f;
    float rightMargin = 20.0f;
    juce::Rectangle<int> lockButtonBounds;

private:
    void handleAsyncUpdate() override;

    juce::Rectangle<int> warpArea() const;
    bool isInWarpArea (juce::Point<float> p) const;
    bool isInValueAxisStrip (juce::Point<float> p) const { return p.x <= leftMargin; }
    bool isOverValueAxis (juce::Point<float> p) const;
    void repaintValueAxisStrip();
    void repaintWarpArea();
    void autoLock();
    static juce::ColourGradient makePlotOutlineGradient (juce::Rectangle<float> r);

    YAxisConfig yAxis;
    XAxisConfig xAxis;
    juce::Rectangle<float> plotArea;
    float warpAmount = 0.0f;
    bool yRangeEstablished = false;
    bool hoverValueAxis = false;
    bool hoverWarpArea = false;
    bool draggingValueAxis = false;
    float dragStartY = 0.0f;
    float dragStartMin = 0.0f;
    float dragStartMax = 0.0f;
    bool yLocked = false;
    bool hasCustomLabelColour = false;
    juce::Colour customLabelColour { 0xffffffff };
    bool compact = false;
    bool plotBackgroundVisible = false;
    std::unique_ptr<LockButtonComponent> lockButton;
    std::unique_ptr<juce::Slider> warpSlider;
    juce::AudioParameterFloat* warpParameter = nullptr;
    std::unique_ptr<SliderParameterBinding> warpAttachment;
    juce::AudioProcessorValueTreeState* warpState = nullptr;
    juce::String warpParameterID;
    std::atomic<float> pendingWarp { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GridComponent)
};
