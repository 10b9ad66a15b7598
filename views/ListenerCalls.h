#pragma once

#include "base/JuceHeader.h"

// Calls every listener of a list, from the last added to the first; safe when
// a listener removes itself or others during the call (the index is kept
// inside the shrinking list).
template <typename ListenerType, typename Callback>
void callListenersBackwards (Array<ListenerType*>& listeners, Callback&& callback)
{
    for (int i = listeners.size(); --i >= 0;)
    {
        i = jmin (i, listeners.size() - 1);

        if (i < 0)
            break;

        callback (*listeners.getUnchecked (i));
    }
}
