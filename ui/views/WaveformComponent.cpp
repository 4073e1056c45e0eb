#include "ui/views/WaveformComponent.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/views/ViewColours.h"
#include "ui/foundation/FrameBlit.h"
#include "ui/foundation/PixelRuns.h"
#include "ui/foundation/SoftwareRendererState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <optional>
#include <tuple>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define WAVEFORM_AVX2 1
#else
#define WAVEFORM_AVX2 0
#endif

namespace
{
constexpr int plotX = 65, plotY = 40;
constexpr float yRangeFloors[10] = { -8.0f, -12.0f, -16.0f, -20.0f, -24.0f, -30.0f, -36.0f, -42.0f, -50.0f, -60.0f };

const LanguageTextArray inputTexts = { "IN", "ВХ", "入力", "ENT", "IN", "ENT", "ENT" };
const LanguageTextArray outputTexts = { "OUT", "ВЫХ", "出力", "SAÍ", "OUT", "SAL", "SOR" };
const LanguageTextArray grTexts = { "GR", "GR", "GR", "GR", "GR", "GR", "GR" };

juce::Colour inputColour() { return ThemeColours::electricPurple; }
juce::Colour inputLowerColour()
{
    return ViewColours::movedLike (juce::Colour (0xff5d2ea9), ThemeColours::electricPurple, juce::Colour (0xff9611ff));
}
juce::Colour outputFill() { return ThemeColours::accentIndigoA50.withAlpha ((juce::uint8) 255); }
juce::Colour outputLine() { return ThemeColours::accentBlueViolet; }
juce::Colour grFill() { return ThemeColours::accentFuchsiaA50.withAlpha ((juce::uint8) 255); }
juce::Colour grLine()
{
    return ViewColours::movedLike (juce::Colour (0xffff00f4), ThemeColours::accentPrimary, juce::Colour (0xffc315ff));
}
juce::Colour plotBackground() { return ThemeColours::analysisShade; }
juce::Colour markerBoxFill() { return ThemeColours::backgroundDeep; }

#if WAVEFORM_AVX2
/** Eight pixels d scaled by the 256 - alpha in each 16-bit half of inverse, with the source s added per channel up to
    255: PixelARGB::blend's sums and clamp. */
__attribute__ ((target ("avx2"))) inline __m256i blendEight (__m256i d, __m256i s, __m256i inverse) noexcept
{
    const auto low = _mm256_set1_epi32 (0x00ff00ff), high = _mm256_set1_epi32 ((int) 0xff00ff00);
    const auto rb = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_and_si256 (d, low), inverse), 8);
    const auto ag = _mm256_and_si256 (_mm256_mullo_epi16 (_mm256_srli_epi16 (d, 8), inverse), high);
    return _mm256_adds_epu8 (_mm256_or_si256 (rb, ag), s);
}

/** blendColourOverRun in place, eight pixels a step; returns how many pixels it blended. */
__attribute__ ((target ("avx2"))) int blendColourOverEights (juce::PixelARGB* line, int width,
                                                             juce::PixelARGB colour) noexcept
{
    const auto inverse = _mm256_set1_epi16 ((short) (0x100 - colour.getAlpha()));
    const auto source = _mm256_set1_epi32 ((int) colour.getNativeARGB());
    int i = 0;
    for (; i + 8 <= width; i += 8)
    {
        auto* p = reinterpret_cast<__m256i*> (line + i);
        _mm256_storeu_si256 (p, blendEight (_mm256_loadu_si256 (p), source, inverse));
    }
    return i;
}

/** blendPixelsOver eight pixels a step; returns how many pixels it blended. With Keep, the source's pixels are also
    stored to keep (16-byte aligned) past the cache. */
template <bool Keep>
__attribute__ ((target ("avx2"))) int blendPixelsOverEights (juce::PixelARGB* dest, const juce::PixelARGB* source,
                                                             juce::PixelARGB* keep, int width) noexcept
{
    // Each pixel's 256 - alpha in both halves of it, against its red and blue and its alpha and green.
    const auto alphas = _mm256_setr_epi8 (3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3, -1, 7,
                                          -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    const auto whole = _mm256_set1_epi16 (0x100);
    int i = 0;
    for (; i + 8 <= width; i += 8)
    {
        const auto s = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (source + i));
        if constexpr (Keep)
        {
            _mm_stream_si128 (reinterpret_cast<__m128i*> (keep + i), _mm256_castsi256_si128 (s));
            _mm_stream_si128 (reinterpret_cast<__m128i*> (keep + i + 4), _mm256_extracti128_si256 (s, 1));
        }
        auto* p = reinterpret_cast<__m256i*> (dest + i);
        const auto inverse = _mm256_sub_epi16 (whole, _mm256_shuffle_epi8 (s, alphas));
        _mm256_storeu_si256 (p, blendEight (_mm256_loadu_si256 (p), s, inverse));
    }
    return i;
}

/** Fills count pixels with one colour in overlapping 256- and 128-bit stores: short runs take two or three. */
__attribute__ ((target ("avx2"))) inline void fillPixelsShort (juce::uint32* dest, int count,
                                                               juce::uint32 colour) noexcept
{
    if (count >= 8)
    {
        const auto c = _mm256_set1_epi32 ((int) colour);
        for (int i = 0; i + 8 < count; i += 8)
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dest + i), c);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dest + count - 8), c);
    }
    else if (count >= 4)
    {
        const auto c = _mm_set1_epi32 ((int) colour);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest), c);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + count - 4), c);
    }
    else
    {
        for (int i = 0; i < count; ++i)
            dest[i] = colour;
    }
}

/** Copies count pixels (not overlapping) in overlapping 256- and 128-bit loads and stores. */
__attribute__ ((target ("avx2"))) inline void copyPixelsShort (juce::uint32* dest, const juce::uint32* source,
                                                               int count) noexcept
{
    if (count >= 8)
    {
        for (int i = 0; i + 8 < count; i += 8)
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dest + i),
                                 _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (source + i)));
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dest + count - 8),
                             _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (source + count - 8)));
    }
    else if (count >= 4)
    {
        const auto a = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source));
        const auto b = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + count - 4));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest), a);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + count - 4), b);
    }
    else
    {
        for (int i = 0; i < count; ++i)
            dest[i] = source[i];
    }
}

/** The static layer's row of pixels from x0 to x1 (out indexed by column) from its runs and the literals between
    them. */
template <typename Run>
__attribute__ ((target ("avx2"))) void copyStaticRowShort (juce::uint32* out, const Run* run, const Run* runsEnd,
                                                           const juce::uint32* literal, int width, int x0,
                                                           int x1) noexcept
{
    int x = 0;
    const auto gap = [&] (int start, int end)
    {
        const int a = std::max (start, x0), b = std::min (end, x1);
        if (a < b)
            copyPixelsShort (out + a, literal + (a - start), b - a);
        literal += end - start;
    };
    for (; run < runsEnd && x < x1; ++run)
    {
        gap (x, run->start);
        x = run->end;
        const int a = std::max (x0, run->start), b = std::min (x1, run->end);
        if (a < b)
            fillPixelsShort (out + a, b - a, run->colour);
    }
    if (x < x1)
        gap (x, width);
}

const bool waveformHasAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();
#endif

/** Copies pixels with stores that go past the cache: the picture's rows are not read again while it is painted. */
inline void streamPixels (juce::uint8* dest, const juce::uint8* source, int count) noexcept
{
    auto* d = reinterpret_cast<juce::uint32*> (dest);
    const auto* s = reinterpret_cast<const juce::uint32*> (source);
    int i = 0;
#if WAVEFORM_AVX2
    for (; i < count && (reinterpret_cast<std::uintptr_t> (d + i) & 15) != 0; ++i)
        d[i] = s[i];
    for (; i + 4 <= count; i += 4)
        _mm_stream_si128 (reinterpret_cast<__m128i*> (d + i),
                          _mm_loadu_si128 (reinterpret_cast<const __m128i*> (s + i)));
#endif
    for (; i < count; ++i)
        d[i] = s[i];
}

/** A row of premultiplied pixels blended over another as PixelARGB::blend does; with keep, the source's pixels are
    also copied there, past the cache. */
inline void blendPixelsOver (juce::PixelARGB* dest, const juce::PixelARGB* source, juce::PixelARGB* keep,
                             int width) noexcept
{
    int done = 0;
#if WAVEFORM_AVX2
    if (waveformHasAvx2)
    {
        if (keep == nullptr)
            done = blendPixelsOverEights<false> (dest, source, nullptr, width);
        else if ((reinterpret_cast<std::uintptr_t> (keep) & 15) == 0)
            done = blendPixelsOverEights<true> (dest, source, keep, width);
    }
#endif
    if (keep != nullptr)
        streamPixels (reinterpret_cast<juce::uint8*> (keep + done),
                      reinterpret_cast<const juce::uint8*> (source + done), width - done);
    for (int i = done; i < width; ++i)
        dest[i].blend (source[i]);
}

/** A run of pixels with one colour blended over each, as PixelARGB::blend does. */
inline void blendColourInPlace (juce::PixelARGB* line, int width, juce::PixelARGB colour) noexcept
{
    int done = 0;
#if WAVEFORM_AVX2
    if (waveformHasAvx2)
        done = blendColourOverEights (line, width, colour);
#endif
    blendColourOverRun (line + done, line + done, width - done, colour);
}

/** Fills an edge table with one colour per pixel row, blended as the framework's gradient fill blends. */
struct WaveformRowFiller
{
    const juce::Image::BitmapData& data;
    const std::vector<juce::PixelARGB>& rowColours;
    juce::PixelARGB* line = nullptr;
    juce::PixelARGB colour;

