#include "workflow/CourseController.h"
#include "app/window/FunctionZone.h"
#include "app/window/StatusBar.h"
#include "audio/MixerAndLoopPanel.h"
#include "app/Dialogs.h"
#include "app/Globals.h"
#include "app/SystemData.h"
#include "course/CourseDates.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "course/ExAudioFileReader.h"
#include "views/PagesContainer.h"
#include "views/StripGeometry.h"
#include "views/ThumbsContainer.h"
#include "workflow/MobileFile.h"

using namespace CourseIds;

CourseController::CourseController()
{
    CourseFiles::scanDueCourses (dueCourses, dueSentenceCount);

    // The course left open counts with its due sentences.
    const auto tempXml = CourseFiles::getTempCourseFile (TempCourseFileKind::xml);

    if (tempXml.existsAsFile())
    {
        if (auto xml = CourseFiles::readCourseXml (tempXml))
        {
            const auto now = Time::getCurrentTime();

            for (auto* sentence : xml->getChildWithTagNameIterator (SENTENCE.toString()))
                if (sentence->getBoolAttribute (NeedReview.toString())
                    && CourseDates::parseDate (sentence->getStringAttribute (NextReviewDate.toString())) <= now)
                    ++dueSentenceCount;
        }
    }

    if (systemData != nullptr)
        MobileFile::prepareTodayMobileFolder (systemData->keepPreviousMobileDir);

    model = std::make_unique<CourseModel> (this);
    player = std::make_unique<AudioSentencesPlayer>();
    player->addListener (this);
}

CourseController::~CourseController()
{
    if (model->isCourseOpen() && systemData != nullptr)
        systemData->stopStudyTiming (model->isLearningMode());

    mixerPanel.reset();
    player->removeListener (this);
    player.reset();
    model.reset();
}

void CourseController::attachComponent (Component* component)
{
    if (auto* s = dynamic_cast<ThumbsContainer*> (component))
    {
        strip = s;
        strip->setSentences (&model->getThumbSentences());
    }
    else if (auto* p = dynamic_cast<PagesContainer*> (component))
    {
        pages = p;
        pages->setSentences (&model->getPageSentences());
    }
    else if (auto* bar = dynamic_cast<StatusBar*> (component))
    {
        statusBar = bar;
    }
    else if (auto* zone = dynamic_cast<FunctionZone*> (component))
    {
        functionZone = zone;
    }
}

void CourseController::setViewports (Viewport* thumbs, Viewport* sentences)
{
    thumbsViewport = thumbs;
    sentencesViewport = sentences;
}

//==============================================================================
bool CourseController::openCourse (const File& xmlFile)
{
    stripZoom = 1.0;
    courseSampleRate = 44100.0;
    waveformGain = 1.0f;

    if (! model->loadCourse (xmlFile))
        return false;

    if (strip != nullptr)
    {
        strip->addAllSentences();
        auto* reader = model->getAudioReader();
        strip->setMono (reader == nullptr || reader->numChannels == 1);
    }

    if (pages != nullptr)
        pages->resetLayout();

    showCourseFields();
    updateWindowTitle (true);

    // The player takes the current sentence here.
    loadCurrentSentence();

    if (strip != nullptr)
    {
        strip->resized();

        // Zoom in until the blocks fill the view (or the zoom stops growing).
        const int viewWidth = thumbsViewport != nullptr ? thumbsViewport->getMaximumVisibleWidth() : strip->getWidth();

        for (int guard = 0; guard < 1000 && model->getNumSentences() > 0; ++guard)
        {
            int blocksWidth = 0;

            for (auto* thumb : model->getThumbSentences())
                blocksWidth += thumb->getWidth();

            const double zoomBefore = stripZoom;

            if (blocksWidth >= viewWidth)
                break;

            strip->zoomStrip (true, 0);

            if (stripZoom == zoomBefore)
                break;
        }

        if (auto* thumb = model->getThumbSentences()[model->getCurrentIndex()])
            strip->setCursorX (thumb->getX());
    }

    if (pages != nullptr)
        pages->resized();

    // The mixer window carries the player's sound to the device.
    if (mixerPanel == nullptr)
    {
        mixerPanel = std::make_unique<MixerAndLoopPanel> (*this, *player);
        mixerPanel->addToDesktopAsToolWindow();
    }

    if (systemData != nullptr)
        systemData->startStudyTiming();

    // Reviewing starts with the first due sentence's dictation or
    // interpreting, which run only when their commands are enabled.

    scrollToCurrentSentence (true, true);
    updateNoteIndicator();

    if (commandManager != nullptr)
        commandManager->commandStatusChanged();

    return true;
}

