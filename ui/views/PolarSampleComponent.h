#pragma once

#include "platform/MessageTimer.h"

#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/pixels/CoverageLines.h"
#include "ui/pixels/DotSprites.h"
#include "ui/views/PolarProjection.h"
#include "ui/views/SharedMetering.h"
#include "ui/views/StereoFieldFrame.h"
#include "ui/views/StereoFieldImages.h"
#include "ui/views/StereoFieldHolder.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class NEVOLimiterAudioProcessor;
class PolarPerspectiveControlPanel;

/** The stereo field as a half disc: each stored pair is a dot whose angle is its direction and whose distance
    from the baseline's centre is its level. Party mode adds links, glows and sparks. */
class PolarSampleComponent : public juce::Component,
                             public platform::MessageTimer,
                             public juce::Button::Listener,
                             public Theme::ThemeRefreshable,
                             public LocaleListener
{
public:
    static constexpr int capacity = 2048;

    struct SampleRecord
    {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        int serial = 0;
    };

    struct ScreenPoint
    {
        float x = 0.0f, y = 0.0f, radius = 0.0f;
        bool reflected = false;
        int age = 0;
    };

    struct Particle
    {
        float x = 0.0f, y = 0.0f, vx = 0.0f, vy = 0.0f, life = 0.0f;
        bool reflected = false;
    };

    /** A record projected onto a half disc of the given centre and radius. */
    struct Projection
    {
        float x = 0.0f, y = 0.0f, distance = 0.0f;
        bool reflected = false;
    };

    /** The pill-shaped background of the party and 3D buttons. */
    class PillButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool,
                                   bool) override;
    };

    /** The batched party layers: one path per group (normal, reflected), alpha bucket and, for the links, thickness
        bucket. */
    struct PartyLayers
    {
        std::array<std::array<std::array<juce::Path, 8>, 16>, 2> links;
        std::array<std::array<std::array<std::vector<float>, 8>, 16>, 2> linkXs, linkYs; // the links' end pairs
        std::array<std::array<juce::Path, 16>, 2> glows;
        std::array<std::array<juce::Path, 16>, 2> sparks;
        void clear (bool withLinks);
    };

    PolarSampleComponent();
    ~PolarSampleComponent() override;

    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }
    void pushSample (float x, float y, float z) noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    /** Projects the points and repaints while the view is visible in its tree; hidden and inactive, the tick
        sleeps until the view is shown or painted again. */
    void timerCallback() override;
    void buttonClicked (juce::Button* button) override;
    void refreshTheme() override;
    void localeChanged() override;

    void renderBackdropImages (float scale);

    int getViewMode() const noexcept { return viewMode; }

    //==============================================================================
    // Perspective form
    /** 0 flat, 1 perspective: rebuilds the points when switched on, updates the panel, relayouts and repaints. */
    void set3DMode (int mode);
    /** Clamped angles and amount; drops the background and updates the panel when anything changed. */
    void setPerspectiveAngles (float yaw, float pitch, float roll, float perspective);
    /** Attaches the 3D button to the boolean parameter, takes over its state and connects the panel's rows. */
    void attachParameters (juce::AudioProcessorValueTreeState& tree, const juce::String& threeDParameterId);
    /** Projects the records into the 2 × 12 dot and stem paths. */
    void rebuild3DPoints();
    void paint3D (juce::Graphics& g);
    void render3DBackground (float pixelScale);
    void setup3DPerspectiveControls();
    void updatePerspectivePanel();
    void layoutPerspectivePanel (int margin, int buttonWidth, int buttonHeight);

    float getYaw() const noexcept { return perspectiveYaw; }
    float getPitch() const noexcept { return perspectivePitch; }
    float getRoll() const noexcept { return perspectiveRoll; }
    float getPerspective() const noexcept { return perspectiveAmount; }
    float getSmoothedEnergy() const noexcept { return smoothedEnergy; }
    const std::array<juce::Path, 24>& getDotPaths() const noexcept { return dots; }
    const std::array<juce::Path, 24>& getStemPaths() const noexcept { return stems; }
    int getBackgroundRenderCount() const noexcept { return backgroundRenderCount; }
    bool hasBackgroundImage() const noexcept { return backgroundImage.isValid(); }
    /** The colour hash the background is keyed by. */
    static juce::uint32 backgroundColourHash();
    PolarPerspectiveControlPanel* getPerspectivePanel() noexcept { return perspectivePanel.get(); }
    float getPanelAlpha() const noexcept { return panelAlpha; }
    bool isPanelInteractive() const noexcept { return panelInteractive; }

    /** Whether a pointer hovers the view; by default read from the desktop's pointer sources. */
    std::function<bool()> hoverProbe;

    static Projection projectRecord (float x, float y, float centreX, float centreY, float radius) noexcept;

    /** Link buckets for two candidates at that distance: thickness and alpha bucket, or -1s when beyond reach. */
    static std::pair<int, int> linkBuckets (float distance, float linkDistance, float fade) noexcept;
    static float linkThickness (int thicknessBucket) noexcept
    {
        return ((float) thicknessBucket + 0.5f) * 0.125f * 0.9f + 0.3f;
    }
    static juce::uint8 alphaByte (float fraction) noexcept;
    static float linkAlphaFraction (int alphaBucket) noexcept { return ((float) alphaBucket + 0.5f) / 16.0f * 0.55f; }

    /** Fills the party layers from the screen points and sparks of the last tick; the links are left as they are
        unless asked for. */
    void buildPartyLayers (const juce::Rectangle<float>& area, bool withLinks = true);
    /** Lays the links built last over what the image holds (in its pixels: the view scaled by scaleX, scaleY). */
    void fillLinks (juce::Image& image, float scaleX, float scaleY);
    const PartyLayers& getPartyLayers() const noexcept { return party; }
    /** Tests: how often the dots were composed into the frame outside party mode. */
    int getComposeCount() const noexcept { return composeCount; }
    /** Tests: how often the links' image was filled. */
    int getLinkImageFillCount() const noexcept { return linkImageFills; }
    /** Link segments added by the last buildPartyLayers. */
    int getLinkSegmentCount() const noexcept { return linkSegmentCount; }

    /** Geometry of the flat form for the current size. */
    float baselineYFor() const noexcept { return (float) getHeight() * 0.85f; }
    float radiusFor() const noexcept;
    float dotDiameter() const noexcept;

    /** Tests: seeds the thread-local generator the sparks draw their angles from. */
    static void seedSparkRandom (juce::int64 seed);

    const std::array<SampleRecord, capacity>& getRecords() const noexcept { return points; }
    int getSampleCounter() const noexcept { return sampleCounter; }
    const std::vector<ScreenPoint>& getScreenPoints() const noexcept { return screenPoints; }
    std::vector<ScreenPoint>& getScreenPointsForTest() noexcept { return screenPoints; }
    const std::vector<Particle>& getParticles() const noexcept { return particles; }
    int getImageRenderCount() const noexcept { return imageRenderCount; }
    const juce::Image& getBackdropImage() const noexcept { return backdropImage; }
    const juce::Image& getOverlayImage() const noexcept { return overlayImage; }
    /** The areas the last tick asked to repaint: those whose pixels changed, or all of the view. */
    const std::vector<juce::Rectangle<int>>& getRepaintAreas() const noexcept { return changes.getRepainted(); }
    juce::TextButton& getPartyButton() noexcept { return partyButton; }
    juce::TextButton& getPerspectiveButton() noexcept { return perspectiveButton; }
    bool isPartyMode() const noexcept { return partyMode; }