    void setEdgeTableYPos (int y) noexcept
    {
        line = reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (y));
        colour = rowColours[(size_t) y];
    }
    void handleEdgeTablePixel (int x, int alpha) const noexcept { line[x].blend (colour, (juce::uint32) alpha); }
    void handleEdgeTablePixelFull (int x) const noexcept { line[x].blend (colour); }
    void handleEdgeTableLine (int x, int width, int alpha) const noexcept
    {
        if (alpha < 0xff)
        {
            // blend (colour, alpha) is the blend of the colour with each channel scaled as it scales them.
            const auto a = (juce::uint32) alpha;
            const auto rb = ((a * colour.getEvenBytes()) >> 8) & 0x00ff00ffu;
            const auto ag = ((a * colour.getOddBytes()) >> 8) & 0x00ff00ffu;
            const juce::PixelARGB scaled ((juce::uint8) (ag >> 16), (juce::uint8) (rb >> 16), (juce::uint8) ag,
                                          (juce::uint8) rb);
            blendColourInPlace (line + x, width, scaled);
        }
        else
        {
            blendColourInPlace (line + x, width, colour);
        }
    }
    void handleEdgeTableLineFull (int x, int width) const noexcept { blendColourInPlace (line + x, width, colour); }
};

/** Fills an edge table with one colour per pixel column, blended as the framework's gradient fill blends. */
struct WaveformColumnFiller
{
    const juce::Image::BitmapData& data;
    const std::vector<juce::PixelARGB>& columnColours;
    juce::PixelARGB* line = nullptr;

    void setEdgeTableYPos (int y) noexcept { line = reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (y)); }
    void handleEdgeTablePixel (int x, int alpha) const noexcept
    {
        line[x].blend (columnColours[(size_t) x], (juce::uint32) alpha);
    }
    void handleEdgeTablePixelFull (int x) const noexcept { line[x].blend (columnColours[(size_t) x]); }
    void handleEdgeTableLine (int x, int width, int alpha) const noexcept
    {
        if (alpha < 0xff)
            for (int i = x; i < x + width; ++i)
                line[i].blend (columnColours[(size_t) i], (juce::uint32) alpha);
        else
            handleEdgeTableLineFull (x, width);
    }
    void handleEdgeTableLineFull (int x, int width) const noexcept
    {
        FrameBlit::blendRow (line + x, columnColours.data() + x, width, 256);
    }
};

/** The colour of each pixel row (0 to rows - 1) that the framework's fill of a vertical gradient, given in
    logical coordinates, gives under the scale; false when the gradient is not vertical there. Along columns:
    each pixel column's colour of a horizontal gradient. */
bool waveformGradientRows (const juce::ColourGradient& gradient, float scale, int rows,
                           std::vector<juce::PixelARGB>& colours, bool alongColumns = false)
{
    auto g2 = gradient;
    g2.multiplyOpacity (1.0f);
    auto t = juce::AffineTransform::scale (scale).translated (-0.5f, -0.5f);
    if (t.isOnlyTranslation())
    {
        g2.point1.applyTransform (t);
        g2.point2.applyTransform (t);
        t = {};
    }
    juce::HeapBlock<juce::PixelARGB> table;
    const int entries = g2.createLookupTable (t, table) - 1;
    auto p1 = g2.point1, p2 = g2.point2;
    if (! t.isIdentity())
    {
        auto p3 = juce::Line<float> (p2, p1).getPointAlongLine (0.0f, 100.0f);
        p1.applyTransform (t);
        p2.applyTransform (t);
        p3.applyTransform (t);
        p2 = juce::Line<float> (p2, p3).findNearestPointTo (p1);
    }
    const bool vertical = std::abs (p1.x - p2.x) < 0.001f, horizontal = std::abs (p1.y - p2.y) < 0.001f;
    if (entries < 0 || (alongColumns ? vertical || ! horizontal : ! vertical))
        return false;
    const float from = alongColumns ? p1.x : p1.y, to = alongColumns ? p2.x : p2.y;
    const int step = juce::roundToInt ((double) ((juce::int64) entries << 12) / (double) (to - from));
    const int start = juce::roundToInt (from * (float) step);
    colours.resize ((size_t) std::max (rows, 0));
    for (int y = 0; y < rows; ++y)
        colours[(size_t) y] = table[juce::jlimit (0, entries, (y * step - start) >> 12)];
    return true;
}

template <typename Pick>
std::vector<float> decimate (const std::vector<float>& values, int target, Pick pick)
{
    const auto m = (int) values.size();
    if (m == 0)
        return {};
    const int n = target > 0 ? std::min (m, target) : 1;
    if (n == m)
        return values;

    std::vector<float> result ((size_t) n);
    const double step = (double) m / (double) n;
    for (int i = 0; i < n; ++i)
    {
        const int lo = (int) std::floor (step * i);
        const int hi = i == n - 1 ? m : std::max (lo + 1, (int) std::floor (step * (i + 1)));
        result[(size_t) i] = *pick (values.begin() + lo, values.begin() + hi);
    }
    return result;
}
} // namespace

//==============================================================================
WaveformYAxis::InteractionZone::InteractionZone()
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setInterceptsMouseClicks (true, false);
}

void WaveformYAxis::InteractionZone::mouseEnter (const juce::MouseEvent&)
{
    if (onHoverChanged)
        onHoverChanged (true);
}

void WaveformYAxis::InteractionZone::mouseExit (const juce::MouseEvent&)
{
    if (onHoverChanged)
        onHoverChanged (false);
}

void WaveformYAxis::InteractionZone::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (onWheel)
        onWheel (wheel);
}

//==============================================================================
WaveformComponent::WaveformComponent()
{
    setLookAndFeel (&lookAndFeel);
    LocaleManager::getInstance().addListener (this);

    for (auto& history : histories)
        history.values.assign ((size_t) historySize, floorDb);

    for (auto* button : { &inputButton, &outputButton, &grButton })
    {
        button->setStateTexts (button->getName(), button->getName());
        button->setFontHeight (12.0f);
        button->setToggleable (true);
        button->setClickingTogglesState (true);
        addAndMakeVisible (*button);
        button->addListener (this);
    }
    powerToggle.setClickingTogglesState (true);
    powerToggle.setToggleState (true, juce::dontSendNotification);
    powerToggle.addListener (this);
    addAndMakeVisible (powerToggle);

    yRangeSlider.setSliderStyle (juce::Slider::LinearVertical);
    yRangeSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    yRangeSlider.setRange (0.0, 9.0, 0.01);
    yRangeSlider.setValue (2.0, juce::dontSendNotification);
    yRangeSlider.setAlpha (0.0f);
    yRangeSlider.setInterceptsMouseClicks (false, false);
    yRangeSlider.addListener (this);
    addAndMakeVisible (yRangeSlider);

    axisZone.onWheel = [this] (const juce::MouseWheelDetails& wheel) { handleAxisWheel (wheel); };
    axisZone.onHoverChanged = [this] (bool hovered) { setAxisHovered (hovered); };
    addAndMakeVisible (axisZone);

    startTimer (tickIntervalMs);

    toolbar = std::make_unique<WaveformTransportToolbar>();
    toolbar->onPlayPauseChanged = [this] (bool p) { setPaused (p); };
    toolbar->onStepBack = [this] { stepTime (false); };
    toolbar->onStepForward = [this] { stepTime (true); };
    toolbar->onZoomIn = [this] { zoomTime (true); };
    toolbar->onZoomOut = [this] { zoomTime (false); };
    toolbar->onReset = [this] { resetWaveformData(); };
    toolbar->setPausedDisplay (false);
    toolbar->setForwardAvailable (false);
    addAndMakeVisible (*toolbar);
}

WaveformComponent::~WaveformComponent()
{
    LocaleManager::getInstance().removeListener (this);
    stopTimer();
    yRangeSlider.removeListener (this);
    powerToggle.removeListener (this);
    for (auto* button : { &inputButton, &outputButton, &grButton })
        button->removeListener (this);
    setLookAndFeel (nullptr);
    toolbar.reset();
    sliderAttachment.reset();
    for (auto& attachment : buttonAttachments)
        attachment.reset();
}

void WaveformComponent::setupParameterControls (juce::AudioProcessorValueTreeState& tree)
{
    parameters = &tree;
    const std::pair<const char*, juce::Button*> buttons[] = { { "waveformInputRaw", &inputButton },
                                                              { "waveformOutput", &outputButton },
                                                              { "waveformGainReduction", &grButton },
                                                              { "waveformON", &powerToggle } };
    for (size_t i = 0; i < 4; ++i)
        if (tree.getParameter (buttons[i].first) != nullptr)
            buttonAttachments[i] = bindParameter (tree, buttons[i].first, *buttons[i].second);
    if (tree.getParameter ("waveform_y_range") != nullptr)
        sliderAttachment = bindParameter (tree, "waveform_y_range", yRangeSlider);

    if (auto* range = dynamic_cast<juce::AudioParameterFloat*> (tree.getParameter ("waveform_y_range")))
        floorDb = yRangeFloorFromSliderValue (range->get());
    else
        floorDb = yRangeFloorFromSliderValue ((float) yRangeSlider.getValue());
    repaint();
    localeChanged();
}

//==============================================================================
// Data side

float WaveformComponent::yRangeFloorFromSliderValue (float value)
{
    const float v = juce::jlimit (0.0f, 9.0f, std::isfinite (value) ? value : 0.0f);
    const int i = (int) std::floor (v);
    const int j = std::min (i + 1, 9);
    return yRangeFloors[i] + (yRangeFloors[j] - yRangeFloors[i]) * (v - (float) i);
}

