#include "ui/backgrounds/CrossfeedImageBackground.h"

#include "services/WorkerThreadOwner.h"
#include "ui/backgrounds/EmbeddedPictureDecoding.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/pixels/LayOver.h"

#include <BinaryData.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr float baseBrightness = 1.28f;
constexpr float glowBrightness = 1.35f;
constexpr float glowAlphaGain = 1.2f;
constexpr float shadeAlphaGain = 1.62f;

/** One of the three pictures: its embedded data, the gains of its level-adjusted copy and the number of
    bands of rows that copy is adjusted in. */
struct PictureSource
{
    const char* data;
    int size;
    float brightnessGain, alphaGain;
    int bands;
};

enum PictureIndex
{
    basePicture,
    glowPicture,
    shadePicture,
    numPictures
};

PictureSource pictureSource (int index)
{
    switch (index)
    {
        case basePicture:
            return { BinaryData::crossfeed_base_png, BinaryData::crossfeed_base_pngSize, baseBrightness, 1.0f, 6 };
        case glowPicture:
            return { BinaryData::crossfeed_glow_png, BinaryData::crossfeed_glow_pngSize, glowBrightness, glowAlphaGain,
                     8 };
        default:
            return { BinaryData::crossfeed_shade_png, BinaryData::crossfeed_shade_pngSize, 1.0f, shadeAlphaGain, 6 };
    }
}

/** The decoded pictures and their level-adjusted copies, made once and kept for the rest of the program
    (about 45 MB for the three pictures), so that a background made while no other one is alive finds them
    ready. The pictures are never written after they are made. */
struct AdjustedCopies
{
    juce::Image pictures[numPictures];
    juce::Image adjusted[numPictures];
};

/**
    Makes the kept copies as small tasks: one per picture decodes it (the part that cannot be split), then
    a task per band of its rows copies them and adjusts their levels. A few image workers (started by the
    first background that needs the copies) and the message thread take the tasks in turn; a stopped worker
    leaves the tasks it has not begun to the others. Any thread.
*/
class PicturePreparation
{
public:
    static PicturePreparation& get()
    {
        static PicturePreparation preparation;
        return preparation;
    }

    /** Starts the workers unless the copies are kept or being made. */
    void startInBackground()
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (kept == nullptr)
        {
            beginTasks();
            launchWorkers();
        }
    }

    /** The copies, made here (with the workers' help) if they are not ready. Message thread. */
    std::shared_ptr<const AdjustedCopies> take()
    {
        std::unique_lock<std::mutex> guard (lock);
        if (kept == nullptr)
        {
            beginTasks();
            launchWorkers();
            kept = finish (guard);
        }
        return kept;
    }

    /** Drops the kept copies, after finishing any under way. Message thread. */
    void release()
    {
        std::unique_lock<std::mutex> guard (lock);
        if (tasksBegun)
            finish (guard);
        kept.reset();
    }

