/*
 * Drives a private GLib context from JUCE events. pump() runs ready sources in a bounded number of
 * rounds, then sets up watches and the timer, and either one firing leads back to pump(). The
 * object must be made, used and destroyed on one thread, since that thread owns the context.
 */
#include "GlibContextPump.h"

#include <poll.h>

namespace VELMOR
{

GlibContextPump::GlibContextPump()
    : mainContext (g_main_context_new())
{
    g_main_context_acquire (mainContext);
}

GlibContextPump::~GlibContextPump()
{
    // The timer and the watches go first so that neither can call back into pump() while the
    // sources are drained.
    stopTimer();
    watch ({});

    // Sources still attached (a connection's pending replies) are let go here.
    while (g_main_context_iteration (mainContext, FALSE))
    {
    }

    g_main_context_release (mainContext);
    g_main_context_unref (mainContext);
}

void GlibContextPump::pump()
{
    // A dispatched callback may call pump() itself; the outer call is still looping, so the inner
    // one returns at once.
    if (pumping)
        return;

    const juce::ScopedValueSetter<bool> reentry (pumping, true);
    std::vector<GPollFD> fds (8);
    gint timeout = -1;

    // Each round is GLib's own iteration (prepare, query, check, dispatch)
    // with a poll that does not wait: what is ready runs now, and what is
    // not is left to the watches.
    for (int round = 0; round < 64; ++round)
    {
        gint priority = 0;
        g_main_context_prepare (mainContext, &priority);

        gint count = 0;
        while ((count = g_main_context_query (mainContext, priority, &timeout, fds.data(), (gint) fds.size())) >
               (gint) fds.size())
            fds.resize ((size_t) count);

        fds.resize ((size_t) count);

        if (count > 0)
            ::poll (reinterpret_cast<pollfd*> (fds.data()), (nfds_t) count, 0);

        if (! g_main_context_check (mainContext, priority, fds.data(), count))
            break;

        g_main_context_dispatch (mainContext);
        fds.resize (std::max<size_t> (fds.size(), 8));
    }

    watch (fds);

    if (timeout >= 0)
        startTimer (juce::jmax (1, (int) timeout));
    else
        stopTimer();
}

void GlibContextPump::timerCallback()
{
    // JUCE timers repeat, so this one is stopped first and pump() arms it again if needed.
    stopTimer();
    pump();
}

void GlibContextPump::watch (const std::vector<GPollFD>& wanted)
{
    const auto sameWatch = [] (const GPollFD& a, const GPollFD& b) { return a.fd == b.fd && a.events == b.events; };

    // Unregistering goes by descriptor alone, so it must come before registering: when only the
    // events of a descriptor change, the reverse order would drop the new watch.
    for (const auto& old : watched)
        if (std::none_of (wanted.begin(), wanted.end(), [&] (const GPollFD& w) { return sameWatch (w, old); }))
            juce::LinuxEventLoop::unregisterFdCallback (old.fd);

    for (const auto& fd : wanted)
        if (std::none_of (watched.begin(), watched.end(), [&] (const GPollFD& w) { return sameWatch (w, fd); }))
            juce::LinuxEventLoop::registerFdCallback (
                fd.fd, [this] (int) { pump(); }, (short) fd.events);

    watched = wanted;
}

GlibContextPump::Scope::Scope (GlibContextPump& pumpToUse)
    : owner (pumpToUse)
{
    // GLib keeps a stack of default contexts for each thread, so scopes must end in reverse order
    // on the thread that opened them.
    g_main_context_push_thread_default (owner.mainContext);
}

GlibContextPump::Scope::~Scope()
{
    g_main_context_pop_thread_default (owner.mainContext);
}

} // namespace VELMOR