private:
    void applyButtonColours();
    juce::Path halfDisc() const;

    std::array<SampleRecord, capacity> points {};
    int writeIndex = 0;
    int sampleCounter = 0;
    int decimationCounter = 0;
    juce::CriticalSection pointLock;
    bool active = false;
    bool tickWanted = true; // from construction until made inactive, as while active
    void wakeTick();
    std::vector<ScreenPoint> screenPoints;
    float originX = 0.0f, baselineY = 0.0f, radius = 0.0f;
    int viewMode = 0;
    juce::Image backdropImage, overlayImage;
    juce::uint32 backdropKey = 0;
    int imageRenderCount = 0;
    std::vector<Particle> particles;
    int maxParticles = 100;
    PillButtonLookAndFeel pillLookAndFeel;
    juce::TextButton partyButton, perspectiveButton;
    bool partyMode = false;
    float perspectiveYaw = 0.0f, perspectivePitch = 18.0f, perspectiveRoll = 0.0f, perspectiveAmount = 1.15f;
    std::unique_ptr<ButtonParameterBinding> perspectiveAttachment;
    float smoothedEnergy = 0.0f;
    std::array<juce::Path, 24> stems, dots;
    juce::Image backgroundImage;
    float backgroundGridKey = -1.0f, backgroundZoomKey = -1.0f;
    juce::uint32 backgroundHashKey = 0;
    int backgroundRenderCount = 0;
    float gridIntensity = 1.0f, zoom = 1.0f;
    std::unique_ptr<PolarPerspectiveControlPanel> perspectivePanel;
    float panelAlpha = 0.0f;
    bool panelInteractive = false;
    bool isHovered() const;
    PartyLayers party;
    int linkSegmentCount = 0;
    std::array<pixels::DotSprites, 2> dotLayers; // normal, reflected
    juce::Image dotImage;                        // both layers' dots, in the display's pixels (in party mode)
    bool dotImageHoldsDots = false;              // the layers' lit pixels, since their dots were laid in it
    StereoFieldFrame frame;                      // outside party mode: backdrop, dots and overlay as one image
    /** What a picture of the dots was made from. */
    struct DotsFor
    {
        std::vector<ScreenPoint> points;
        int imageRenderCount = -1;
        float pixelScale = 0.0f;
        std::array<juce::Colour, 2> colours;
    };
    DotsFor composedFor, laidFor; // what the frame's dots were composed from; what the dots' image was laid from
    /** Makes `made` these points in these images and colours; false when it was already. */
    bool updateDotsFor (DotsFor& made, float pixelScale) const;
    int composeCount = 0;
    /** Composes the dots into the frame unless it shows these points in these images and colours; true when it
        did. */
    bool composeFrame();
    ChangedAreas changes { StereoFieldImages::translucentChanges };
    float paintScale = 0.0f; // the last paint's
    /** Flat, the changes of the frame's pixels for new points; in party mode all of it, everything moving. */
    void repaintChanged();
    std::array<std::vector<juce::Point<float>>, 2> dotCentres;
    void addDots (float pixelScale);
    static std::array<juce::Colour, 2> dotColours();
    /** The glows and sparks built last, drawn inside g's clip. */
    void paintPartyLayers (juce::Graphics& g) const;
    /** The links' image, filled again when it is due. */
    void refreshLinks (float scale, juce::Rectangle<float> bounds);
    /** Whether the points and the area are those the links' image was drawn from. */
    bool samePointsAsLinks() const noexcept;
    juce::Image linkImage, linkCover; // the links, and the links of one colour, in the display's pixels
    pixels::CoverageLines linkLines;
    std::vector<float> scaledXs, scaledYs;
    std::vector<ScreenPoint> linkPoints;
    juce::Rectangle<float> linkArea;
    int linkTicks = 0, linkImageTicks = 0, linkImageFills = 0;
    static constexpr int linkTickSpacing = 3;
    juce::Rectangle<int> dotBox; // the box the dots in their image touch (the view's units)
    /** The dots of both kinds laid into their image, unless it holds these points in these images and colours; the
        box they touch. */
    juce::Rectangle<int> layDots();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PolarSampleComponent)
};

/** The polar sample view with its correlation and balance meters and the "Polar Sample" title. */
class SharedPolarSampleContainer : public StereoFieldHolder
{
public:
    explicit SharedPolarSampleContainer (NEVOLimiterAudioProcessor& processor);

    void pushSample (float left, float right);

    PolarSampleComponent& getView() noexcept { return view; }

    void refreshTheme() override;

private:
    PolarSampleComponent view;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedPolarSampleContainer)
};
