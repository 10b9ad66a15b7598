/*
 * Asks the PulseAudio server for the channel counts of its default sink and source, running a
 * private main loop on the calling thread. The query takes two rounds: the server info names the
 * defaults, and its callback starts a lookup for each one named. The callbacks run inside the
 * loop's dispatch and share one Query on the caller's stack, so it needs no lock.
 */
#include "audio/SoundServerChannels.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

namespace
{
    struct Query
    {
        pa_context* context = nullptr;
        SoundServerChannels channels;
        String sinkName, sourceName;
        int pending = 0;
        bool failed = false;
        bool serverInfoAsked = false;
    };

    void onSink (pa_context*, const pa_sink_info* info, int eol, void* data)
    {
        auto& q = *static_cast<Query*> (data);
        // The server sends the sink with eol 0, then a closing call with eol non-zero, negative on
        // error. Counting down only here settles each lookup once; a failed one leaves its channel
        // count at 0.
        if (eol != 0) { --q.pending; return; }
        if (info != nullptr)
            q.channels.output = info->sample_spec.channels;
    }

    void onSource (pa_context*, const pa_source_info* info, int eol, void* data)
    {
        auto& q = *static_cast<Query*> (data);
        if (eol != 0) { --q.pending; return; }
        if (info != nullptr)
            q.channels.input = info->sample_spec.channels;
    }

    void onServerInfo (pa_context* context, const pa_server_info* info, void* data)
    {
        auto& q = *static_cast<Query*> (data);
        // With both defaults named, the count goes 1, 0, 2 within this callback. The loop tests it
        // only between dispatches, so it never takes that 0 for the end.
        --q.pending;

        if (info == nullptr)
        {
            q.failed = true;
            return;
        }

        if (info->default_sink_name != nullptr)
            if (auto* op = pa_context_get_sink_info_by_name (context, info->default_sink_name, onSink, data))
            {
                ++q.pending;
                pa_operation_unref (op);
            }

        if (info->default_source_name != nullptr)
            if (auto* op = pa_context_get_source_info_by_name (context, info->default_source_name, onSource, data))
            {
                ++q.pending;
                pa_operation_unref (op);
            }
    }
}

SoundServerChannels SoundServerChannels::query (int timeoutMs)
{
    Query q;
    auto* loop = pa_mainloop_new();
    if (loop == nullptr)
        return {};

    q.context = pa_context_new (pa_mainloop_get_api (loop), "vX");

    // No server is started for the question: one that does not run has no channels.
    if (q.context != nullptr && pa_context_connect (q.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0)
    {
        const auto deadline = Time::getMillisecondCounter() + (uint32) jmax (0, timeoutMs);

        while (! q.failed && Time::getMillisecondCounter() < deadline)
        {
            const auto state = pa_context_get_state (q.context);

            if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
                break;

            if (state == PA_CONTEXT_READY && ! q.serverInfoAsked)
            {
                q.serverInfoAsked = true;

                if (auto* op = pa_context_get_server_info (q.context, onServerInfo, &q))
                {
                    ++q.pending;
                    pa_operation_unref (op);
                }
                else
                {
                    break;
                }
            }

            // The count is also 0 before the question is sent, hence the flag.
            if (q.serverInfoAsked && q.pending == 0)
                break;

            // Waits at most 10 ms for the server, so the deadline holds.
            if (pa_mainloop_prepare (loop, 10000) < 0 || pa_mainloop_poll (loop) < 0 || pa_mainloop_dispatch (loop) < 0)
                break;
        }

        pa_context_disconnect (q.context);
    }

    // A timeout with one lookup still open discards a count that has already arrived.
    const auto answered = q.serverInfoAsked && q.pending == 0 && ! q.failed;

    // The context holds events of the loop, so it is released before the loop is freed.
    if (q.context != nullptr)
        pa_context_unref (q.context);

    pa_mainloop_free (loop);
    return answered ? q.channels : SoundServerChannels {};
}

// The three short names must match whole and in lower case; the phrases match anywhere, in either
// case.
bool SoundServerChannels::isServerDevice (const String& name)
{
    // ALSA lists these by their descriptions ("Playback/recording through
    // the PulseAudio sound server", "Default ALSA Output (currently
    // PulseAudio Sound Server)", "PipeWire Sound Server") or their names.
    return name == "default" || name == "pulse" || name == "pipewire"
        || name.containsIgnoreCase ("PulseAudio") || name.containsIgnoreCase ("PipeWire")
        || name.containsIgnoreCase ("sound server");
}