float WaveformComponent::sliderValueFromYRangeFloor (float floor)
{
    if (floor >= -8.0f)
        return 0.0f;
    if (floor <= -60.0f)
        return 9.0f;
    for (int k = 0; k < 9; ++k)
        if (yRangeFloors[k] >= floor && floor >= yRangeFloors[k + 1])
            return (float) k + (yRangeFloors[k] - floor) / (yRangeFloors[k] - yRangeFloors[k + 1]);
    return 9.0f;
}

double WaveformComponent::getMaxScrollBack (int count, double pointsPerSecond, double spanSeconds)
{
    if (! (pointsPerSecond > 0.0))
        return 0.0;
    return juce::jlimit (0.0, 5.0, (double) count / pointsPerSecond - spanSeconds);
}

std::vector<float> WaveformComponent::decimateMax (const std::vector<float>& values, int target)
{
    return decimate (values, target, [] (auto a, auto b) { return std::max_element (a, b); });
}

std::vector<float> WaveformComponent::decimateMin (const std::vector<float>& values, int target)
{
    return decimate (values, target, [] (auto a, auto b) { return std::min_element (a, b); });
}

float WaveformComponent::levelToDb (float level) const
{
    if (! (level > 0.0f))
        return floorDb;
    return juce::jlimit (floorDb, 2.0f, 20.0f * std::log10 (level));
}

void WaveformComponent::resetAccumulator()
{
    entries = 0;
    maxInDb = maxOutDb = -100.0f;
    minGrDb = 0.0f;
}

void WaveformComponent::appendHistoryPoint (float inDb, float outDb, float grDb)
{
    const std::lock_guard<std::mutex> lock (historyLock);
    const float values[3] = { inDb, outDb, grDb };
    for (size_t h = 0; h < 3; ++h)
    {
        auto& history = histories[h];
        history.values[(size_t) history.writeIndex] = values[h];
        history.writeIndex = (history.writeIndex + 1) % historySize;
        ++history.count;
    }
}

int WaveformComponent::getHistoryCount() const
{
    const std::lock_guard<std::mutex> lock (historyLock);
    return histories[0].count;
}

std::vector<float> WaveformComponent::windowLocked (int historyIndex) const
{
    const auto& history = histories[(size_t) historyIndex];
    const double pps = getPointsPerSecond();
    const int visiblePoints = juce::roundToInt (juce::jlimit (0.5, 60.0, visibleSeconds) * pps);
    const int offsetPoints = paused.load() ? juce::roundToInt (offsetSeconds.load() * pps) : 0;
    const int n = std::max (0, std::min (visiblePoints, history.count));
    std::vector<float> window ((size_t) n);
    const int end = history.writeIndex - offsetPoints;
    for (int i = 0; i < n; ++i)
    {
        const int index = ((end - n + i) % historySize + historySize) % historySize;
        window[(size_t) i] = history.values[(size_t) index];
    }
    return window;
}

std::vector<float> WaveformComponent::copyVisibleWindow (int historyIndex) const
{
    const std::lock_guard<std::mutex> lock (historyLock);
    return windowLocked (juce::jlimit (0, 2, historyIndex));
}

void WaveformComponent::readWaveformRing()
{
    if (paused.load() || ring == nullptr || getParentComponent() == nullptr)
        return;

    // A clock put in for the system's is looked at before every frame, the system's once per batch of frames.
    const bool clockPerFrame = static_cast<bool> (millisecondClock);
    const auto now = [this, clockPerFrame]
    { return clockPerFrame ? millisecondClock() : juce::Time::getMillisecondCounterHiRes(); };
    const double start = now();
    const int slot = getReaderIndex();
    // The dB conversions rise with the level, so the loudest level of a run gives the run's largest dB (the
    // smallest gain its deepest reduction): each run of frames is converted once, when it ends.
    float inPeak = 0.0f, outPeak = 0.0f, lowestGain = 1.0f;
    bool runTaken = false;
    const auto foldRun = [&]
    {
        if (! runTaken)
            return;
        maxInDb = std::max (maxInDb, levelToDb (inPeak));
        maxOutDb = std::max (maxOutDb, levelToDb (outPeak));
        if (lowestGain < 1.0f)
            minGrDb = std::min (minGrDb, 20.0f * std::log10 (lowestGain));
        inPeak = outPeak = 0.0f;
        lowestGain = 1.0f;
        runTaken = false;
    };
    const auto takeFrame = [&] (const WaveformFrame& frame)
    {
        const float in = (std::abs (frame.inputLeft) + std::abs (frame.inputRight)) * 0.5f;
        const float out = (std::abs (frame.outputLeft) + std::abs (frame.outputRight)) * 0.5f;
        const float g = std::min (frame.gainLeft, frame.gainRight);
        inPeak = in > inPeak ? in : inPeak; // levels of 0, below or not a number read as the floor
        outPeak = out > outPeak ? out : outPeak;
        lowestGain = (g > 0.0f && g < lowestGain) ? g : lowestGain;
        runTaken = true;
        if (++entries >= framesPerPoint)
        {
            foldRun();
            appendHistoryPoint (maxInDb, maxOutDb, minGrDb);
            const std::lock_guard<std::mutex> lock (historyLock);
            const int rest = entries - framesPerPoint;
            resetAccumulator();
            entries = rest;
        }
    };
    // The frames are taken from the ring a batch at a time, as many of each as the clock allows step by step.
    constexpr int batchSize = 64;
    WaveformFrame batch[batchSize];
    for (int step = 0; step < maxEntriesPerTick;)
    {
        const int most = std::min ({ batchSize, maxEntriesPerTick - step, ring->getNumAvailable (slot) });
        int count = 0;
        if (clockPerFrame)
            while (count < most && now() - start <= readBudgetMs)
                ++count;
        else if (now() - start <= readBudgetMs)
            count = most;
        if (count == 0 || ! ring->read (slot, batch, count))
            break;
        step += count;
        for (int k = 0; k < count; ++k)
            takeFrame (batch[k]);
        if (count < most)
            break;
    }
    foldRun();
    updatePeakMarkers();
}

void WaveformComponent::updatePeakMarkers()
{
    const double span = juce::jlimit (0.5, 60.0, visibleSeconds);
    const double pps = getPointsPerSecond();
    if (! (pps > 0.0))
        return;
    const int offsetPoints = paused.load() ? juce::roundToInt (offsetSeconds.load() * pps) : 0;

    std::vector<float> window;
    int count = 0;
    {
        const std::lock_guard<std::mutex> lock (historyLock);
        count = histories[1].count;
        // Markers follow from the points, the span and the scroll-back alone: with none changed, they stand.
        const MarkerInputs inputs { count, offsetPoints, span, pps };
        if (inputs == lastMarkerInputs)
            return;
        lastMarkerInputs = inputs;
        window = windowLocked (1);
    }
    const int newest = std::max (count - offsetPoints - 1, 0);
    for (auto& marker : markers)
        if (marker.active)
        {
            marker.ageSeconds = (double) (newest - marker.pointIndex) / pps;
            if (marker.ageSeconds > span + 0.25)
                marker.active = false;
        }

    const int n = (int) window.size();
    const int firstIndex = count - offsetPoints - n;
    std::vector<PeakCandidate> candidates;
    for (int i = 1; i < n - 1; ++i)
    {
        const double age = (double) (n - 1 - i) / pps;
        if (age >= 0.05 * span && age <= 0.25 * span && window[(size_t) i] >= window[(size_t) i - 1] &&
            window[(size_t) i] >= window[(size_t) i + 1])
            candidates.push_back ({ window[(size_t) i], age, firstIndex + i });
    }
    std::stable_sort (candidates.begin(), candidates.end(),
                      [] (const PeakCandidate& a, const PeakCandidate& b) { return a.valueDb > b.valueDb; });
    if (candidates.size() > 5)
        candidates.resize (5);

    for (const auto& candidate : candidates)
    {
        const bool nearMarker =
            std::any_of (markers.begin(), markers.end(),
                         [&] (const PeakMarker& m)
                         { return m.active && std::abs (m.ageSeconds - candidate.ageSeconds) < 0.07 * span; });
        if (nearMarker)
            continue;

        auto free = std::find_if (markers.begin(), markers.end(), [] (const PeakMarker& m) { return ! m.active; });
        if (free == markers.end())
        {
            free = markers.begin();
            for (auto it = markers.begin(); it != markers.end(); ++it)
                if (it->ageSeconds > free->ageSeconds)
                    free = it;
            if (free->ageSeconds < 0.95 * span)
                continue;
        }
        *free = { true, candidate.valueDb, candidate.ageSeconds, candidate.pointIndex };
    }
}

void WaveformComponent::setActive (bool shouldBeActive)
{
    if (active.exchange (shouldBeActive) == shouldBeActive)
        return;

    if (! shouldBeActive)
    {
        stopTimer();
        return;
    }
    if (ring != nullptr)
        ring->skipBacklog (getReaderIndex());
    {
        const std::lock_guard<std::mutex> lock (historyLock);
        resetAccumulator();
    }
    repaintOwed = true;
    startTimer (tickIntervalMs);
}

void WaveformComponent::resetWaveformData()
{
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<WaveformComponent> (this)]
        {
            if (safe != nullptr)
                safe->clearWaveformData();
        });
}

