#pragma once

#include "TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <dlfcn.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

// A VST3 host that embeds each editor as Ardour does: the plug-in's view attached straight to a host window of its
// own (its X window a child of the host's, with no XEmbed focus hand-over between them), the plug-in's descriptors
// and timers run by the host's loop through the frame's run loop. Enough of a host for the editors: the component
// and its controller connected directly, edits recorded, no audio. Message thread only.

namespace embeddinghost
{
using namespace Steinberg;

/** Answers a query for the interface (or the base one) with the object itself. */
template <typename Interface>
tresult answerQuery (Interface* object, const TUID iid, void** result)
{
    if (FUnknownPrivate::iidEqual (iid, Interface::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
    {
        *result = object;
        return kResultOk;
    }
    *result = nullptr;
    return kNoInterface;
}

/** Every interface here lives as long as its owner: reference counts are not kept. */
#define EMBEDDINGHOST_NO_REFCOUNT                                                                                      \
    uint32 PLUGIN_API addRef() override { return 1000; }                                                               \
    uint32 PLUGIN_API release() override { return 1000; }

/** The host's run loop handed to the plug-in: its descriptors and timers run on this program's message loop. */
class RunLoop final : public Linux::IRunLoop
{
public:
    ~RunLoop()
    {
        for (const auto& entry : handlers)
            juce::LinuxEventLoop::unregisterFdCallback (entry.first);
    }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        auto& list = handlers[fd];
        if (list.empty())
            juce::LinuxEventLoop::registerFdCallback (fd,
                                                      [this] (int descriptor)
                                                      {
                                                          const auto copy = handlers[descriptor];
                                                          for (auto* h : copy)
                                                              h->onFDIsSet (descriptor);
                                                      });
        list.push_back (handler);
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        for (auto entry = handlers.begin(); entry != handlers.end();)
        {
            auto& list = entry->second;
            list.erase (std::remove (list.begin(), list.end(), handler), list.end());
            if (list.empty())
            {
                juce::LinuxEventLoop::unregisterFdCallback (entry->first);
                entry = handlers.erase (entry);
                continue;
            }
            ++entry;
        }
        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        if (handler == nullptr || milliseconds == 0)
            return kInvalidArgument;
        timers.push_back (std::make_unique<Caller> (*handler, (int) milliseconds));
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        timers.erase (
            std::remove_if (timers.begin(), timers.end(), [handler] (const auto& t) { return &t->handler == handler; }),
            timers.end());
        return kResultTrue;
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        return answerQuery<Linux::IRunLoop> (this, iid, object);
    }
    EMBEDDINGHOST_NO_REFCOUNT

private:
    struct Caller final : juce::Timer
    {
        Caller (Linux::ITimerHandler& h, int milliseconds) : handler (h) { startTimer (milliseconds); }
        ~Caller() override { stopTimer(); }
        void timerCallback() override { handler.onTimer(); }
        Linux::ITimerHandler& handler;
    };

    std::map<int, std::vector<Linux::IEventHandler*>> handlers;
    std::vector<std::unique_ptr<Caller>> timers;
};

/** The host application the component and the controller are given: it makes nothing. */
class HostApplication final : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const juce::String text ("Embedding host");
        std::fill (name, name + 128, 0);
        std::copy_n (text.toUTF16().getAddress(), text.length(), name);
        return kResultOk;
    }
    tresult PLUGIN_API createInstance (TUID, TUID, void** object) override
    {
        *object = nullptr;
        return kNotImplemented;
    }
    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        return answerQuery<Vst::IHostApplication> (this, iid, object);
    }
    EMBEDDINGHOST_NO_REFCOUNT
};

/** Takes the controller's edits as a host does (they reach the controller's own values too). */
class ComponentHandler final : public Vst::IComponentHandler
{
public:
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override
    {
        ++edits;
        return kResultOk;
    }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent (int32) override { return kResultOk; }
    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        return answerQuery<Vst::IComponentHandler> (this, iid, object);
    }
    EMBEDDINGHOST_NO_REFCOUNT

    int edits = 0;
};

/** The host window an editor is attached to: a plain top-level window the size of the view. */
class HostWindow final : public juce::Component
{
public:
    HostWindow (juce::Rectangle<int> area)
    {
        setOpaque (true);
        setBounds (area);
        addToDesktop (0);
        setVisible (true);
    }
    ~HostWindow() override { removeFromDesktop(); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
};

/** The frame around one view: resizes the host window, hands out the run loop. */
class Frame final : public IPlugFrame
{
public:
    explicit Frame (RunLoop& loop) : runLoop (loop) {}

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* size) override
    {
        if (window == nullptr || size == nullptr)
            return kInvalidArgument;
        window->setSize (size->getWidth(), size->getHeight());
        return view != nullptr ? view->onSize (size) : kResultOk;
    }
    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
        {
            *object = &runLoop;
            return kResultOk;
        }
        return answerQuery<IPlugFrame> (this, iid, object);
    }
    EMBEDDINGHOST_NO_REFCOUNT

    HostWindow* window = nullptr;

