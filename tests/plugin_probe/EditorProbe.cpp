// A probe exported by the host tests' variant of the VST3 module (never by the shipped one): it reads and drives only
// this module's own open editors, on the plug-in's message thread, so a host can see what the editor shows.
//
//   int orvalentEditorProbe (const char* request, char* reply, int replyCapacity)
//
// request is a JSON object with "op":
//   "controls"  every bound control of the open editors: id, name and index (as the host lists it), kind, value,
//               normalised (and a slider's halfStep), parameter (its position as the plug-in holds it), text (what the
//               control shows), showing, enabled, area (its bounds in its editor, "x y width height")
//   "curves"    the crossfeed page's three response curves: frequencies and levels in dB
//   "move"      moves the control bound to "id" as the mouse does: a slider is dragged by "pixels"
//               (upwards), a button clicked, a menu set to item "index"
//   "reset"     the factory reset
//   "snapshot"  saves a picture of the first editor as the PNG file "path"
//   "windows"   what the module has on the desktop: "desktop", its windows (editors, tooltips, popups), "editors",
//               "tooltips" (tooltips shown), "modal" (modal components: an open menu)
// The reply is JSON, with "error" set when the request could not be carried out. The return value is the
// reply's length in bytes; a reply that does not fit is cut (only "controls" and "curves" are long).

#include "core/NEVOLimiterAudioProcessor.h"
#include "ui/editor/MasterEditor.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"
#include "ui/foundation/ParameterBinding.h"
#include "ui/graphs/FilterGraphPanel.h"
#include "ui/panels/CrossfeedPanel.h"
#include "ui/widgets/EventDrivenTooltip.h"
#include "ui/widgets/RotaryKnobContainer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <vector>

namespace
{
std::vector<juce::AudioProcessorEditor*> findOpenEditors()
{
    std::vector<juce::AudioProcessorEditor*> editors;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& component)
    {
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (&component))
        {
            editors.push_back (editor);
            return;
        }
        for (auto* child : component.getChildren())
            visit (*child);
    };
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* top = desktop.getComponent (i))
            visit (*top);
    return editors;
}

template <typename Type>
void collect (juce::Component& root, std::vector<Type*>& found)
{
    if (auto* match = dynamic_cast<Type*> (&root))
        found.push_back (match);
    for (auto* child : root.getChildren())
        collect (*child, found);
}

NEVOLimiterAudioProcessor* processorOf (juce::AudioProcessorEditor& editor)
{
    return dynamic_cast<NEVOLimiterAudioProcessor*> (editor.getAudioProcessor());
}

juce::RangedAudioParameter* findParameter (NEVOLimiterAudioProcessor& processor, const juce::String& id)
{
    if (auto* parameter = processor.getMainParameters().getParameter (id))
        return parameter;
    return processor.getCrossfeedParameters().getParameter (id);
}

struct BoundControl
{
    juce::Component* component = nullptr;
    juce::RangedAudioParameter* parameter = nullptr;
};

std::vector<BoundControl> findBoundControls()
{
    std::vector<BoundControl> controls;
    for (auto* editor : findOpenEditors())
    {
        auto* processor = processorOf (*editor);
        if (processor == nullptr)
            continue;
        std::vector<juce::Component*> components;
        collect (*editor, components);
        for (auto* component : components)
        {
            const auto id = component->getProperties()[ParameterBinding::boundParameterId].toString();
            if (id.isNotEmpty())
                controls.push_back ({ component, findParameter (*processor, id) });
        }
    }
    return controls;
}

juce::String shownText (juce::Component& component)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&component))
    {
        if (auto* knob = component.findParentComponentOfClass<RotaryKnobContainer>())
            if (&knob->slider == slider)
                return knob->getValueLabel().getText();
        return slider->getTextFromValue (slider->getValue());
    }
    if (auto* button = dynamic_cast<juce::Button*> (&component))
        return button->getButtonText();
    if (auto* comboBox = dynamic_cast<juce::ComboBox*> (&component))
        return comboBox->getText();
    return {};
}

