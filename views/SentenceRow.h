#pragma once

#include "views/SentenceComponent.h"

#include <functional>
#include <memory>
#include <vector>

// One row of sentence components (the strip's blocks or the page cards), a
// place per sentence in sentence order. A component is made only when it is
// first asked for (a view shows it, a gesture or a test needs it), so that
// a long course costs what is on screen; what a view needs of the others
// (their sample bounds and flags) comes from the describer, not from
// components. The row owns the components it holds.
class SentenceRow
{
public:
    SentenceRow();
    ~SentenceRow();

    // What a view needs to know of a sentence without its component.
    struct Sentence
    {
        int startSample = 0;
        int endSample = 0;
        bool needReview = false;
        bool selected = false;
    };

    // Makes the component of sentence index (the row takes it).
    std::function<SentenceComponent* (int index)> maker;
    // Describes sentence index from the document.
    std::function<Sentence (int index)> describer;
    // Told when a component was made (a view places it), and when a sentence
    // changed its look without a component to show it (a view repaints).
    std::function<void (int index, SentenceComponent*)> onMade;
    std::function<void (int index)> onChanged;

    int size() const noexcept { return (int) places.size(); }
    bool isEmpty() const noexcept { return places.empty(); }

    // The component of sentence index, made now if need be; nullptr outside
    // the row (or without a maker).
    SentenceComponent* operator[] (int index);
    SentenceComponent* getUnchecked (int index) { return (*this)[index]; }
    SentenceComponent* getLast() { return (*this)[size() - 1]; }
    // The component if it has been made, else nullptr.
    SentenceComponent* getIfMade (int index) const noexcept;
    bool isMade (int index) const noexcept { return getIfMade (index) != nullptr; }

    // The made component's bounds and flags, or the describer's.
    Sentence describe (int index) const;
    // The waveform the components draw (not owned).
    void setThumbnail (AudioThumbnail* t) noexcept { thumbnail = t; }
    AudioThumbnail* getThumbnail() const noexcept { return thumbnail; }

    // Inserts a place at index, with a made component (taken) or empty.
    SentenceComponent* insert (int index, SentenceComponent* component = nullptr);
    void remove (int index);
    void clear();
    // Empty places for a whole course (what was there goes).
    void reset (int numSentences);

    // Index of a made component, -1 if it isn't in the row.
    int indexOf (const SentenceComponent*) const noexcept;
    bool contains (const SentenceComponent* c) const noexcept { return indexOf (c) >= 0; }

    // Calls f (index, component) for every component made so far.
    template <typename F>
    void forEachMade (F&& f) const
    {
        for (size_t i = 0; i < places.size(); ++i)
            if (auto* c = places[i].get())
                f ((int) i, c);
    }

    void sentenceChanged (int index)
    {
        if (onChanged != nullptr)
            onChanged (index);
    }

    // Walks every component, making each (tests and whole-course checks).
    struct Iterator
    {
        SentenceRow* row;
        int index;
        SentenceComponent* operator*() const { return (*row)[index]; }
        Iterator& operator++() { ++index; return *this; }
        bool operator!= (const Iterator& other) const { return index != other.index; }
    };

    Iterator begin() { return { this, 0 }; }
    Iterator end() { return { this, size() }; }

private:
    std::vector<std::unique_ptr<SentenceComponent>> places;
    AudioThumbnail* thumbnail = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SentenceRow)
};