private:
    struct Task
    {
        int picture = 0;
        int band = -1; // -1: the decode
    };

    struct Picture
    {
        juce::Image decoded, adjusted;
        std::unique_ptr<pixels::BandedRecolour> bands; // opened once, then shared by the band tasks
    };

    PicturePreparation() { WorkerThreadOwner::getInstance(); } // made first, so it is destroyed after this

    ~PicturePreparation() { WorkerThreadOwner::getInstance().cancelAndJoinAll(); }

    /** Runs the tasks left and hands out what they made. */
    std::shared_ptr<const AdjustedCopies> finish (std::unique_lock<std::mutex>& guard)
    {
        runTasks (guard, [] { return false; });

        auto copies = std::make_shared<AdjustedCopies>();
        for (int i = 0; i < numPictures; ++i)
        {
            auto& picture = pictures[(size_t) i];
            picture.bands.reset();
            copies->pictures[i] = std::exchange (picture.decoded, {});
            copies->adjusted[i] = std::exchange (picture.adjusted, {});
        }
        tasksBegun = false;
        return copies;
    }

    static int numWorkers() { return juce::jlimit (1, 3, juce::SystemStats::getNumCpus() - 1); }

    void beginTasks()
    {
        if (tasksBegun)
            return;
        tasksBegun = true;
        pending.clear();
        for (const auto picture : { glowPicture, shadePicture, basePicture })
            pending.push_back ({ picture, -1 });
        unfinished = numPictures;
    }

    void launchWorkers()
    {
        while (unfinished > 0 && workersRunning < numWorkers())
        {
            if (! WorkerThreadOwner::getInstance().launch ("Crossfeed image warm-up",
                                                           [this] (const WorkerThreadOwner::StopRequest& shouldStop)
                                                           {
                                                               std::unique_lock<std::mutex> guard (lock);
                                                               runTasks (guard, shouldStop);
                                                               --workersRunning;
                                                           }))
                return;
            ++workersRunning;
        }
    }

    /** Takes and runs tasks until none is left unfinished or shouldStop answers true (asked between tasks). */
    template <typename StopRequest>
    void runTasks (std::unique_lock<std::mutex>& guard, const StopRequest& shouldStop)
    {
        while (unfinished > 0 && ! shouldStop())
        {
            if (pending.empty())
            {
                changed.wait_for (guard, std::chrono::milliseconds (5));
                continue;
            }
            const auto task = pending.front();
            pending.erase (pending.begin());

            guard.unlock();
            run (task);
            guard.lock();

            --unfinished;
            changed.notify_all();
        }
    }

    /** Makes a band task ready (the lock not held). */
    void addBand (int picture, int band)
    {
        const std::lock_guard<std::mutex> guard (lock);
        pending.push_back ({ picture, band });
        ++unfinished;
        changed.notify_all();
    }

    /** Runs a task without the lock: no other task touches what it writes. */
    void run (const Task& task)
    {
        const auto source = pictureSource (task.picture);
        auto& picture = pictures[(size_t) task.picture];
        if (task.band < 0)
        {
            read (task.picture, source, picture);
            return;
        }

        const auto height = picture.decoded.getHeight();
        picture.bands->recolourRows (
            height * task.band / source.bands, height * (task.band + 1) / source.bands,
            levelAdjustment (picture.adjusted.getFormat(), source.brightnessGain, source.alphaGain));
    }

    /** Decodes the picture and makes its bands' tasks ready (none for a damaged picture). */
    void read (int index, const PictureSource& source, Picture& picture)
    {
        picture.decoded = decodeEmbeddedPicture (source.data, (size_t) source.size);
        if (! picture.decoded.isValid())
            return;

        const auto& decoded = picture.decoded;
        picture.adjusted = juce::Image (decoded.getFormat(), decoded.getWidth(), decoded.getHeight(), false,
                                        *decoded.getPixelData()->createType());
        pixels::copyPixels (picture.adjusted, decoded, decoded.getBounds());
        picture.bands = std::make_unique<pixels::BandedRecolour> (picture.adjusted);
        for (int band = 0; band < source.bands; ++band)
            addBand (index, band);
    }

    std::mutex lock;
    std::condition_variable changed;
    std::shared_ptr<const AdjustedCopies> kept;
    std::array<Picture, numPictures> pictures;
    std::vector<Task> pending;
    int unfinished = 0;
    int workersRunning = 0;
    bool tasksBegun = false;
};

/** The decoded picture, shared through the image cache with everyone who loads it from the same data. */
juce::Image sharedThroughCache (const juce::Image& decoded, int index)
{
    const auto hash = (juce::int64) (juce::pointer_sized_int) pictureSource (index).data;
    if (auto cached = juce::ImageCache::getFromHashCode (hash); cached.isValid())
        return cached;
    if (decoded.isValid())
        juce::ImageCache::addImageToCache (decoded, hash);
    return decoded;
}

/** The last few stacked pictures, by size and layers, kept so that a background made again at a size
    already shown (an analysis window reopened) draws at once. At most four, a few MB at window sizes.
    The pictures are never written after they are made. Message thread. */
class CompositeCache
{
public:
    struct Key
    {
        int width = 0, height = 0;
        juce::Image base, glow, shade;
        juce::Colour deep;

        bool operator== (const Key& other) const noexcept
        {
            return width == other.width && height == other.height && base == other.base && glow == other.glow &&
                   shade == other.shade && deep == other.deep;
        }
    };

    static CompositeCache& get()
    {
        static CompositeCache cache;
        return cache;
    }

    juce::Image find (const Key& key)
    {
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->key == key)
            {
                auto found = *it;
                entries.erase (it);
                entries.insert (entries.begin(), found);
                return found.image;
            }
        return {};
    }

    void store (const Key& key, const juce::Image& image)
    {
        entries.insert (entries.begin(), { key, image });
        if (entries.size() > maxEntries)
            entries.pop_back();
    }

    void clear() { entries.clear(); }

private:
    static constexpr size_t maxEntries = 4;

    struct Entry
    {
        Key key;
        juce::Image image;
    };
    std::vector<Entry> entries;
};

using LayerList = std::array<const juce::Image*, numPictures>;

/** The rows [firstRow, endRow) of the picture as stacking the layers over the whole of it gives them: the
    clip keeps every row's span whole, so each pixel comes out as without it. */