void describeValue (const BoundControl& control, juce::DynamicObject& out)
{
    auto& component = *control.component;
    double value = 0.0, normalised = 0.0;
    if (auto* slider = dynamic_cast<juce::Slider*> (&component))
    {
        value = slider->getValue();
        normalised = control.parameter != nullptr ? control.parameter->convertTo0to1 ((float) value) : 0.0;
        out.setProperty ("kind", "slider");
        // Half a snapping step around the value, as a position: how far a host's raw value may lie from it.
        if (control.parameter != nullptr)
        {
            const auto& range = control.parameter->getNormalisableRange();
            const auto up = control.parameter->convertTo0to1 (juce::jmin (range.end, (float) value + range.interval));
            const auto down =
                control.parameter->convertTo0to1 (juce::jmax (range.start, (float) value - range.interval));
            out.setProperty ("halfStep", juce::jmax (up - normalised, normalised - down) / 2.0);
        }
    }
    else if (auto* button = dynamic_cast<juce::Button*> (&component))
    {
        value = normalised = button->getToggleState() ? 1.0 : 0.0;
        out.setProperty ("kind", "button");
    }
    else if (auto* comboBox = dynamic_cast<juce::ComboBox*> (&component))
    {
        const auto items = comboBox->getNumItems();
        value = comboBox->getSelectedItemIndex();
        normalised = items > 1 ? value / (double) (items - 1) : 0.0;
        out.setProperty ("kind", "menu");
    }
    out.setProperty ("value", value);
    out.setProperty ("normalised", normalised);
    if (control.parameter != nullptr)
    {
        out.setProperty ("parameter", control.parameter->getValue());
        out.setProperty ("index", control.parameter->getParameterIndex());
    }
}

juce::var describeControls()
{
    juce::Array<juce::var> list;
    for (const auto& control : findBoundControls())
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("id", control.component->getProperties()[ParameterBinding::boundParameterId]);
        entry->setProperty ("name", control.parameter != nullptr ? control.parameter->getName (100) : juce::String());
        describeValue (control, *entry);
        entry->setProperty ("text", shownText (*control.component));
        entry->setProperty ("showing", control.component->isShowing());
        entry->setProperty ("enabled", control.component->isEnabled());
        if (auto* editor = control.component->findParentComponentOfClass<juce::AudioProcessorEditor>())
            entry->setProperty (
                "area", editor->getLocalArea (control.component, control.component->getLocalBounds()).toString());
        list.add (juce::var (entry));
    }
    return list;
}

juce::var describeCurves()
{
    juce::Array<juce::var> list;
    for (auto* editor : findOpenEditors())
    {
        std::vector<CrossfeedPanel*> panels;
        collect (*editor, panels);
        for (auto* panel : panels)
            for (int i = 0; i < CrossfeedPanel::numGraphs; ++i)
            {
                auto& graph = panel->getGraph (i);
                juce::Array<juce::var> frequencies, levels;
                for (auto frequency : graph.getDisplayFrequencies())
                    frequencies.add (frequency);
                for (auto level : graph.getDisplayLeft())
                    levels.add (level);
                auto* entry = new juce::DynamicObject();
                entry->setProperty ("frequencies", frequencies);
                entry->setProperty ("levels", levels);
                list.add (juce::var (entry));
            }
    }
    return list;
}

juce::MouseEvent mouseEventFor (juce::Component& component, juce::Point<float> down, juce::Point<float> position,
                                bool buttonDown)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (
        juce::Desktop::getInstance().getMainMouseSource(), position,
        buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &component, &component, now, down, now, 1, position != down);
}

