#pragma once

#include "base/JuceHeader.h"

// What the sentence player and the data player share: a transport played
// through an AudioSourcePlayer, and listeners told of the start, the stop and
// the end of playback, last added first.
//
// Only the transport reaching the end of its source counts as finished. The
// player stops listening to its transport around its own start, stop and
// load, and on a change message checks that the transport stopped at the end
// of the current source, so a message still queued from before a load or a
// seek is ignored.
template <typename Player>
class TransportPlayer : private ChangeListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // Played to the end (never for the player's own start, stop or load).
        virtual void playbackFinished (Player* player) = 0;
        virtual void playbackStarted (Player* player) = 0;
        virtual void playbackStopped (Player* player) = 0;
    };

    void stop()
    {
        transportSource.removeChangeListener (this);
        transportSource.stop();
        callListeners (&Listener::playbackStopped);
        transportSource.addChangeListener (this);
    }

    bool isPlaying() const { return transportSource.isPlaying(); }

    // For the position, the length and seeking.
    AudioTransportSource& getTransport() noexcept { return transportSource; }

    void addListener (Listener* listener)    { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (Listener* listener) { listeners.removeAllInstancesOf (listener); }

protected:
    TransportPlayer()
    {
        transportSource.addChangeListener (this);
        sourcePlayer.setSource (&transportSource);
    }

    ~TransportPlayer() override
    {
        transportSource.removeChangeListener (this);
        sourcePlayer.setSource (nullptr);
    }

    // Whether the transport has a source of the player's now.
    virtual bool hasSource() const = 0;

    // Starts the transport (after `beforeStart`, while not listening) and
    // tells playbackStarted.
    template <typename BeforeStart>
    void startAndTell (BeforeStart&& beforeStart)
    {
        transportSource.removeChangeListener (this);
        beforeStart();
        transportSource.start();
        callListeners (&Listener::playbackStarted);
        listenAgain();
    }

    void stopListening() { transportSource.removeChangeListener (this); }

    // Listens again; an end that the audio thread reached meanwhile, whose
    // message went unheard, is reported now.
    void listenAgain()
    {
        transportSource.addChangeListener (this);

        if (hasStoppedAtEnd())
            transportSource.sendChangeMessage();
    }

    AudioTransportSource transportSource;
    AudioSourcePlayer sourcePlayer;

private:
    bool hasStoppedAtEnd() const
    {
        return hasSource() && ! transportSource.isPlaying() && transportSource.hasStreamFinished();
    }

    void changeListenerCallback (ChangeBroadcaster* source) override
    {
        if (source == &transportSource && hasStoppedAtEnd())
            callListeners (&Listener::playbackFinished);
    }

    void callListeners (void (Listener::*callback) (Player*))
    {
        auto* player = static_cast<Player*> (this);

        for (int i = listeners.size(); --i >= 0;)
            if (i < listeners.size())
                (listeners.getUnchecked (i)->*callback) (player);
    }

    Array<Listener*> listeners;
};