void stackRows (juce::Image& image, int firstRow, int endRow, const LayerList& layers, juce::Colour deep)
{
    juce::Graphics g (image);
    g.reduceClipRegion (0, firstRow, image.getWidth(), endRow - firstRow);
    g.fillAll (deep);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    const auto area = image.getBounds().toFloat();
    for (const auto* layer : layers)
        if (layer->isValid())
            g.drawImage (*layer, area, juce::RectanglePlacement::stretchToFit);
}

/** Fills the picture with the layers stretched over it, above the deep colour. A large software picture is
    stacked in bands of rows by a few threads, which take the next band left as they finish one (the
    copies' pixels are only read meanwhile): the caller's bands go straight into the picture, the others
    into a picture of their thread's own and are copied in after. */
void stackLayers (juce::Image& image, const LayerList& layers, juce::Colour deep)
{
    constexpr int pixelsPerBand = 30000;
    const auto width = image.getWidth(), height = image.getHeight();
    const auto type = image.getPixelData()->createType();
    const bool software = dynamic_cast<const juce::SoftwareImageType*> (type.get()) != nullptr;
    const auto threads = juce::jlimit (1, 3, juce::SystemStats::getNumCpus());
    const auto bands = juce::jlimit (1, juce::jmin (2 * threads, height), width * height / pixelsPerBand);
    if (! software || threads < 2 || bands < 2)
    {
        stackRows (image, 0, height, layers, deep);
        return;
    }

    const auto rowOf = [=] (int band) { return height * band / bands; };
    std::atomic<int> nextBand { 0 };
    std::vector<juce::Image> threadPictures ((size_t) threads);
    std::vector<int> bandOwner ((size_t) bands, 0);
    const auto stackBands = [&] (int thread)
    {
        for (auto band = nextBand++; band < bands; band = nextBand++)
        {
            auto& picture = thread == 0 ? image : threadPictures[(size_t) thread];
            if (! picture.isValid())
                picture = juce::Image (image.getFormat(), width, height, false, *type);
            stackRows (picture, rowOf (band), rowOf (band + 1), layers, deep);
            bandOwner[(size_t) band] = thread;
        }
    };

    std::vector<std::thread> helpers;
    for (int thread = 1; thread < threads; ++thread)
    {
        try
        {
            helpers.emplace_back (stackBands, thread);
        }
        catch (const std::system_error&)
        {
            break; // the caller takes the bands left
        }
    }
    stackBands (0);
    for (auto& helper : helpers)
        helper.join();

    juce::Graphics g (image);
    for (int band = 0; band < bands; ++band)
    {
        if (bandOwner[(size_t) band] == 0)
            continue;
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, rowOf (band), width, rowOf (band + 1) - rowOf (band));
        g.drawImageAt (threadPictures[(size_t) bandOwner[(size_t) band]], 0, 0);
    }
}

/** Every alpha times the gain (clamped, rounded), on a copy; RGB images are returned as they are. */
juce::Image scaleAlpha (const juce::Image& image, float gain)
{
    if (! image.isValid() || image.getFormat() == juce::Image::RGB)
        return image;
    return adjustImageLevels (image, 1.0f, gain);
}
} // namespace

struct CrossfeedImageBackground::RecolourResult
{
    juce::Image base, glow;
    bool hadGlow = false;
    bool cancelled = false;
    juce::Colour darkTarget, lightTarget;
};

void CrossfeedImageBackground::releaseKeptPictures()
{
    PicturePreparation::get().release();
    CompositeCache::get().clear();
}

void CrossfeedImageBackground::preparePicturesInBackground() { PicturePreparation::get().startInBackground(); }

CrossfeedImageBackground::CrossfeedImageBackground() : BackgroundStyleBase (true)
{
    const auto copies = PicturePreparation::get().take();
    adjustedCopies = copies;
    baseImage = sharedThroughCache (copies->pictures[basePicture], basePicture);
    glowImage = sharedThroughCache (copies->pictures[glowPicture], glowPicture);
    shadeImage = sharedThroughCache (copies->pictures[shadePicture], shadePicture);
    brightBaseImage = copies->adjusted[basePicture];
    brightGlowImage = copies->adjusted[glowPicture];
    adjustedShadeImage = copies->adjusted[shadePicture];

    Theme::ThemeManager::getInstance().addChangeListener (this);
}

CrossfeedImageBackground::~CrossfeedImageBackground()
{
    Theme::ThemeManager::getInstance().removeChangeListener (this);
    composite = {};
    recolouredBaseImage = recolouredGlowImage = {};
    brightBaseImage = brightGlowImage = adjustedShadeImage = {};
    adjustedCopies.reset();
    baseImage = glowImage = shadeImage = {};
}