juce::String moveControl (const juce::var& request, juce::DynamicObject& reply)
{
    const auto id = request["id"].toString();
    BoundControl chosen;
    for (const auto& control : findBoundControls())
        if (control.component->getProperties()[ParameterBinding::boundParameterId].toString() == id &&
            (chosen.component == nullptr || (control.component->isShowing() && ! chosen.component->isShowing())))
            chosen = control;
    if (chosen.component == nullptr)
        return "no bound control for " + id;

    if (auto* slider = dynamic_cast<juce::Slider*> (chosen.component))
    {
        // Pressed at the centre and dragged up (or right), the way a user turns a knob or moves a fader.
        const auto pixels = (float) (double) request.getProperty ("pixels", 20);
        const auto centre = slider->getLocalBounds().getCentre().toFloat();
        const auto steps = 4;
        reply.setProperty ("valueBefore", slider->getValue());
        reply.setProperty ("bounds", slider->getBounds().toString());
        slider->mouseDown (mouseEventFor (*slider, centre, centre, true));
        juce::Point<float> position = centre;
        for (int step = 1; step <= steps; ++step)
        {
            const auto travelled = pixels * (float) step / (float) steps;
            position =
                slider->isHorizontal() ? centre.translated (travelled, 0.0f) : centre.translated (0.0f, -travelled);
            slider->mouseDrag (mouseEventFor (*slider, centre, position, true));
        }
        slider->mouseUp (mouseEventFor (*slider, centre, position, false));
        reply.setProperty ("valueAfter", slider->getValue());
        if (chosen.parameter != nullptr)
            reply.setProperty ("parameterAfter", chosen.parameter->getValue());
        return {};
    }
    if (auto* button = dynamic_cast<juce::Button*> (chosen.component))
    {
        button->triggerClick();
        return {};
    }
    if (auto* comboBox = dynamic_cast<juce::ComboBox*> (chosen.component))
    {
        // A choice from the menu arrives as an asynchronous change, as JUCE's popup sends it.
        comboBox->setSelectedItemIndex ((int) request.getProperty ("index", 0), juce::sendNotificationAsync);
        return {};
    }
    return "the control bound to " + id + " is of no known kind";
}

juce::String resetToFactoryDefaults()
{
    for (auto* editor : findOpenEditors())
        if (auto* processor = processorOf (*editor))
        {
            processor->resetToFactoryDefaults();
            return {};
        }
    return "no open editor";
}

juce::String saveSnapshot (const juce::var& request)
{
    const auto editors = findOpenEditors();
    if (editors.empty())
        return "no open editor";
    const juce::File file (request["path"].toString());
    if (! juce::File::isAbsolutePath (request["path"].toString()) || file.getFileExtension() != ".png")
        return "the path must be an absolute .png path";
    auto image = editors.front()->createComponentSnapshot (editors.front()->getLocalBounds(), true, 1.0f);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        return "could not write " + file.getFullPathName();
    return {};
}

void describeWindows (juce::DynamicObject& reply)
{
    int tooltips = 0;
    const auto editors = findOpenEditors();
    for (auto* editor : editors)
        if (auto* master = dynamic_cast<MasterEditor*> (editor))
            if (auto* main = master->getMainView(); main != nullptr && main->getTooltip() != nullptr)
                tooltips += main->getTooltip()->isTooltipShown() ? 1 : 0;
    reply.setProperty ("desktop", juce::Desktop::getInstance().getNumComponents());
    reply.setProperty ("editors", (int) editors.size());
    reply.setProperty ("tooltips", tooltips);
    reply.setProperty ("modal", juce::ModalComponentManager::getInstance()->getNumModalComponents());
}

juce::var handle (const juce::var& request)
{
    auto* reply = new juce::DynamicObject();
    juce::var result (reply);
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        reply->setProperty ("error", "not called on the plug-in's message thread");
        return result;
    }

    const auto op = request["op"].toString();
    juce::String error;
    if (op == "controls")
        reply->setProperty ("controls", describeControls());
    else if (op == "curves")
        reply->setProperty ("curves", describeCurves());
    else if (op == "move")
        error = moveControl (request, *reply);
    else if (op == "reset")
        error = resetToFactoryDefaults();
    else if (op == "snapshot")
        error = saveSnapshot (request);
    else if (op == "windows")
        describeWindows (*reply);
    else
        error = "unknown op '" + op + "'";
    if (error.isNotEmpty())
        reply->setProperty ("error", error);
    return result;
}
} // namespace

extern "C" __attribute__ ((visibility ("default"))) int orvalentEditorProbe (const char* request, char* reply,
                                                                             int replyCapacity)
{
    if (request == nullptr)
        return -1;
    const auto parsed = juce::JSON::parse (juce::String::fromUTF8 (request));
    const auto answer = juce::JSON::toString (handle (parsed), true).toStdString();
    if (reply != nullptr && replyCapacity > 0)
    {
        const auto copied = std::min ((size_t) replyCapacity - 1, answer.size());
        std::memcpy (reply, answer.data(), copied);
        reply[copied] = '\0';
    }
    return (int) answer.size();
}