private:
    RunLoop& runLoop;
};

/** The bundle's module, loaded and entered once, with its factory. */
class Module
{
public:
    explicit Module (const juce::File& bundle)
    {
        const auto folder = bundle.getChildFile ("Contents").getChildFile ("x86_64-linux");
        for (const auto& library : folder.findChildFiles (juce::File::findFiles, false, "*.so"))
            if ((handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL)) != nullptr)
                break;
        if (handle == nullptr)
            return;
        using Entry = bool (*) (void*);
        using GetFactory = IPluginFactory* (*) ();
        auto entry = (Entry) dlsym (handle, "ModuleEntry");
        auto getFactory = (GetFactory) dlsym (handle, "GetPluginFactory");
        if (entry != nullptr && getFactory != nullptr && entry (handle))
        {
            entered = true;
            factory = getFactory();
        }
    }

    ~Module()
    {
        if (factory != nullptr)
            factory->release();
        if (entered)
            if (auto exit = (bool (*)()) dlsym (handle, "ModuleExit"))
                exit();
        if (handle != nullptr)
            dlclose (handle);
    }

    IPluginFactory* getFactory() const noexcept { return factory; }

private:
    void* handle = nullptr;
    bool entered = false;
    IPluginFactory* factory = nullptr;
};

/** One instance of the plug-in with its editor attached to a host window at a place on the screen. */
class Instance
{
public:
    Instance (Module& module, RunLoop& loop, juce::Point<int> topLeft) : frame (loop)
    {
        auto* factory = module.getFactory();
        if (factory == nullptr)
            return;
        for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
        {
            PClassInfo info;
            if (factory->getClassInfo (i, &info) == kResultOk && juce::String (info.category) == kVstAudioEffectClass)
                factory->createInstance (info.cid, Vst::IComponent::iid, (void**) &component);
        }
        if (component == nullptr || component->initialize (&host) != kResultOk)
            return;
        TUID controllerId;
        if (component->getControllerClassId (controllerId) != kResultOk ||
            factory->createInstance (controllerId, Vst::IEditController::iid, (void**) &controller) != kResultOk ||
            controller == nullptr || controller->initialize (&host) != kResultOk)
            return;

        // Connected directly, as the plug-in's parts find each other without the host's messages.
        if (component->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentPoint) == kResultOk &&
            controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerPoint) == kResultOk)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
        controller->setComponentHandler (&handler);

        view = controller->createView (Vst::ViewType::kEditor);
        if (view == nullptr)
            return;
        view->setFrame (&frame);
        ViewRect size;
        view->getSize (&size);
        window = std::make_unique<HostWindow> (
            juce::Rectangle<int> (topLeft.x, topLeft.y, size.getWidth(), size.getHeight()));
        frame.window = window.get();
        testsupport::pumpMessages (50);
        attached = view->attached (window->getPeer()->getNativeHandle(), kPlatformTypeX11EmbedWindowID) == kResultOk;
    }

    ~Instance()
    {
        if (view != nullptr)
        {
            if (attached)
                view->removed();
            view->setFrame (nullptr);
            view->release();
        }
        testsupport::pumpMessages (50);
        window.reset();
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        for (auto* point : { componentPoint, controllerPoint })
            if (point != nullptr)
                point->release();
        if (controller != nullptr)
        {
            controller->setComponentHandler (nullptr);
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    bool isOpen() const noexcept { return attached; }

    /** Hides or shows the host window, as a host does when its plug-in window is closed and opened again: the
        plug-in's own window stays mapped inside it. */
    void setHostWindowVisible (bool visible) { window->setVisible (visible); }

    /** Where the editor's top left corner is on the screen. */
    juce::Point<int> getScreenPosition() const { return window->getScreenPosition(); }

    /** The controller's id of the parameter with this title, or -1. */
    Vst::ParamID findParameter (const juce::String& title) const
    {
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info;
            if (controller->getParameterInfo (i, info) == kResultOk &&
                juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) info.title)) == title)
                return info.id;
        }
        return (Vst::ParamID) -1;
    }

    double getValue (Vst::ParamID id) const { return controller->getParamNormalized (id); }

    /** The position the controller gives a value typed as text. */
    double getValueForText (Vst::ParamID id, const juce::String& text) const
    {
        Vst::ParamValue value = -1.0;
        controller->getParamValueByString (id, (Vst::TChar*) text.toUTF16().getAddress(), value);
        return value;
    }

    int getEditCount() const noexcept { return handler.edits; }

private:
    HostApplication host;
    ComponentHandler handler;
    Frame frame;
    std::unique_ptr<HostWindow> window;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    IPlugView* view = nullptr;
    bool attached = false;
};

#undef EMBEDDINGHOST_NO_REFCOUNT
} // namespace embeddinghost