void WaveformComponent::clearWaveformData()
{
    if (getParentComponent() == nullptr)
        return;
    {
        const std::lock_guard<std::mutex> lock (historyLock);
        for (auto& history : histories)
        {
            std::fill (history.values.begin(), history.values.end(), floorDb);
            history.writeIndex = 0;
            history.count = 0;
        }
        resetAccumulator();
    }
    markers = {};
    lastMarkerInputs = {};
    paused.store (false);
    offsetSeconds.store (0.0);
    maxOffsetSeconds.store (0.0);
    toolbar->setPausedDisplay (false);
    toolbar->setForwardAvailable (false);
    repaint();
}

void WaveformComponent::setPaused (bool shouldPause)
{
    paused.store (shouldPause);
    if (! shouldPause)
        offsetSeconds.store (0.0);
    repaintOwed = true;
    updateToolbarState();
}

void WaveformComponent::stepTime (bool forward)
{
    const double maxOffset = maxOffsetSeconds.load();
    if (maxOffset <= 0.0)
        return;
    if (! paused.load())
        paused.store (true);
    const double step = std::max (visibleSeconds * 0.06, 0.02);
    offsetSeconds.store (juce::jlimit (0.0, maxOffset, offsetSeconds.load() + (forward ? -step : step)));
    updateToolbarState();
}

void WaveformComponent::zoomTime (bool zoomIn)
{
    visibleSeconds = juce::jlimit (0.5, 60.0, visibleSeconds * (zoomIn ? 0.75 : 4.0 / 3.0));
    updateToolbarState();
}

void WaveformComponent::updateToolbarState()
{
    if (toolbar == nullptr)
        return;
    toolbar->setPausedDisplay (paused.load());
    toolbar->setForwardAvailable (paused.load() && offsetSeconds.load() > 0.0 && maxOffsetSeconds.load() > 0.0);
}

void WaveformComponent::timerCallback()
{
    if (getParentComponent() == nullptr || ! active.load())
        return;

    if (toolbar != nullptr && ++tickCounter % hoverPollTicks == 0)
    {
        const bool over = isMouseOver (true);
        if (over != mouseOver)
        {
            mouseOver = over;
            toolbar->setTargetOpacity (over);
        }
    }

    if (! powerToggle.getToggleState())
    {
        repaintOwed = true;
        return;
    }

    const double span = juce::jlimit (0.5, 60.0, visibleSeconds);
    if (paused.load())
    {
        const double maxOffset = getMaxScrollBack (getHistoryCount(), getPointsPerSecond(), span);
        const double offset = maxOffset < 0.0 ? 0.0 : std::min (offsetSeconds.load(), maxOffset);
        offsetSeconds.store (offset);
        maxOffsetSeconds.store (maxOffset);
        if (toolbar != nullptr)
            toolbar->setForwardAvailable (maxOffset > 0.0 && offset > 0.0);
        updatePeakMarkers();
    }
    else
    {
        readWaveformRing();
        const auto count = getHistoryCount();
        const double maxOffset = getMaxScrollBack (count, getPointsPerSecond(), span);
        const bool moved = count != lastTickHistoryCount || offsetSeconds.load() != 0.0;
        lastTickHistoryCount = count;
        offsetSeconds.store (0.0);
        maxOffsetSeconds.store (maxOffset);
        if (toolbar != nullptr && toolbar->isForwardAvailable())
            toolbar->setForwardAvailable (false);
        // Live, the picture moves only with a new point (one per 1024 frames): ticks between them leave it be.
        if (! moved && ! repaintOwed)
            return;
        // Over the same static layer a new point changes the picture within the plot only.
        if (! repaintOwed && staticLayerCurrent())
        {
            ++tickRepaints;
            repaint (getPictureChangeArea());
            return;
        }
    }
    repaintOwed = false;
    ++tickRepaints;
    repaint();
}

//==============================================================================
// View side

void WaveformComponent::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &yRangeSlider)
        return;
    floorDb = yRangeFloorFromSliderValue ((float) yRangeSlider.getValue());
    repaint();
}

void WaveformComponent::handleAxisWheel (const juce::MouseWheelDetails& wheel)
{
    const float v = (float) yRangeSlider.getValue();
    const float span =
        juce::jlimit (10.0f, 62.0f, (2.0f - yRangeFloorFromSliderValue (v)) * std::exp (-0.1f * wheel.deltaY));
    yRangeSlider.setValue (juce::jlimit (0.0f, 9.0f, sliderValueFromYRangeFloor (2.0f - span)),
                           juce::sendNotificationAsync);
}

void WaveformComponent::setAxisHovered (bool hovered)
{
    if (hovered == axisHovered)
        return;
    axisHovered = hovered;
    repaint();
}

void WaveformComponent::localeChanged()
{
    const std::pair<HorizontalButton*, const LanguageTextArray*> buttons[] = { { &inputButton, &inputTexts },
                                                                               { &outputButton, &outputTexts },
                                                                               { &grButton, &grTexts } };
    for (const auto& [button, texts] : buttons)
    {
        const juce::String text =
            parameters != nullptr ? localizedText (*texts, *parameters) : juce::String ((*texts)[0]);
        button->setStateTexts (text, text);
    }
    repaint();
}

void WaveformComponent::refreshTheme()
{
    inputButton.refreshTheme();
    outputButton.refreshTheme();
    grButton.refreshTheme();
    powerToggle.refreshTheme();
    if (toolbar != nullptr)
        toolbar->refreshTheme();
    repaint();
}

void WaveformComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    axisZone.setBounds (0, 0, plotX, h);
    axisZone.toFront (false);
    const int x = std::max (73, (w - 275) / 2 + 73);
    inputButton.setBounds (x, 5, 46, 30);
    outputButton.setBounds (x + 52, 5, 54, 30);
    grButton.setBounds (x + 112, 5, 50, 30);
    powerToggle.setBounds (w - 40, 5, 30, 30);
    toolbar->setBounds (std::max (w - 202, plotX), 40, WaveformTransportToolbar::getPreferredWidth(),
                        WaveformTransportToolbar::getPreferredHeight());
    toolbar->toFront (false);
}

float WaveformComponent::dbToY (float db) const
{
    const float ph = (float) plotHeight();
    return (float) plotY + ph - (db - floorDb) * ph / (2.0f - floorDb);
}

struct WaveformComponent::TargetRows
{
    TargetRows (juce::Graphics& g, const juce::AffineTransform& pictureToUser, int pictureWidth)
        : width (pictureWidth), toUser (pictureToUser)
    {
#if JUCE_MAJOR_VERSION == 7
        auto* s = SoftwareRendererState::of (g);
        if (! rowsBlendedHere || ! FrameBlit::enabled || s == nullptr || s->clip == nullptr ||
            s->fillType.colour.getAlpha() != 0xff || s->image.getFormat() != juce::Image::ARGB)
            return;
        const auto* c = dynamic_cast<const SoftwareRendererState::State::RectangleListRegionType*> (s->clip.get());
        if (c == nullptr)
            return;
        pixels.emplace (s->image, juce::Image::BitmapData::readWrite);
        if (pixels->pixelStride != 4)
            return;
        state = s;
        clip = &c->clip;
#else
        juce::ignoreUnused (g);
#endif
    }