void CourseController::showCourseFields()
{
    const int index = model->getCurrentIndex();

    setStatusField (StatusBar::unfamiliarCount, model->getSentenceProperty (-1, TotalNeedReview).toString());
    setStatusField (StatusBar::sentenceCount, String (model->getNumSentences()));
    setStatusField (StatusBar::sentenceNumber, String (index + 1));
    setStatusField (StatusBar::sentenceLength, CourseDates::formatTimeText (model->getCurrentSentenceLength()));
    setStatusField (StatusBar::playPosition,
                    CourseDates::formatTimeText (index > 0 ? model->getSentenceStart (index) / courseSampleRate : 0.0));
    setStatusField (StatusBar::courseLength, CourseDates::formatTimeText (model->getCourseLengthSeconds()));
}

bool CourseController::openNextDueCourse()
{
    if (dueCourses.isEmpty())
        return false;

    if (! CourseFiles::unpackCourse (dueCourses.getFirst()))
        return false;

    if (! openCourse (CourseFiles::getTempCourseFile (TempCourseFileKind::xml)))
        return false;

    dueCourses.remove (0);
    return true;
}

void CourseController::closeCourse()
{
    // The playback timers stop here.

    if (model->isCourseOpen() && systemData != nullptr)
        systemData->stopStudyTiming (model->isLearningMode());

    // The course's tool windows (the preferences and the note book too).
    mixerPanel.reset();

    model->clearCourse();
    SystemData::getTempFolder().deleteRecursively();

    if (statusBar != nullptr)
        statusBar->clearFields();

    if (strip != nullptr)
    {
        strip->resized();
        strip->setMono (true);
    }

    if (pages != nullptr)
    {
        pages->clearPages();
        pages->getPopupButton().setLoopState (false, false);
    }

    if (functionZone != nullptr)
        functionZone->setButtonHighlighted (FunctionZone::notesButton, false);

    showPlaybackTime (0.0);
    updateWindowTitle (false);

    stripZoom = 1.0;
    waveformGain = 1.0f;
    courseSampleRate = 44100.0;

    if (strip != nullptr)
        strip->resized();

    player->reset();
    courseLoopOn = false;
    courseLoopTimes = 2;

    if (commandManager != nullptr)
        commandManager->commandStatusChanged();
}

//==============================================================================
bool CourseController::importAndOpen (const File& audioFile, const String& failureTitle, const String& failureText)
{
    if (ExAudioFileReader::importAudioFile (audioFile)
        && openCourse (CourseFiles::getTempCourseFile (TempCourseFileKind::xml)))
        return true;

    // Nothing of a failed load stays behind in the temp folder.
    if (! model->isCourseOpen())
        SystemData::getTempFolder().deleteRecursively();

    Dialogs::showMessage (MessageBoxIconType::WarningIcon, failureTitle, failureText);
    return false;
}

bool CourseController::openCdTrack (const File& cdaFile)
{
    if (! cdaFile.isOnCDRomDrive())
    {
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Ah oh"), TRANS ("This file isn't a valid CD audio."));
        return false;
    }

    const auto wavFile = SystemData::getTempFolder().getChildFile ("CD-" + cdaFile.getFileNameWithoutExtension() + ".wav");

    if (! extractCdTrack (cdaFile, wavFile))
    {
        wavFile.deleteFile();
        return false;
    }

    return importAndOpen (wavFile, TRANS ("Ah oh"), TRANS ("Audio CD data load failed!"));
}

bool CourseController::extractCdTrack (const File&, const File&)
{
    // Audio-CD extraction comes with the CD drive support.
    return false;
}

bool CourseController::loadCourseware (const File&)
{
    // Courseware packages come with their own reader.
    return false;
}

String CourseController::makeWindowTitle (const String& courseName, const File& waveformFile, bool learning)
{
    String title (vxApplicationName);

    if (courseName.isEmpty() || ! waveformFile.existsAsFile())
        return title;

    auto date = waveformFile.getFileNameWithoutExtension().dropLastCharacters (8);

    if (date.length() >= 7)
        date = date.substring (0, 7) + "-" + date.substring (7);

    return title + " - " + courseName + " (" + date + ")"
           + (learning ? TRANS (" - Learning...") : TRANS (" - Reviewing..."));
}

// The learning and review cycle and the navigation: placeholders until the
// workflow and the sequencing land.
bool CourseController::chooseAndOpenFile() { return false; }
void CourseController::archiveCourse() {}
void CourseController::finishReview() {}
void CourseController::giveUpCourse() {}
bool CourseController::renderCourseAudio() { return false; }
bool CourseController::generateMobileFile() { return false; }
void CourseController::generateCourseware() {}
void CourseController::toggleNoteBook() {}
void CourseController::togglePreferences() {}
void CourseController::goToStartOfCurrentSentence() {}
void CourseController::goToFirstSentence() {}
void CourseController::goToLastSentence() {}
void CourseController::goToPreviousSentence() {}
void CourseController::goToNextSentence() {}
void CourseController::pageUp() {}
void CourseController::pageDown() {}

