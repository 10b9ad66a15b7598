#pragma once

#include "base/JuceHeader.h"
#include "support/TestSupport.h"

// Answers the boxes and questions the code asks like ScriptedResponder, and
// photographs each one first as the program shows it: an AlertWindow with
// the request's icon, title, text and buttons (or the modal window itself
// when the request carries one), saved as a PNG into the test artefacts
// named `prefix` + "-" + a running number.
class BoxPhotographer : public ScriptedResponder
{
public:
    explicit BoxPhotographer (const String& prefix);

    int answer (const Dialogs::Request& r) override;

    // Called before a box is photographed (to press a key in it, say).
    std::function<void (const Dialogs::Request&)> beforePhotograph;

    // The pictures in the order they were taken.
    Array<File> pictures;
    // The windows as they were drawn, in the same order.
    Array<Image> images;

    static Image photograph (Component& c, const File& file);

private:
    String prefix;
};

// "en", "zh-hans" or "zh-hant" for the "Language" setting 1, 2 or 3.
String languageSuffix (int language);