    /** Blends rows of an ARGB image of the picture's width (its row imageTop for the picture's row top) over the
        target, when they land whole on its pixels and within its clip: as the direct blit would blend them. With
        keep, the rows are copied there too, at rows top to bottom. */
    bool blend (const juce::Image& image, int top, int bottom, int imageTop,
                const juce::Image::BitmapData* keep = nullptr) noexcept
    {
#if JUCE_MAJOR_VERSION == 7
        if (state == nullptr || bottom <= top || image.getFormat() != juce::Image::ARGB || image.getWidth() != width)
            return false;
        const auto t = state->transform.getTransformWith (
            juce::AffineTransform::translation (0.0f, (float) top).followedBy (toUser));
        if (! SoftwareRendererState::State::isOnlyTranslationAllowingError (t, 0.002f))
            return false;
        const auto tx = (int) (t.getTranslationX() * 256.0f), ty = (int) (t.getTranslationY() * 256.0f);
        if (state->interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
            return false;
        const juce::Rectangle<int> rows ((tx + 128) >> 8, (ty + 128) >> 8, width, bottom - top);
        if (! state->image.getBounds().contains (rows) || ! clip->containsRectangle (rows))
            return false;
        const juce::Image::BitmapData from (image, 0, imageTop, width, bottom - top);
        for (int r = 0; r < rows.getHeight(); ++r)
            blendPixelsOver (
                reinterpret_cast<juce::PixelARGB*> (pixels->getPixelPointer (rows.getX(), rows.getY() + r)),
                reinterpret_cast<const juce::PixelARGB*> (from.getLinePointer (r)),
                keep != nullptr ? reinterpret_cast<juce::PixelARGB*> (keep->getLinePointer (top + r)) : nullptr, width);
        return true;
#else
        juce::ignoreUnused (image, top, bottom, imageTop, keep);
        return false;
#endif
    }

private:
    int width = 0;
    juce::AffineTransform toUser;
    std::optional<juce::Image::BitmapData> pixels;
#if JUCE_MAJOR_VERSION == 7
    SoftwareRendererState::State* state = nullptr;
    const juce::RectangleList<int>* clip = nullptr;
#endif
};

juce::uint64 WaveformComponent::staticLayerHash() const
{
    juce::uint64 hash = (juce::uint64) (axisHovered ? 1 : 0);
    for (auto colour : { ThemeColours::panelFillTop, ThemeColours::panelFillBottom, ThemeColours::panelOutlineStart,
                         ThemeColours::panelOutlineHighlight, ThemeColours::panelOutlineShade,
                         ThemeColours::panelOutlineEnd, plotBackground(), ThemeColours::graphGrid })
        hash = hash * 1000003u + (juce::uint64) colour.getARGB();
    return hash;
}

bool WaveformComponent::staticLayerCurrent() const
{
    if (! staticLayer.isValid() || ! picture.isValid() || pictureScale <= 0.0f)
        return false;
    const int pixelW = std::max (1, juce::roundToInt ((float) getWidth() * pictureScale));
    const int pixelH = std::max (1, juce::roundToInt ((float) getHeight() * pictureScale));
    return staticLayer.getWidth() == pixelW && staticLayer.getHeight() == pixelH && staticFloorDb == floorDb &&
           staticHash == staticLayerHash() && picture.getBounds() == staticLayer.getBounds();
}

juce::Rectangle<int> WaveformComponent::getPictureChangeArea() const
{
    // The picture's pixels copied back from its static layer and drawn again, in the view's coordinates, with a
    // margin for the rounding to pixels at any scale.
    return juce::Rectangle<int> (plotX, plotY, plotWidth(), plotHeight())
        .expanded (2)
        .getIntersection (getLocalBounds());
}

void WaveformComponent::paint (juce::Graphics& g)
{
    const int width = getWidth(), height = getHeight();
    if (width <= 0 || height <= 0)
        return;

    // Card, grid, labels and borders only change with the size, the floor, the hover and the colours.
    const float physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    const float scale = physical > 0.0f ? physical : 1.0f;
    const int pixelW = std::max (1, juce::roundToInt ((float) width * scale));
    const int pixelH = std::max (1, juce::roundToInt ((float) height * scale));
    const auto hash = staticLayerHash();
    if (! staticLayer.isValid() || staticLayer.getWidth() != pixelW || staticLayer.getHeight() != pixelH ||
        staticFloorDb != floorDb || staticHash != hash)
    {
        staticLayer = juce::Image (juce::Image::ARGB, pixelW, pixelH, true);
        staticFloorDb = floorDb;
        staticHash = hash;
        ++staticRenderCount;
        juce::Graphics layer (staticLayer);
        layer.addTransform (juce::AffineTransform::scale (scale));
        const float w = (float) width, h = (float) height;
        const float r = std::min (std::min (w, h) / 2.0f, 15.0f);
        layer.setGradientFill (ViewColours::cardFillGradient (0.0f, 0.0f, w, h));
        layer.fillRoundedRectangle (0.0f, 0.0f, w, h, r);
        layer.setGradientFill (ViewColours::cardBorderGradient (0.0f, 0.0f, w, h));
        layer.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), r, 1.4f);
        drawGridAndAxis (layer);
        findStaticRuns();
    }
    auto key = makePictureKey();
    const bool samePicture = picture.isValid() && picture.getBounds() == staticLayer.getBounds();
    const bool sameKey = samePicture && key == pictureKey;
    if (! sameKey || ! pictureComplete)
    {
        // Traces and markers stay within the plot: a picture of the same static layer needs only its plot back.
        const auto toTarget = pixelW == width && pixelH == height
                                  ? juce::AffineTransform()
                                  : juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                        .getTransformToFit (juce::Rectangle<float> ((float) pixelW, (float) pixelH),
                                                            getLocalBounds().toFloat());
        auto copied = staticLayer.getBounds();
        if (! samePicture)
            picture = juce::Image (juce::Image::ARGB, pixelW, pixelH, false);
        else if (pictureKey.staticRenderCount == staticRenderCount)
            copied = (juce::Rectangle<float> ((float) plotX, (float) plotY, (float) plotWidth(), (float) plotHeight()) *
                      scale)
                         .getSmallestIntegerContainer()
                         .expanded (1)
                         .getIntersection (copied);
        juce::Graphics layer (picture);
        layer.addTransform (juce::AffineTransform::scale (scale));
        pictureScale = scale;
        TargetRows target (g, toTarget, pixelW);
        const auto blitRows = [&] (const juce::Image& image, int top, int bottom, int imageTop)
        {
            if (target.blend (image, top, bottom, imageTop))
                return true;
            const juce::Rectangle<int> rows (0, imageTop, pixelW, bottom - top);
            return FrameBlit::blit (g, image, rows,
                                    juce::AffineTransform::translation (0.0f, (float) top).followedBy (toTarget));
        };
        // Rows the traces have finished go on to the target while they are in the cache, but for those the markers
        // may still draw over.
        const auto markerBand = markerRows();
        blittedRows.assign ((size_t) pixelH, 0);
        bool blitting = true;
        const auto rowsDone = [&] (int top, int bottom)
        {
            if (! blitting || markerBand.intersects ({ top, bottom }))
                return;
            blitting = blitRows (picture, top, bottom, top);
            if (blitting)
                std::fill (blittedRows.begin() + top, blittedRows.begin() + bottom, (char) 1);
        };
        // New data in a picture of the same static layer: the bands clear of the markers are drawn in the band
        // image, sent on and copied into the picture past the cache, and the rows outside the plot come from the
        // static layer.
        bool streaming = ! sameKey && copied != picture.getBounds();
        for (const auto& [top, bottom] : { std::pair (0, copied.getY()), std::pair (copied.getBottom(), pixelH) })
            if (streaming && top < bottom)
            {
                streaming = blitRows (staticLayer, top, bottom, top);
                if (streaming)
                    std::fill (blittedRows.begin() + top, blittedRows.begin() + bottom, (char) 1);
            }
        jassert (streaming || std::none_of (blittedRows.begin(), blittedRows.end(), [] (char c) { return c != 0; }));
        const BandSink sink = [&] (int top, int bottom, const juce::Image& band, const juce::Image::BitmapData& keep)
        {
            if (! target.blend (band, top, bottom, 0, &keep))
            {
                if (! blitRows (band, top, bottom, 0))
                    return false;
                const juce::Image::BitmapData rows (band, juce::Image::BitmapData::readOnly);
                for (int y = top; y < bottom; ++y)
                    streamPixels (keep.getLinePointer (y), rows.getLinePointer (y - top), pixelW);
            }
            std::fill (blittedRows.begin() + top, blittedRows.begin() + bottom, (char) 1);
            return true;
        };
        pictureComplete =
            drawTraces (layer, key.in, key.out, key.gr, copied, sameKey, streaming ? &sink : nullptr, rowsDone);
        drawPeakMarkers (layer);
        pictureKey = std::move (key);
        if (blitting)
        {
            for (int top = 0; top < pixelH;)
            {
                if (blittedRows[(size_t) top] != 0)
                {
                    ++top;
                    continue;
                }
                int bottom = top + 1;
                while (bottom < pixelH && blittedRows[(size_t) bottom] == 0)
                    ++bottom;
                if (! blitRows (picture, top, bottom, top))
                {
                    jassert (top == 0 && pictureComplete);
                    blitting = false;
                    break;
                }
                top = bottom;
            }
            if (blitting)
                return;
        }
        jassert (std::none_of (blittedRows.begin(), blittedRows.end(), [] (char c) { return c != 0; }));
    }

    if (TargetRows (g, juce::AffineTransform::scale ((float) width / (float) pixelW, (float) height / (float) pixelH),
                    pixelW)
            .blend (picture, 0, pixelH, 0))
        return;
    if (pixelW == width && pixelH == height)
        FrameBlit::drawAt (g, picture, 0, 0);
    else
        FrameBlit::draw (g, picture, getLocalBounds().toFloat());
}

void WaveformComponent::findStaticRuns()
{
    constexpr int longRun = 6;
    const juce::Image::BitmapData from (staticLayer, juce::Image::BitmapData::readOnly);
    staticRuns.clear();
    staticRunStarts.assign ((size_t) from.height + 1, 0);
    staticLiterals.clear();
    staticLiteralStarts.assign ((size_t) from.height, 0);
    for (int y = 0; y < from.height; ++y)
    {
        staticRunStarts[(size_t) y] = (int) staticRuns.size();
        const auto* row = reinterpret_cast<const juce::uint32*> (from.getLinePointer (y));
        staticLiteralStarts[(size_t) y] = (int) staticLiterals.size();
        for (int x = 0; x < from.width;)
        {
            int end = x + 1;
            while (end < from.width && row[end] == row[x])
                ++end;
            if (end - x >= longRun)
                staticRuns.push_back ({ x, end, row[x] });
            else
                staticLiterals.insert (staticLiterals.end(), row + x, row + end);
            x = end;
        }
    }
    staticRunStarts[(size_t) from.height] = (int) staticRuns.size();
}

void WaveformComponent::copyStaticPixels (juce::uint8* dest, const juce::Image::BitmapData& from, int y, int x0,
                                          int x1) const noexcept
{
    auto* out = reinterpret_cast<juce::uint32*> (dest) - x0;
    if (! staticRowsFromRuns || (size_t) y + 1 >= staticRunStarts.size() || (size_t) y >= staticLiteralStarts.size())
    {
        if (x0 < x1)
            std::memcpy (out + x0, from.getPixelPointer (x0, y), (size_t) (x1 - x0) * 4);
        return;
    }
    // The pixels between runs come from the short runs' copies, read in order.
    const auto* literal = staticLiterals.data() + staticLiteralStarts[(size_t) y];
#if WAVEFORM_AVX2
    if (waveformHasAvx2)
    {
        copyStaticRowShort (out, staticRuns.data() + staticRunStarts[(size_t) y],
                            staticRuns.data() + staticRunStarts[(size_t) y + 1], literal, from.width, x0, x1);
        return;
    }
#endif
    const auto gap = [&] (int start, int end)
    {
        const int a = std::max (start, x0), b = std::min (end, x1);
        if (a < b)
            std::memcpy (out + a, literal + (a - start), (size_t) (b - a) * 4);
        literal += end - start;
    };
    int x = 0;
    for (int i = staticRunStarts[(size_t) y]; i < staticRunStarts[(size_t) y + 1] && x < x1; ++i)
    {
        const auto& run = staticRuns[(size_t) i];
        gap (x, run.start);
        x = run.end;
        const int a = std::max (x0, run.start), b = std::min (x1, run.end);
        if (a >= b)
            continue;
        std::fill (out + a, out + b, run.colour);
    }
    if (x < x1)
        gap (x, from.width);
}

