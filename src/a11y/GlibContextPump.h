#pragma once

#include <juce_events/juce_events.h>

#include <glib.h>

#include <vector>

namespace VELMOR
{

/** Runs a GLib main context inside JUCE's event loop on the message thread,
    without polling: the descriptors the context asks to be watched are
    watched by JUCE's event loop (LinuxEventLoop), and a one-shot timer runs
    only while the context asks for a timeout. Whatever GLib dispatches
    (replies, method calls, signals of a GDBus connection whose thread-default
    context this is) therefore runs on the message thread. At rest, with no
    timeout asked for, it adds no wakeup.
*/
class GlibContextPump final : private juce::Timer
{
public:
    /** Owns a new context of its own. */
    GlibContextPump();
    ~GlibContextPump() override;

    /** The context pumped: make it the thread-default context around calls
        whose callbacks must come here (see Scope).
    */
    GMainContext* context() const noexcept { return mainContext; }

    /** Dispatches everything ready, then watches the context's descriptors
        and arms the timer anew. Called by the watches themselves; call it
        after starting anything that may have made a source ready.
    */
    void pump();

    /** Makes the pump's context the thread-default one while it exists. */
    class Scope final
    {
    public:
        explicit Scope (GlibContextPump& pumpToUse);
        ~Scope();

    private:
        GlibContextPump& owner;
        JUCE_DECLARE_NON_COPYABLE (Scope)
    };

private:
    void timerCallback() override;
    void watch (const std::vector<GPollFD>& wanted);

    GMainContext* mainContext = nullptr;
    std::vector<GPollFD> watched;
    bool pumping = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlibContextPump)
};

} // namespace VELMOR