const juce::Image& CrossfeedImageBackground::getBaseLayer() const noexcept
{
    return recolouredBaseImage.isValid() ? recolouredBaseImage
           : brightBaseImage.isValid()   ? brightBaseImage
                                         : baseImage;
}

const juce::Image& CrossfeedImageBackground::getGlowLayer() const noexcept
{
    return recolouredGlowImage.isValid() ? recolouredGlowImage
           : brightGlowImage.isValid()   ? brightGlowImage
                                         : glowImage;
}

const juce::Image& CrossfeedImageBackground::getShadeLayer() const noexcept
{
    return adjustedShadeImage.isValid() ? adjustedShadeImage : shadeImage;
}

void CrossfeedImageBackground::paint (juce::Graphics& g)
{
    clipToRoundedBounds (g);

    if (recolourEnabled && recolourPending && ! recolourInFlight && baseImage.isValid())
        refreshRemappedBackground();

    const auto bounds = getLocalBounds();
    if (compositeDirty || ! composite.isValid() || bounds != compositeBounds)
        rebuildComposite (bounds);

    if (composite.isValid())
        g.drawImageAt (composite, bounds.getX(), bounds.getY());
    else
        g.fillAll (ThemeColours::backgroundDeep);
}

void CrossfeedImageBackground::resized()
{
    compositeDirty = true;
    repaint();
}

void CrossfeedImageBackground::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &Theme::ThemeManager::getInstance())
        return;

    recolourEnabled = true;
    recolourPending = true;
    if (isShowing())
        repaint();
}

void CrossfeedImageBackground::rebuildComposite (juce::Rectangle<int> bounds)
{
    compositeBounds = bounds;
    if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0)
    {
        composite = {};
        compositeDirty = false;
        return;
    }

    const CompositeCache::Key key { bounds.getWidth(), bounds.getHeight(), getBaseLayer(),
                                    getGlowLayer(),    getShadeLayer(),    ThemeColours::backgroundDeep };
    if (auto cached = CompositeCache::get().find (key); cached.isValid())
    {
        composite = cached;
        compositeDirty = false;
        return;
    }

    juce::Image image (juce::Image::RGB, bounds.getWidth(), bounds.getHeight(), false);
    stackLayers (image, { &getBaseLayer(), &getGlowLayer(), &getShadeLayer() }, ThemeColours::backgroundDeep);
    CompositeCache::get().store (key, image);
    composite = image;
    compositeDirty = false;
}

void CrossfeedImageBackground::refreshRemappedBackground()
{
    recolourPending = false;
    recolourInFlight = true;
    ++recoloursStarted;

    const juce::Component::SafePointer<CrossfeedImageBackground> safe (this);
    const auto base = baseImage;
    const auto glow = glowImage;
    const auto darkTarget = ThemeColours::accentSecondary;
    const auto lightTarget = ThemeColours::accentPrimary;

    WorkerThreadOwner::getInstance().launch (
        "Crossfeed image recolour",
        [safe, base, glow, darkTarget, lightTarget] (const WorkerThreadOwner::StopRequest& shouldStop)
        {
            RecolourResult result;
            result.darkTarget = darkTarget;
            result.lightTarget = lightTarget;
            result.hadGlow = glow.isValid();

            result.base =
                remapImageColours (base, analyseImageHues (base), darkTarget, lightTarget, baseBrightness, shouldStop);
            if (result.base.isValid() && result.hadGlow && ! shouldStop())
            {
                const auto glowRemapped = remapImageColours (glow, analyseImageHues (glow), darkTarget, lightTarget,
                                                             glowBrightness, shouldStop);
                result.glow = scaleAlpha (glowRemapped, glowAlphaGain);
            }
            result.cancelled = shouldStop();

            juce::MessageManager::callAsync (
                [safe, result = std::move (result)]
                {
                    if (auto* self = safe.getComponent())
                        self->takeRecolourResult (result);
                });
        });
}

void CrossfeedImageBackground::takeRecolourResult (const RecolourResult& result)
{
    recolourInFlight = false;

    if (result.cancelled)
    {
        // The worker was stopped (the last processor went away): try again on the next paint.
        recolourPending = true;
        return;
    }

    const bool complete = result.base.isValid() && (result.glow.isValid() || ! result.hadGlow);
    if (complete && result.darkTarget == ThemeColours::accentSecondary &&
        result.lightTarget == ThemeColours::accentPrimary)
    {
        ++resultsAccepted;
        recolouredBaseImage = result.base;
        recolouredGlowImage = result.glow;
        compositeDirty = true;
        repaint();
        if (onContentChanged)
            onContentChanged();
        return;
    }

    ++resultsRejected;
    recolourPending = true;
    if (recolourEnabled && baseImage.isValid())
        refreshRemappedBackground();
}