juce::Range<int> WaveformComponent::markerRows() const
{
    // Conservatively the rows of each marker's line and box as drawPeakMarkers places them.
    const float boxH = std::ceil (makeFont (12.0f).getHeight()) + 4.0f;
    juce::Range<int> rows;
    for (const auto& marker : markers)
    {
        if (! marker.active || marker.valueDb < -900.0f)
            continue;
        const float y = dbToY (marker.valueDb);
        const float boxY = (float) (juce::roundToInt (y) + 10);
        const juce::Range<int> range ((int) std::floor ((std::min (y, boxY) - 3.0f) * pictureScale),
                                      (int) std::ceil ((boxY + boxH + 3.0f) * pictureScale));
        rows = rows.isEmpty() ? range : rows.getUnionWith (range);
    }
    return rows;
}

bool WaveformComponent::PictureKey::operator== (const PictureKey& o) const
{
    return std::tie (staticRenderCount, toggles, colours, markers, in, out, gr) ==
           std::tie (o.staticRenderCount, o.toggles, o.colours, o.markers, o.in, o.out, o.gr);
}

WaveformComponent::PictureKey WaveformComponent::makePictureKey()
{
    PictureKey key;
    key.staticRenderCount = staticRenderCount;
    key.toggles = (powerToggle.getToggleState() ? 1 : 0) | (inputButton.getToggleState() ? 2 : 0) |
                  (outputButton.getToggleState() ? 4 : 0) | (grButton.getToggleState() ? 8 : 0);
    size_t i = 0;
    for (auto colour :
         { inputColour(), inputLowerColour(), outputFill(), outputLine(), grFill(), grLine(), markerBoxFill() })
        key.colours[i++] = colour.getARGB();
    i = 0;
    for (const auto& marker : markers)
    {
        key.markers[i++] = marker.active ? 1.0f : 0.0f;
        key.markers[i++] = marker.valueDb;
        key.markers[i++] = (float) marker.ageSeconds;
    }

    const int pw = plotWidth(), ph = plotHeight();
    if (pw <= 0 || ph <= 0 || ! powerToggle.getToggleState())
        return key;
    std::array<std::vector<float>, 3> windows;
    {
        const std::lock_guard<std::mutex> lock (historyLock);
        if (histories[0].count <= 1)
            return key;
        for (int h = 0; h < 3; ++h)
            windows[(size_t) h] = windowLocked (h);
    }
    key.in = decimateMax (windows[0], pw);
    key.out = decimateMax (windows[1], pw);
    key.gr = decimateMin (windows[2], pw);
    return key;
}

juce::Font WaveformComponent::labelFont() { return {}; }

std::vector<AxisLabels::Label> WaveformComponent::dbLabels() const
{
    // Every 2 dB from +2 down to the floor; thinned around 0 dB when they crowd.
    std::vector<AxisLabels::Label> labels;
    const auto font = labelFont();
    for (int d = 2; (float) d >= floorDb; d -= 2)
        labels.push_back (AxisLabels::make (font, juce::String (d) + " dB",
                                            { 10.0f, (float) ((int) dbToY ((float) d) - 10), 50.0f, 20.0f },
                                            juce::Justification::centredRight));
    AxisLabels::thin (labels, labels.size() > 1 ? 1 : 0, 2.0f, labelKeepOut.toFloat());
    return labels;
}

void WaveformComponent::setLabelKeepOut (juce::Rectangle<int> area)
{
    if (area == labelKeepOut)
        return;
    labelKeepOut = area;
    staticLayer = {};
    repaint();
}

void WaveformComponent::drawGridAndAxis (juce::Graphics& g)
{
    const int pw = plotWidth(), ph = plotHeight();
    if (pw <= 0 || ph <= 0)
        return;
    const juce::Rectangle<float> plot ((float) plotX, (float) plotY, (float) pw, (float) ph);
    const float radius = std::min ((float) std::min (pw, ph) / 2.0f, 15.0f);

    g.setColour (plotBackground().withAlpha ((juce::uint8) 102));
    g.fillRoundedRectangle (plot, radius);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 204));
    g.setFont (labelFont());
    AxisLabels::draw (g, dbLabels());

    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (plot, radius);
        g.reduceClipRegion (clip);
        g.setColour (ThemeColours::graphGrid.withAlpha ((juce::uint8) 128));
        for (int d = 2; (float) d >= floorDb; d -= 2)
            g.fillRect (plotX, (int) dbToY ((float) d), pw, 1);
    }

    g.setGradientFill (
        ViewColours::cardBorderGradient ((float) plotX, (float) plotY, (float) (plotX + pw), (float) (plotY + ph)));
    g.drawRoundedRectangle ((float) plotX + 0.5f, (float) plotY + 0.5f, std::max ((float) pw - 1.0f, 0.0f),
                            std::max ((float) ph - 1.0f, 0.0f), radius, 1.4f);

    if (axisHovered)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 8));
        g.fillRect (0, 0, plotX, getHeight());
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 38));
        g.drawLine ((float) plotX, 0.0f, (float) plotX, (float) getHeight(), 0.5f);
    }
}

