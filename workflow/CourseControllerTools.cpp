// The controller's tool windows: the preferences, whose changes every view
// follows at once, and the course's note book.
#include "workflow/CourseController.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "prefs/SystemSetupModule.h"
#include "prefs/VxLookAndFeel.h"
#include "tools/FilesBrowsePanel.h"
#include "tools/NoteEditor.h"
#include "views/PagesContainer.h"
#include "views/ThumbsContainer.h"

namespace
{
    // The file browser takes its colours from the settings again.
    void applyBrowserColours (Component& root)
    {
        if (auto* browser = dynamic_cast<FilesBrowsePanel*> (&root))
        {
            browser->applyColours();
            return;
        }

        for (auto* child : root.getChildren())
            applyBrowserColours (*child);
    }
}

void CourseController::togglePreferences()
{
    stopSequencing();

    if (preferences == nullptr)
    {
        preferences = std::make_unique<SystemSetupModule>();
        preferences->addToDesktopAsToolWindow();
        preferences->addChangeListener (this);
    }

    if (preferences->isVisible())
        preferences->requestClose();
    else
        preferences->showWithCurrentSettings();
}

void CourseController::changeListenerCallback (ChangeBroadcaster* source)
{
    if (source == preferences.get())
        applyChangedPreferences();
}

void CourseController::applyChangedPreferences()
{
    if (strip != nullptr)
    {
        strip->updateCursorColour();
        strip->repaint();
    }

    if (pages != nullptr)
    {
        pages->resetLayout();

        // (Cards made later take the style when they are made.)
        model->getPageSentences().forEachMade ([] (int, SentenceComponent* card) { card->applyTextStyle(); });

        pages->resized();
        pages->repaint();
    }

    if (systemData != nullptr)
        systemData->installTranslation();

    // The typeface that can show the language.
    if (auto* look = dynamic_cast<VxLookAndFeel*> (&LookAndFeel::getDefaultLookAndFeel()))
        look->applyDefaultTypeface();

    const int language = systemData != nullptr ? systemData->language : 0;
    const bool newLanguage = language != appliedLanguage;
    appliedLanguage = language;

    if (window != nullptr)
        window->preferencesApplied (newLanguage);

    // The file browser, and the labels of every window in the interface
    // typeface of the language.
    for (int i = Desktop::getInstance().getNumComponents(); --i >= 0;)
    {
        if (auto* window = Desktop::getInstance().getComponent (i))
        {
            if (newLanguage)
            {
                // (Choice boxes and the like take their fonts when the look changes.)
                window->sendLookAndFeelChange();
                VxLookAndFeel::refreshDefaultTypefaceFonts (*window);
            }

            applyBrowserColours (*window);
        }
    }

    if (preferences != nullptr)
        preferences->refreshTexts();

    updateWindowTitle (model->isCourseOpen());
}

void CourseController::toggleNoteBook()
{
    if (! model->isCourseOpen())
        return;

    if (noteEditor != nullptr && noteEditor->isVisible())
    {
        noteEditor->requestClose();
        return;
    }

    if (noteEditor == nullptr)
    {
        noteEditor = std::make_unique<NoteEditor> (*this);
        noteEditor->addToDesktopAsToolWindow();
    }

    noteEditor->showForCourse();
}

void CourseController::closeNoteBook()
{
    if (noteEditor != nullptr && noteEditor->isVisible())
        noteEditor->requestClose();
}

void CourseController::closeToolWindows()
{
    if (preferences != nullptr && preferences->isVisible())
        preferences->requestClose();

    closeNoteBook();
}
