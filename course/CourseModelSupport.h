#pragma once

#include "base/JuceHeader.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "course/ReviewSchedule.h"

#include <cmath>
#include <limits>

// Small helpers shared by the parts of the course document.
namespace CourseModelSupport
{
    // One named undo step: everything done through the undo manager while
    // it lives.
    struct ScopedTransaction
    {
        explicit ScopedTransaction (const String& name)
        {
            if (undoManager != nullptr)
                undoManager->beginNewTransaction (name);
        }

        ~ScopedTransaction()
        {
            if (undoManager != nullptr)
                undoManager->beginNewTransaction();
        }
    };

    // Changes made while it lives are not followed by the views and the
    // player (review bookkeeping).
    struct ScopedTreeListenerDetach
    {
        ScopedTreeListenerDetach (ValueTree& t, ValueTree::Listener* l) : tree (t), listener (l)
        {
            tree.removeListener (listener);
        }

        ~ScopedTreeListenerDetach() { tree.addListener (listener); }

        ValueTree& tree;
        ValueTree::Listener* listener;
    };

    // A sample position or count as an int: truncated toward zero and kept
    // inside the int range.
    inline int toPosition (double value)
    {
        if (std::isnan (value))
            return 0;

        return (int) jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(),
                             value);
    }

    inline ReviewSchedule::Settings reviewSettings()
    {
        return ReviewSchedule::Settings::fromSystemData (systemData);
    }

    // Makes target's properties exactly those of source, without undo.
    inline void restoreProperties (ValueTree target, const ValueTree& source)
    {
        for (int i = target.getNumProperties(); --i >= 0;)
            if (! source.hasProperty (target.getPropertyName (i)))
                target.removeProperty (target.getPropertyName (i), nullptr);

        for (int i = 0; i < source.getNumProperties(); ++i)
            target.setProperty (source.getPropertyName (i), source[source.getPropertyName (i)], nullptr);
    }
}