bool WaveformComponent::drawTraces (juce::Graphics& g, const std::vector<float>& in, const std::vector<float>& out,
                                    const std::vector<float>& gr, juce::Rectangle<int> copied, bool reuse,
                                    const BandSink* sink, const std::function<void (int, int)>& rowsDone)
{
    const juce::Image::BitmapData from (staticLayer, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readWrite);
    copied = copied.getIntersection (picture.getBounds()).getIntersection (staticLayer.getBounds());
    // A plot drawn in bands last time holds the static layer outside its traced columns and the fades: only those
    // need it back.
    const bool restoreTraced =
        tracedColumnsValid && copied != picture.getBounds() && tracedColumns.size() == (size_t) picture.getHeight();
    tracedColumnsValid = false;
    jassert (from.pixelStride == 4 && data.pixelStride == 4);
    const auto copyRows = [&] (int top, int bottom)
    {
        for (int y = std::max (top, copied.getY()); y < std::min (bottom, copied.getBottom()); ++y)
            copyStaticPixels (data.getPixelPointer (copied.getX(), y), from, y, copied.getX(), copied.getRight());
    };
    const auto copySpan = [&] (int y, juce::Range<int> columns)
    {
        columns = columns.getIntersectionWith ({ copied.getX(), copied.getRight() });
        if (! columns.isEmpty())
            copyStaticPixels (data.getPixelPointer (columns.getStart(), y), from, y, columns.getStart(),
                              columns.getEnd());
    };

    reuse = reuse && layersCached && layersScale == pictureScale;
    layersCached = false;
    const int pw = plotWidth(), ph = plotHeight();
    if (pw <= 0 || ph <= 0 || in.empty())
    {
        copyRows (copied.getY(), copied.getBottom());
        return true;
    }

    const juce::Rectangle<float> plot ((float) plotX, (float) plotY, (float) pw, (float) ph);
    const float radius = std::min ((float) std::min (pw, ph) / 2.0f, 15.0f);
    const float bottom = (float) (plotY + ph);
    juce::Path clip;
    clip.addRoundedRectangle (plot, radius);
    // The framework's fills go through the plot's clip, set when the first of them comes.
    std::optional<juce::Graphics::ScopedSaveState> saved;
    const auto clipGraphics = [&]
    {
        if (saved.has_value())
            return;
        saved.emplace (g);
        g.reduceClipRegion (clip);
    };

    const auto buildPaths = [&] (const std::vector<float>& values, float base, juce::Path& line, juce::Path& area)
    {
        const auto k = (int) values.size();
        const float dx = (float) pw / (float) std::max (k, 1);
        line.preallocateSpace (3 * k);
        area.preallocateSpace (3 * k + 9);
        area.startNewSubPath ((float) plotX, base);
        for (int j = 0; j < k; ++j)
        {
            const float x = (float) plotX + (float) j * dx;
            const float y = dbToY (values[(size_t) j]);
            if (j == 0)
                line.startNewSubPath (x, y);
            else
                line.lineTo (x, y);
            area.lineTo (x, y);
        }
        area.lineTo ((float) plotX + (float) (k - 1) * dx, base);
        area.closeSubPath();
    };
    const juce::PathStrokeType::JointStyle mitered = juce::PathStrokeType::mitered;

    // Areas and strokes are filled as the framework fills them (the same edge tables, clip, row colours and
    // blends), straight into the picture's pixels. At a whole scale every layer's table is built first and the
    // rows are then drawn a band at a time, each layer in turn, while the band is in the cache.
    const float scale = pictureScale;
    const bool wholeScale = std::abs (scale - std::round (scale)) < 1.0e-6f;
    const juce::AffineTransform toPixels = juce::AffineTransform::scale (scale);
    const auto drawLayerInto =
        [] (const juce::Image::BitmapData& target, const TraceLayer& layer, int firstRow, int endRow)
    {
        if (layer.rowColours != nullptr)
        {
            WaveformRowFiller filler { target, *layer.rowColours, nullptr, {} };
            layer.table.iterateRows (firstRow, endRow, filler);
        }
        else
        {
            juce::RenderingHelpers::EdgeTableFillers::SolidColour<juce::PixelARGB, false> filler (target, layer.colour);
            layer.table.iterateRows (firstRow, endRow, filler);
        }
    };
    const auto drawLayer = [&] (const TraceLayer& layer, int firstRow, int endRow)
    { drawLayerInto (data, layer, firstRow, endRow); };
    size_t layerCount = reuse ? cachedLayerCount : 0;
    bool banded = true;
    if (! reuse)
    {
        traceClip.setRectangle (picture.getBounds());
        clipShape.setPath (traceClip.getMaximumBounds(), clip, toPixels);
        traceClip.clipTo (clipShape);
        const bool clipEmpty = traceClip.isEmpty();
        banded = wholeScale;
        const auto shapeFor = [&] (TraceEdgeTable& table, const juce::Path& path)
        {
            if (clipEmpty || path.isEmpty() ||
                ! path.getBoundsTransformed (toPixels).getSmallestIntegerContainer().intersects (
                    traceClip.getMaximumBounds()))
                return false;
            table.setPath (traceClip.getMaximumBounds(), path, toPixels);
            table.clipTo (traceClip);
            return ! table.isEmpty();
        };
        const auto addLayer =
            [&] (const juce::Path& path, const std::vector<juce::PixelARGB>* rowColours, juce::PixelARGB colour)
        {
            auto& layer = traceLayers[layerCount];
            if (! shapeFor (layer.table, path))
                return;
            layer.rowColours = rowColours;
            layer.colour = colour;
            if (banded)
                ++layerCount;
            else
                drawLayer (layer, layer.table.getMaximumBounds().getY(), layer.table.getMaximumBounds().getBottom());
        };
        // The areas' gradients, as one colour per picture row where they are vertical in picture pixels (else the
        // framework fills them, and every layer is drawn in turn).
        const bool drawGr = gr.size() > 1 && grButton.getToggleState();
        const bool drawOut = out.size() > 1 && outputButton.getToggleState();
        const bool drawIn = in.size() > 1 && inputButton.getToggleState();
        const float grBase = dbToY (0.0f);
        const juce::ColourGradient gradients[3] = { { grFill().withAlpha ((juce::uint8) 102), 0.0f, grBase,
                                                      grFill().withAlpha ((juce::uint8) 3), 0.0f, bottom, false },
                                                    { outputFill().withAlpha ((juce::uint8) 178), 0.0f, (float) plotY,
                                                      outputFill().withAlpha ((juce::uint8) 3), 0.0f, bottom, false },
                                                    { inputColour().withAlpha ((juce::uint8) 178), 0.0f, (float) plotY,
                                                      inputLowerColour().withAlpha ((juce::uint8) 3), 0.0f, bottom,
                                                      false } };
        const bool drawn[3] = { drawGr, drawOut, drawIn };
        bool rowsValid[3] {};
        for (int i = 0; i < 3; ++i)
        {
            rowsValid[i] =
                drawn[i] && waveformGradientRows (gradients[i], scale, picture.getHeight(), areaRowColours[(size_t) i]);
            banded = banded && rowsValid[i] == drawn[i];
        }
        // Without bands each layer is drawn as it comes, over the copied rows.
        if (! banded)
            copyRows (copied.getY(), copied.getBottom());
        const auto fillArea = [&] (const juce::Path& area, int index)
        {
            if (! rowsValid[index])
            {
                clipGraphics();
                g.setGradientFill (gradients[index]);
                g.fillPath (area);
                return;
            }
            addLayer (area, &areaRowColours[(size_t) index], {});
        };
        const auto stroke = [&] (const juce::Path& line, float thickness, juce::Colour colour)
        {
            juce::Path outline;
            juce::PathStrokeType (thickness, mitered, juce::PathStrokeType::butt)
                .createStrokedPath (outline, line, {}, scale);
            addLayer (outline, nullptr, colour.getPixelARGB());
        };

        if (drawGr)
        {
            juce::Path line, area;
            buildPaths (gr, grBase, line, area);
            fillArea (area, 0);
            stroke (line, 1.0f, grLine().withAlpha ((juce::uint8) 204));
        }
        if (grButton.getToggleState())
        {
            const auto colour = grLine().withAlpha ((juce::uint8) 153);
            if (banded)
            {
                // As the framework fills a whole-pixel rectangle through the clip.
                const juce::Rectangle<int> rect (plotX, (int) grBase, pw, 1);
                const auto pixels =
                    (rect.toFloat() * scale).toNearestInt().getIntersection (traceClip.getMaximumBounds());
                if (! clipEmpty && ! pixels.isEmpty())
                {
                    auto& layer = traceLayers[layerCount];
                    layer.table.setRectangle (pixels);
                    layer.table.clipTo (traceClip);
                    layer.rowColours = nullptr;
                    layer.colour = colour.getPixelARGB();
                    if (! layer.table.isEmpty())
                        ++layerCount;
                }
            }
            else
            {
                clipGraphics();
                g.setColour (colour);
                g.fillRect (plotX, (int) dbToY (0.0f), pw, 1);
            }
        }
        if (drawOut)
        {
            juce::Path line, area;
            buildPaths (out, bottom, line, area);
            fillArea (area, 1);
            stroke (line, 0.7f, outputLine().withAlpha ((juce::uint8) 230));
        }
        if (drawIn)
        {
            juce::Path line, area;
            buildPaths (in, bottom, line, area);
            fillArea (area, 2);
            stroke (line, 0.35f, inputColour().withAlpha ((juce::uint8) 230));
        }

        if (! banded)
        {
            clipGraphics();
            drawEdgeFades (g, data, false);
            return true;
        }
        cachedLayerCount = layerCount;
    }
    layersCached = true;
    layersScale = scale;
    // The fades' rows away from the corners go with the bands, the framework fills the rest after them.
    const auto fades = edgeFadeRows();
    // Bands the framework's fades draw into after the sweep wait for them: those of the plot's rows away from the
    // rows whose fades go with the bands.
    const juce::Range<int> plotRows ((int) std::floor ((float) plotY * scale) - 1,
                                     (int) std::ceil ((float) (plotY + ph) * scale) + 1);
    const auto markerBand = markerRows();
    const auto fadeSpans = fadeColumns();
    // With the fades' middle rows direct, the rows at the corners are filled here too: each fade's rectangle through
    // the plot's clip, as the framework fills it, in each column's colour.
    const bool cornersDirect = cornerFadesDirect && ! fades.isEmpty();
    const juce::Range<int> fadeRows (juce::roundToInt ((float) plotY * scale),
                                     juce::roundToInt ((float) (plotY + ph) * scale));
    if (cornersDirect)
        for (size_t side = 0; side < 2; ++side)
        {
            const auto pixels = juce::Rectangle<int> (fadeSpans[side].getStart(), fadeRows.getStart(),
                                                      fadeSpans[side].getLength(), fadeRows.getLength())
                                    .getIntersection (traceClip.getMaximumBounds());
            cornerFades[side].setRectangle (pixels);
            cornerFades[side].clipTo (traceClip);
        }
    const auto drawCornerFades = [&] (const juce::Image::BitmapData& target, int top, int end)
    {
        if (! cornersDirect)
            return;
        for (const auto& rows : { juce::Range<int> (fadeRows.getStart(), fades.getStart()),
                                  juce::Range<int> (fades.getEnd(), fadeRows.getEnd()) })
        {
            const auto band = rows.getIntersectionWith ({ top, end });
            if (band.isEmpty())
                continue;
            WaveformColumnFiller left { target, leftFadeColumns, nullptr };
            cornerFades[0].iterateRows (band.getStart(), band.getEnd(), left);
            WaveformColumnFiller right { target, rightFadeColumns, nullptr };
            cornerFades[1].iterateRows (band.getStart(), band.getEnd(), right);
        }
    };
    const juce::Range<int> allColumns (copied.getX(), copied.getRight());
    tracedColumns.resize ((size_t) picture.getHeight());
    // The columns this paint changes: the layers' and, whole, the rows of the markers and of the framework's fades.
    const auto recordTraced = [&] (int top, int end)
    {
        for (int y = top; y < end; ++y)
        {
            juce::Range<int> traced;
            if (markerBand.contains (y) || (plotRows.contains (y) && ! fades.contains (y)))
                traced = allColumns;
            else
                for (size_t i = 0; i < layerCount; ++i)
                {
                    const auto columns = traceLayers[i].table.getRowColumns (y);
                    if (! columns.isEmpty())
                        traced = traced.isEmpty() ? columns : traced.getUnionWith (columns);
                }
            tracedColumns[(size_t) y] = traced;
        }
    };
    constexpr int bandRows = 16;
    // Bands sent on from the band image take the static layer's whole rows there: the image's rows from 0 are
    // addressed as the picture's rows from the band's top.
    bool streaming = sink != nullptr;
    if (streaming &&
        (! bandImage.isValid() || bandImage.getWidth() != picture.getWidth() || bandImage.getHeight() != bandRows))
        bandImage = juce::Image (juce::Image::ARGB, picture.getWidth(), bandRows, false);
    std::optional<juce::Image::BitmapData> bandPixels;
    if (streaming)
        bandPixels.emplace (bandImage, juce::Image::BitmapData::readWrite);
    auto* const bandBase = streaming ? bandPixels->data : nullptr;
    for (int top = copied.getY(); top < copied.getBottom(); top += bandRows)
    {
        const int end = std::min (top + bandRows, copied.getBottom());
        const juce::Range<int> band (top, end);
        const bool done = cornersDirect || fades.contains (band) || ! band.intersects (plotRows);
        if (streaming && done && ! markerBand.intersects (band))
        {
            auto& pixels = *bandPixels;
            pixels.data = reinterpret_cast<juce::uint8*> (reinterpret_cast<std::uintptr_t> (bandBase) -
                                                          (std::uintptr_t) top * (std::uintptr_t) pixels.lineStride);
            for (int y = top; y < end; ++y)
                copyStaticPixels (pixels.getLinePointer (y), from, y, 0, picture.getWidth());
            for (size_t i = 0; i < layerCount; ++i)
                drawLayerInto (pixels, traceLayers[i], top, end);
            blendFadeRows (pixels, fades, top, end);
            drawCornerFades (pixels, top, end);
            if ((*sink) (top, end, bandImage, data))
            {
                recordTraced (top, end);
                continue;
            }
            // Not sent: the band is kept in the picture as the others are.
            jassertfalse;
            streaming = false;
            for (int y = top; y < end; ++y)
                std::memcpy (data.getLinePointer (y), pixels.getLinePointer (y),
                             (size_t) (picture.getWidth() * from.pixelStride));
            for (int y = top; y < end; ++y)
                tracedColumns[(size_t) y] = allColumns;
            continue;
        }
        if (restoreTraced)
        {
            for (int y = top; y < end; ++y)
            {
                copySpan (y, tracedColumns[(size_t) y]);
                if (fades.contains (y))
                    for (const auto& span : fadeSpans)
                        copySpan (y, span);
            }
        }
        else
        {
            copyRows (top, end);
        }
        for (size_t i = 0; i < layerCount; ++i)
            drawLayer (traceLayers[i], top, end);
        blendFadeRows (data, fades, top, end);
        drawCornerFades (data, top, end);
        recordTraced (top, end);
        if (done)
            rowsDone (top, end);
    }
    if (bandPixels.has_value())
        bandPixels->data = bandBase;
#if WAVEFORM_AVX2
    _mm_sfence();
#endif
    if (! cornersDirect)
    {
        clipGraphics();
        drawEdgeFades (g, data, true);
    }
    // Every row, sent on from the band image or not, is kept with its traced columns.
    tracedColumnsValid = true;
    return true;
}

