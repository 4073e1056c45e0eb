#include "plugin/HostedEditor.h"
#include "plugin/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <set>

// The built bundle's editor in a host: every control shows the host's parameter, follows what the host
// sets and hands what the user moves back to the host, also after a state restore and a factory reset.
// The bundle's own probe (orvalentEditorProbe) tells what its open editors show and moves their controls.

namespace editorbinding
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr float positionTolerance = 0.002f;
// Edits travel between the host and the plug-in through both message loops; a loaded machine delays them.
constexpr int hostDeliveryLimitMs = 10000;

/** Records which host parameters the plug-in reported as changed. */
class ChangeRecorder : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        changed.insert (index);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    bool sawChange (int index)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return changed.count (index) > 0;
    }
    void clear()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        changed.clear();
    }

private:
    std::mutex mutex;
    std::set<int> changed;
};

class HostedEditorBinding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! hostededitor::hasDisplay())
            GTEST_SKIP() << "needs an X display: run the tests under xvfb-run";
        hostededitor::ignoreXErrorsAsHostsDo();

        // The bundle with the probe: the probe reads the editors of its own module.
        vst3test::hostTheProbeBundle (true);
        instance = vst3test::createInstance (sampleRate, blockSize);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (sampleRate, blockSize);
        instance->addListener (&recorder);
        audio = std::make_unique<hostededitor::AudioThread> (*instance, blockSize);
        ASSERT_TRUE (probe.isAvailable()) << "the bundle exports no editor probe";
    }

    void TearDown() override
    {
        editor.reset();
        audio.reset();
        if (instance != nullptr)
            instance->removeListener (&recorder);
        vst3test::hostTheProbeBundle (false);
    }

    void openEditor()
    {
        editor = std::make_unique<hostededitor::OpenEditor> (*instance);
        ASSERT_NE (editor->editor, nullptr);
        hostededitor::drainMessages();
    }

    /** The host's parameter at the plug-in's index for the control; its name must be the plug-in's. */
    juce::AudioProcessorParameter& hostParameter (const juce::var& control)
    {
        const auto& parameters = instance->getParameters();
        const auto index = (int) control["index"];
        EXPECT_TRUE (juce::isPositiveAndBelow (index, parameters.size())) << control["id"].toString();
        auto& parameter = *parameters[juce::jlimit (0, parameters.size() - 1, index)];
        EXPECT_EQ (parameter.getName (100), control["name"].toString()) << "host parameter " << index;
        return parameter;
    }

    std::vector<float> hostValues()
    {
        std::vector<float> values;
        for (auto* parameter : instance->getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    /** The control shows the host parameter's position (a slider within its snapping, a switch or menu exactly). */
    ::testing::AssertionResult showsHostValue (const juce::String& id)
    {
        const auto control = probe.findControl (id);
        if (control.isVoid())
            return ::testing::AssertionFailure() << "no bound control for " << id;
        auto& parameter = hostParameter (control);
        const auto shown = (float) (double) control["normalised"];
        const auto host = parameter.getValue();
        const auto steps = parameter.getNumSteps();
        const auto tolerance = control["kind"] == juce::var ("slider")
                                   ? juce::jmax (positionTolerance, (float) (double) control["halfStep"] + 1.0e-6f)
                                   : 0.5f / (float) juce::jmax (1, steps - 1);
        if (std::abs (shown - host) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << id << " shows " << shown << " (\"" << control["text"].toString() << "\"), the plug-in holds "
               << control["parameter"].toString() << ", the host holds " << host;
    }

    /** A value the host sets reaches the control within a refresh. */
    void checkFollowsHost (const juce::String& id)
    {
        SCOPED_TRACE ("follows the host: " + id);
        const auto control = probe.findControl (id);
        ASSERT_FALSE (control.isVoid());
        auto& parameter = hostParameter (control);
        const auto before = parameter.getValue();
        const auto target =
            control["kind"] == juce::var ("slider") ? (before > 0.5f ? 0.25f : 0.8f) : (before > 0.5f ? 0.0f : 1.0f);
        parameter.setValueNotifyingHost (target);
        testsupport::pumpUntil ([&] { return showsHostValue (id); }, hostDeliveryLimitMs);
        EXPECT_TRUE (showsHostValue (id));
        EXPECT_NEAR (parameter.getValue(), target, positionTolerance);
    }

    /** A control moved in the editor changes the host's parameter, with a change notification. */
    void checkReachesHost (const juce::String& id)
    {
        SCOPED_TRACE ("reaches the host: " + id);
        const auto control = probe.findControl (id);
        ASSERT_FALSE (control.isVoid());
        ASSERT_TRUE ((bool) control["enabled"]) << id << " is greyed out";
        auto& parameter = hostParameter (control);
        const auto index = parameter.getParameterIndex();
        const auto before = parameter.getValue();
        recorder.clear();

        juce::var moved;
        if (control["kind"] == juce::var ("slider"))
            moved = probe.op ("move", { { "id", id }, { "pixels", before > 0.5f ? -40 : 40 } });
        else if (control["kind"] == juce::var ("menu"))
            moved = probe.op ("move", { { "id", id }, { "index", (int) control["value"] == 0 ? 1 : 0 } });
        else
            moved = probe.op ("move", { { "id", id } });

        EXPECT_TRUE (testsupport::pumpUntil (
            [&] { return parameter.getValue() != before && recorder.sawChange (index); }, hostDeliveryLimitMs))
            << id << " moved in the editor: the host holds " << parameter.getValue() << " (was " << before
            << "); the move: " << juce::JSON::toString (moved, true)
            << "; the control now: " << juce::JSON::toString (probe.findControl (id), true);
        hostededitor::drainMessages();
        EXPECT_TRUE (showsHostValue (id));
    }

    void checkAllThree (const juce::String& id)
    {
        EXPECT_TRUE (showsHostValue (id));
        checkFollowsHost (id);
        checkReachesHost (id);
    }

    ChangeRecorder recorder;
    hostededitor::EditorProbe probe;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<hostededitor::AudioThread> audio;
    std::unique_ptr<hostededitor::OpenEditor> editor;
};

struct CrossfeedControl
{
    const char* id;
    const char* defaultText; // what the page shows with default settings; null for switches
};

const CrossfeedControl crossfeedControls[] = {
    { "cf_feedback_param_db", "6.00" },
    { "cf_cutoff", "700.00" },
    { "cf_boost_db", "2.00" },
    { "cf_highshelf", "950.00" },
    { "cf_wetdry", "60.00" },
    { "cf_focus", "0.00" },
    { "cf_width", "0.00" },
    { "cf_peak_smoother", "0.860" },
    { "cf_rms_smoother", "0.900" },
    { "cf_limiter_release", "0.150" },
    { "cf_targetSampleRate", "OS: 176/192" },
    { "cf_Regulate", nullptr },
    { "cf_enable_fc", nullptr },
    { "cf_approach", nullptr },
    { "cf_legacyWarping", nullptr },
};

/** One control per other kind the editor binds: the binding code is shared within a kind. */
const char* const otherControls[] = {
    "bypass",               // the top bar's bypass button
    "input",                // a meter row's gain slider
    "input_lock",           // a meter row's lock
    "nav7_button",          // a navigation card (HELP)
    "right_column_open",    // SPLIT VIEW
    "leftButton",           // a spectrum channel toggle
    "yAxisRange",           // the spectrum's range menu
    "fft_size",             // an analysis setting menu
    "spectrogram_yaw",      // a spectrogram view row
    "polar_sample_3d",      // the polar view's 3D switch
    "loudnessMeterEnabled", // the loudness switch
};
} // namespace editorbinding

using namespace editorbinding;

TEST_F (HostedEditorBinding, OpeningTheEditorChangesNoParameterButTheRoute)
{
    hostededitor::drainMessages();
    const auto before = hostValues();
    openEditor();
    testsupport::pumpMessages (300);
    const auto after = hostValues();
    ASSERT_EQ (before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i)
    {
        const auto name = instance->getParameters()[(int) i]->getName (100);
        // The navigation rail restores the stored route while it is built, through its two route switches.
        if (name != "Nav 1 Button" && name != "Crossfeed Button")
            EXPECT_EQ (before[i], after[i]) << name << " changed when the editor opened";
    }
}

TEST_F (HostedEditorBinding, PicturesOfTheHostedCrossfeedPage)
{
    openEditor();
    const auto folder = juce::File (testpaths::screenshotDir).getChildFile ("plugin");
    ASSERT_TRUE (folder.createDirectory());
    // Written to a file of this run first and moved into place whole: another run writing the same picture
    // never hands this one half a file to read.
    const auto save = [&] (const juce::String& name)
    {
        const auto written = juce::File::createTempFile (".png");
        probe.op ("snapshot", { { "path", written.getFullPathName() } });
        const auto image = juce::ImageFileFormat::loadFrom (written);
        EXPECT_TRUE (image.isValid()) << name;
        EXPECT_GE (image.getWidth(), 900) << name;
        EXPECT_TRUE (written.moveFileTo (folder.getChildFile (name))) << name;
    };
    save ("hosted-crossfeed-page.png");
    for (const auto& control : crossfeedControls)
        checkFollowsHost (control.id);
    probe.op ("reset");
    hostededitor::drainMessages();
    testsupport::pumpMessages (200);
    save ("hosted-crossfeed-page-after-reset.png");
}

TEST_F (HostedEditorBinding, CrossfeedPageShowsTheDefaults)
{
    openEditor();
    for (const auto& control : crossfeedControls)
    {
        SCOPED_TRACE (control.id);
        const auto shown = probe.findControl (control.id);
        ASSERT_FALSE (shown.isVoid()) << "no bound control for " << control.id;
        EXPECT_TRUE ((bool) shown["showing"]);
        if (control.defaultText != nullptr)
            EXPECT_EQ (shown["text"].toString(), juce::String (control.defaultText));
        EXPECT_TRUE (showsHostValue (control.id));
    }
}

TEST_F (HostedEditorBinding, CrossfeedControlsShowFollowAndReachTheHost)
{
    openEditor();
    for (const auto& control : crossfeedControls)
        checkAllThree (control.id);
}

TEST_F (HostedEditorBinding, CrossfeedControlsAfterTheHostRestoresAState)
{
    openEditor();
    // A state with every crossfeed control away from its default, saved and then restored by the host.
    for (const auto& control : crossfeedControls)
        checkFollowsHost (control.id);
    // The switches that enable other controls stay on, so that those can be moved afterwards.
    for (const auto* id : { "cf_Regulate", "cf_enable_fc" })
        hostParameter (probe.findControl (id)).setValueNotifyingHost (1.0f);
    hostededitor::drainMessages();
    juce::MemoryBlock saved;
    instance->getStateInformation (saved);
    std::map<juce::String, float> savedValues;
    for (const auto& control : crossfeedControls)
        savedValues[control.id] = hostParameter (probe.findControl (control.id)).getValue();
    probe.op ("reset");
    hostededitor::drainMessages();

    instance->setStateInformation (saved.getData(), (int) saved.getSize());
    hostededitor::drainMessages();
    for (const auto& control : crossfeedControls)
    {
        SCOPED_TRACE (control.id);
        EXPECT_NEAR (hostParameter (probe.findControl (control.id)).getValue(), savedValues[control.id],
                     positionTolerance);
        EXPECT_TRUE (testsupport::pumpUntil ([&] { return showsHostValue (control.id); }, hostDeliveryLimitMs));
        EXPECT_TRUE (showsHostValue (control.id));
    }
    for (const auto& control : crossfeedControls)
        checkAllThree (control.id);
}

TEST_F (HostedEditorBinding, CrossfeedControlsAfterAFactoryReset)
{
    openEditor();
    for (const auto& control : crossfeedControls)
        checkFollowsHost (control.id);
    probe.op ("reset");
    hostededitor::drainMessages();
    for (const auto& control : crossfeedControls)
    {
        SCOPED_TRACE (control.id);
        const auto shown = probe.findControl (control.id);
        if (control.defaultText != nullptr)
            EXPECT_EQ (shown["text"].toString(), juce::String (control.defaultText));
        EXPECT_TRUE (showsHostValue (control.id));
    }
    for (const auto& control : crossfeedControls)
        checkAllThree (control.id);
}

TEST_F (HostedEditorBinding, OtherControlKindsShowFollowAndReachTheHost)
{
    openEditor();
    for (const auto* id : otherControls)
    {
        SCOPED_TRACE (id);
        checkAllThree (id);
    }
}

TEST_F (HostedEditorBinding, LowpassCurveFollowsTheHostsCutoff)
{
    openEditor();
    auto& warping = hostParameter (probe.findControl ("cf_legacyWarping"));
    warping.setValueNotifyingHost (0.0f);
    auto& cutoff = hostParameter (probe.findControl ("cf_cutoff"));

    for (const auto cutoffHz : { 300.0f, 700.0f, 2000.0f })
    {
        SCOPED_TRACE ("cutoff " + juce::String (cutoffHz));
        // The cutoff's range: 20 to 8000 Hz with skew 0.5.
        const juce::NormalisableRange<float> range (20.0f, 8000.0f, 1.0f, 0.5f);
        cutoff.setValueNotifyingHost (range.convertTo0to1 (cutoffHz));
        hostededitor::drainMessages();
        testsupport::pumpMessages (200);

        const auto curves = probe.op ("curves")["curves"];
        ASSERT_EQ (curves.size(), 3);
        const auto& lowpass = curves[2];
        const auto* frequencies = lowpass["frequencies"].getArray();
        const auto* levels = lowpass["levels"].getArray();
        ASSERT_TRUE (frequencies != nullptr && levels != nullptr && frequencies->size() == levels->size());
        ASSERT_GT (frequencies->size(), 10);

        // The level at 20 Hz, then the first frequency 3 dB below it.
        float reference = 0.0f;
        for (int i = 0; i < frequencies->size(); ++i)
            if ((float) (double) (*frequencies)[i] <= 20.0f)
                reference = (float) (double) (*levels)[i];
        if ((float) (double) (*frequencies)[0] > 20.0f)
            reference = (float) (double) (*levels)[0];
        float corner = 0.0f;
        for (int i = 1; i < frequencies->size(); ++i)
        {
            const auto level = (float) (double) (*levels)[i];
            if (level <= reference - 3.0f)
            {
                const auto f0 = (float) (double) (*frequencies)[i - 1], f1 = (float) (double) (*frequencies)[i];
                const auto l0 = (float) (double) (*levels)[i - 1];
                const auto t = (reference - 3.0f - l0) / (level - l0);
                corner = f0 * std::pow (f1 / f0, t);
                break;
            }
        }
        EXPECT_NEAR (corner, cutoffHz, cutoffHz * 0.05f);
    }
}