void CourseController::dictateOn() {}
void CourseController::dictateOff() {}

//==============================================================================
void CourseController::cueCurrentSentence (bool reload, const double& seconds)
{
    if (reload)
        loadCurrentSentence();

    // (The transport ignores a position while it has no sample rate.)
    if (seconds >= 0.0 && player->hasSentence())
        player->getTransport().setPosition (seconds);
}

void CourseController::loadCurrentSentence()
{
    player->loadSentence (model->createSentenceReader (model->getCurrentIndex()).release());
}

void CourseController::stopPlayback()
{
    if (player->isPlaying())
        player->stop();
}

void CourseController::togglePlayback()
{
    if (player->isPlaying())
        player->stop();
    else if (player->hasSentence())
        player->play (-1.0);
}

void CourseController::playbackStarted (AudioSentencesPlayer*)
{
    if (functionZone != nullptr)
        functionZone->setPlaying (true);
}

void CourseController::playbackStopped (AudioSentencesPlayer*)
{
    if (functionZone != nullptr)
        functionZone->setPlaying (false);
}

void CourseController::playbackFinished (AudioSentencesPlayer* p)
{
    // The playback sequencing (repetitions, the next sentence) takes over
    // from here; until then the sentence simply ends.
    playbackStopped (p);
}

void CourseController::setSentenceLoop (bool on, int times, double factor)
{
    sentenceLoopOn = on;
    sentenceLoopTimes = times;
    intervalFactor = factor;
}

void CourseController::updateLoopIndicators()
{
    if (pages != nullptr && mixerPanel != nullptr)
        pages->getPopupButton().setLoopState (mixerPanel->isSentenceLoopOn(), mixerPanel->isCourseLoopOn());
}

void CourseController::waveformGainChanged()
{
    if (strip != nullptr)
        strip->repaint();
}

void CourseController::showPlaybackTime (double seconds)
{
    if (strip != nullptr)
        strip->setCursorX (StripGeometry::secondsToPixels (seconds));

    setStatusField (StatusBar::playPosition, CourseDates::formatTimeText (seconds));
    setStatusField (StatusBar::sentenceLength, CourseDates::formatTimeText (model->getCurrentSentenceLength()));
    setStatusField (StatusBar::sentenceNumber, String (model->getCurrentIndex() + 1));
}

void CourseController::scrollToCurrentSentence (bool scrollStrip, bool scrollPages)
{
    const int index = model->getCurrentIndex();

    if (scrollStrip && thumbsViewport != nullptr)
    {
        if (auto* thumb = model->getThumbSentences()[index])
        {
            const int x = thumb->getX();
            const int viewX = thumbsViewport->getViewPositionX();

            if (! (x > viewX && x < viewX + thumbsViewport->getViewWidth() - 60))
                thumbsViewport->setViewPosition (x - 60, 0);
        }
    }

    if (scrollPages && pages != nullptr)
        pages->bringCardIntoView (model->getPageSentences()[index]);
}

void CourseController::setStatusField (int field, const String& text)
{
    if (statusBar != nullptr)
        statusBar->setField (field, text);
}

void CourseController::sentenceInserted (int index)
{
    if (strip != nullptr)
        strip->sentenceInserted (index);

    if (pages != nullptr)
        pages->sentenceInserted (index);
}

void CourseController::sentenceRemoved (int index, int removedSamples)
{
    if (strip != nullptr)
        strip->sentenceRemoved (index, removedSamples);

    if (pages != nullptr)
        pages->sentenceRemoved (index, removedSamples);
}

void CourseController::layoutSentences()
{
    if (strip != nullptr)
        strip->resized();
}

void CourseController::updateWindowTitle (bool showCourse)
{
    auto* window = statusBar != nullptr ? statusBar->findParentComponentOfClass<DocumentWindow>() : nullptr;

    if (window == nullptr)
        return;

    const auto waveform = CourseFiles::getTempCourseFile (TempCourseFileKind::waveform);
    const auto name = model->getSentenceProperty (-1, CourseName).toString();

    window->setName (showCourse ? makeWindowTitle (name, waveform, model->isLearningMode())
                                : String (vxApplicationName));
}

void CourseController::updateNoteIndicator()
{
    if (functionZone == nullptr)
        return;

    const auto retell = CourseFiles::getTempCourseFile (TempCourseFileKind::retell);
    const bool hasNotes = model->getSentenceProperty (-1, Notes).toString().isNotEmpty()
                          || (retell.existsAsFile() && retell.getSize() > 3);

    functionZone->setButtonHighlighted (FunctionZone::notesButton, hasNotes);
}