juce::Range<int> WaveformComponent::edgeFadeRows()
{
    const int pw = plotWidth(), ph = plotHeight();
    if (pw <= 4 || ph <= 1)
        return {};
    const float e = std::min ((float) pw / 2.0f, 18.0f);
    const auto colour = plotBackground();
    const float scale = pictureScale;
    if (! fadeValid || fadeWidth != getWidth() || fadeColour != colour || fadeScale != scale ||
        fadeColumnCount != picture.getWidth())
    {
        const float left = (float) plotX, right = (float) (plotX + pw);
        leftFade = juce::ColourGradient (colour.withAlpha ((juce::uint8) 230), left, 0.0f,
                                         colour.withAlpha ((juce::uint8) 0), left + e, 0.0f, false);
        rightFade = juce::ColourGradient (colour.withAlpha ((juce::uint8) 230), right, 0.0f,
                                          colour.withAlpha ((juce::uint8) 0), right - e, 0.0f, false);
        fadeWidth = getWidth();
        fadeColour = colour;
        fadeScale = scale;
        fadeColumnCount = picture.getWidth();
        fadeColumnsValid = waveformGradientRows (leftFade, scale, fadeColumnCount, leftFadeColumns, true) &&
                           waveformGradientRows (rightFade, scale, fadeColumnCount, rightFadeColumns, true);
        fadeValid = true;
    }

    // Away from the plot's corners its clip covers the fades' pixels whole when their edges are on pixel edges:
    // those rows take each column's colour straight; the framework fills the rest.
    const auto whole = [] (float v) { return std::abs (v - std::round (v)) < 1.0e-4f; };
    const float radius = std::min ((float) std::min (pw, ph) / 2.0f, 15.0f);
    const int middleTop = (int) std::ceil ((float) plotY + radius) + 1;
    const int middleBottom = (int) std::floor ((float) (plotY + ph) - radius) - 1;
    const bool direct = fadeColumnsValid && whole (scale) && whole (e * scale) && middleBottom - middleTop > 2 &&
                        (float) (plotX + pw) * scale <= (float) picture.getWidth() &&
                        (float) middleBottom * scale <= (float) picture.getHeight();
    if (! direct)
        return {};
    return { juce::roundToInt ((float) middleTop * scale), juce::roundToInt ((float) middleBottom * scale) };
}

void WaveformComponent::drawEdgeFades (juce::Graphics& g, const juce::Image::BitmapData& data, bool directRowsDone)
{
    const int pw = plotWidth(), ph = plotHeight();
    if (pw <= 4 || ph <= 1)
        return;
    const auto rows = edgeFadeRows();
    const float e = std::min ((float) pw / 2.0f, 18.0f);
    const auto fill = [&] (float top, float bottom)
    {
        g.setGradientFill (leftFade);
        g.fillRect ((float) plotX, top, e, bottom - top);
        g.setGradientFill (rightFade);
        g.fillRect ((float) (plotX + pw) - e, top, e, bottom - top);
    };
    if (rows.isEmpty())
    {
        fill ((float) plotY, (float) (plotY + ph));
        return;
    }
    const float radius = std::min ((float) std::min (pw, ph) / 2.0f, 15.0f);
    fill ((float) plotY, (float) ((int) std::ceil ((float) plotY + radius) + 1));
    if (! directRowsDone)
        blendFadeRows (data, rows, rows.getStart(), rows.getEnd());
    fill ((float) ((int) std::floor ((float) (plotY + ph) - radius) - 1), (float) (plotY + ph));
}

void WaveformComponent::blendFadeRows (const juce::Image::BitmapData& data, juce::Range<int> rows, int top,
                                       int bottom) const
{
    if (rows.isEmpty())
        return;
    const auto columns = fadeColumns();
    const int l0 = columns[0].getStart(), r0 = columns[1].getStart();
    for (int y = std::max (top, rows.getStart()); y < std::min (bottom, rows.getEnd()); ++y)
    {
        auto* line = reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (y));
        FrameBlit::blendRow (line + l0, leftFadeColumns.data() + l0, columns[0].getLength(), 256);
        FrameBlit::blendRow (line + r0, rightFadeColumns.data() + r0, columns[1].getLength(), 256);
    }
}

std::array<juce::Range<int>, 2> WaveformComponent::fadeColumns() const
{
    const float scale = pictureScale;
    const float e = std::min ((float) plotWidth() / 2.0f, 18.0f);
    const int l0 = juce::roundToInt ((float) plotX * scale), l1 = juce::roundToInt (((float) plotX + e) * scale);
    const int r1 = juce::roundToInt ((float) (plotX + plotWidth()) * scale), r0 = r1 - (l1 - l0);
    return { juce::Range<int> (l0, l1), juce::Range<int> (r0, r1) };
}

void WaveformComponent::drawPeakMarkers (juce::Graphics& g)
{
    const int pw = plotWidth(), ph = plotHeight();
    if (pw <= 0 || ph <= 0)
        return;
    const double span = juce::jlimit (0.5, 60.0, visibleSeconds);
    const double pixelsPerSecond = (double) pw / span;
    const float rightX = (float) (getWidth() - 10);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (plotX, plotY, pw, ph);
    const auto font = makeFont (12.0f);
    g.setFont (font);
    const auto face = font.getTypefacePtr();
    for (size_t i = 0; i < markers.size(); ++i)
    {
        const auto& marker = markers[i];
        if (! marker.active || marker.valueDb < -900.0f)
            continue;
        const float x = rightX - (float) (pixelsPerSecond * marker.ageSeconds);
        const float y = dbToY (marker.valueDb);
        // A marker keeps its value while it moves: its text and width are made once.
        auto& label = markerLabels[i];
        if (label.text.isEmpty() || label.valueDb != marker.valueDb || label.face != face)
        {
            label.valueDb = marker.valueDb;
            label.face = face;
            label.text = juce::String (marker.valueDb, 1) + " dB";
            label.width = font.getStringWidthFloat (label.text);
        }
        const auto& text = label.text;
        const int boxW = (int) std::ceil (label.width) + 8;
        const int boxH = (int) std::ceil (font.getHeight()) + 4;
        const int boxX = juce::roundToInt (x) - boxW / 2;
        const int boxY = juce::roundToInt (y) + 10;

        const float rel = (x - (float) plotX) / (float) pw;
        float a = 1.0f;
        if (rel <= 0.1f)
        {
            a = (rel - 0.05f) / 0.05f;
            if (a <= 0.0f)
                continue;
            a = std::min (a, 1.0f);
        }

        g.setColour (inputColour().withAlpha (a));
        g.drawLine (x, y, x, (float) boxY - 1.0f, 1.0f);
        const float radius = std::min ((float) std::min (boxW, boxH) / 2.0f, 15.0f);
        const juce::Rectangle<float> box ((float) boxX, (float) boxY, (float) boxW, (float) boxH);
        // A box wholly outside the clip (below a short plot) draws nothing: its outline and text are not made.
        if (markerBoxesCulled &&
            ! g.getInternalContext().clipRegionIntersects (box.expanded (2.0f).getSmallestIntegerContainer()))
            continue;
        g.setColour (markerBoxFill().withAlpha (0.85f * a));
        g.fillRoundedRectangle (box, radius);
        g.setColour (juce::Colour (0xff650074).withAlpha (a));
        g.drawRoundedRectangle (box, radius, 1.4f);
        g.setColour (juce::Colours::white.withAlpha (a));
        g.drawText (text, boxX + 4, boxY + 2, std::max (boxW - 8, 0), std::max (boxH - 4, 0),
                    juce::Justification::centred, true);
    }
}

#undef WAVEFORM_AVX2
