#include "workflow/CourseController.h"
#include "base/CommandIds.h"
#include "course/CourseFolder.h"
#include "audio/AudioRender.h"
#include "audio/MixerAndLoopPanel.h"
#include "base/Dialogs.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "course/CourseDates.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "course/ExAudioFileReader.h"
#include "views/PagesContainer.h"
#include "views/StripGeometry.h"
#include "views/ThumbsContainer.h"
#include "workflow/MobileFile.h"
#include "workflow/Statistics.h"
#include "tools/NoteEditor.h"
#include "prefs/SystemSetupModule.h"

using namespace CourseIds;

CourseController::CourseController()
{
    // Half-written files of a run that was interrupted are never course files.
    CourseFiles::removeInterruptedWrites();
    CourseFolder::removeLeftovers (SystemData::getLibraryFolder());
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

    if (systemData != nullptr)
    {
        sequence.playbackSpeed = PlaybackSequence::snapSpeed (systemData->playbackSpeed);
        sequence.speedClimbOn = systemData->speedClimb;
    }

    player->setSpeed (sequence.playbackSpeed);
}

CourseController::~CourseController()
{
    stopTimer (positionTimer);
    stopTimer (intervalTimer);

    if (model->isCourseOpen() && systemData != nullptr)
        systemData->stopStudyTiming (model->isLearningMode());

    noteEditor.reset();
    mixerPanel.reset();

    if (preferences != nullptr)
        preferences->removeChangeListener (this);

    preferences.reset();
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
        pages->getPopupButton().missionText = [this]
        {
            return Statistics::getMissionText (getDueCourses().size(),
                                               model->isCourseOpen() && ! model->isLearningMode(),
                                               getDueSentenceCount());
        };
    }
}

void CourseController::setWindow (CourseWindow* w)
{
    window = w;

    if (window != nullptr)
        showSpeed();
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

    // The player's read-ahead thread reads through the course's audio
    // reader, which loading replaces: it lets go of it first.
    player->loadSentence (nullptr);

    // (A copy: the caller's file may be the model's own, which loading resets.)
    if (! model->loadCourse (File (xmlFile)))
        return false;

    if (strip != nullptr)
    {
        strip->addAllSentences();
        auto* reader = model->getAudioReader();
        strip->setMono (reader == nullptr || reader->numChannels == 1);
    }

    if (pages != nullptr)
        pages->resetLayout();

    if (window != nullptr)
        window->clearStatusNote();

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
            const int blocksWidth = strip->getBlocksWidth();
            const double zoomBefore = stripZoom;

            if (blocksWidth >= viewWidth)
                break;

            strip->zoomStrip (true, 0);

            if (stripZoom == zoomBefore)
                break;
        }

        if (isPositiveAndBelow (model->getCurrentIndex(), model->getNumSentences()))
            strip->setCursorTime (getThumbSeconds (model->getCurrentIndex()));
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

    // Reviewing starts with the dictation of the current due sentence, or
    // with interpreting (which runs only when its command is enabled).
    if (! model->isLearningMode())
    {
        const bool translationFirst = systemData != nullptr && systemData->transWhenReview
                                      && systemData->transFirst == 1 && model->hasDueSentences();

        if (translationFirst)
            model->focusCurrentDictation();
        else if (commandManager != nullptr)
            commandManager->invokeDirectly (CommandIds::interpretCurrentSentence, true);
    }

    scrollToCurrentSentence (true, true);
    updateNoteIndicator();
    commandStatusChanged();

    return true;
}

void CourseController::showCourseFields()
{
    const int index = model->getCurrentIndex();

    setStatusField (CourseWindow::unfamiliarCount, model->getSentenceProperty (-1, TotalNeedReview).toString());
    setStatusField (CourseWindow::sentenceCount, String (model->getNumSentences()));
    setStatusField (CourseWindow::sentenceNumber, String (index + 1));
    setStatusField (CourseWindow::sentenceLength, CourseDates::formatTimeText (model->getCurrentSentenceLength()));
    setStatusField (CourseWindow::playPosition,
                    CourseDates::formatTimeText (index > 0 ? model->getSentenceStart (index) / courseSampleRate : 0.0));
    setStatusField (CourseWindow::courseLength, CourseDates::formatTimeText (model->getCourseLengthSeconds()));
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
    stepMoves.clear();
    stopTimer (positionTimer);
    stopTimer (intervalTimer);

    if (model->isCourseOpen() && systemData != nullptr)
        systemData->stopStudyTiming (model->isLearningMode());

    // The course's tool windows; the note book goes before the temp folder,
    // as it removes an empty retell file there. The preferences window stays:
    // it belongs to no course, and its edits wait for its OK or Cancel.
    noteEditor.reset();
    mixerPanel.reset();

    // Before the course's audio reader goes: the player's read-ahead thread
    // may be reading through it.
    player->reset();
    model->clearCourse();
    CourseFolder::remove (SystemData::getTempFolder());

    if (window != nullptr)
        window->clearStatusFields();

    if (strip != nullptr)
        strip->setMono (true);

    if (pages != nullptr)
    {
        pages->clearPages();
        pages->getPopupButton().setLoopState (false, false);
    }

    if (window != nullptr)
        window->showNotesPresent (false);

    showPlaybackTime (0.0);
    updateWindowTitle (false);

    stripZoom = 1.0;
    waveformGain = 1.0f;
    courseSampleRate = 44100.0;

    if (strip != nullptr)
        strip->resized();

    sequence.resetForNewCourse();

    commandStatusChanged();
}

//==============================================================================
bool CourseController::importAndOpen (const File& audioFile, const String& failureTitle, const String& failureText)
{
    // A recording the learner dropped or named (not one extracted into the
    // library's own folders) is where the next "New course" starts.
    if (systemData != nullptr && ! audioFile.isAChildOf (SystemData::getLibraryFolder()))
        systemData->rememberRecordingFolder (audioFile);

    if (ExAudioFileReader::importAudioFile (audioFile)
        && openCourse (CourseFiles::getTempCourseFile (TempCourseFileKind::xml)))
        return true;

    // Nothing of a failed load stays behind in the temp folder.
    if (! model->isCourseOpen())
        CourseFolder::remove (SystemData::getTempFolder());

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
    // There is no reader of audio-CD tracks on this system: the desktop
    // mounts an audio CD with its tracks as WAV files, opened like any audio.
    Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Ah oh"), TRANS ("This file isn't a valid CD audio."));
    return false;
}

String CourseController::makeArchiveNote (int unfamiliarSentences, const String& firstReviewDate)
{
    return TRANS ("Archived into the library: %1 unfamiliar, first review %2")
        .replace ("%1", String (unfamiliarSentences))
        .replace ("%2", CourseDates::formatDisplayDate (firstReviewDate));
}

String CourseController::makeReviewNote (const String& nextReviewDate, int nowStatus)
{
    const auto next = CourseDates::parseDate (nextReviewDate);

    if (nowStatus < 0 || next.getYear() >= CourseDates::getNeverDate().getYear())
        return TRANS ("Review saved in the library - this course is fully reviewed");

    return TRANS ("Review saved in the library - next review: %1")
        .replace ("%1", CourseDates::formatDisplayDate (nextReviewDate));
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

//==============================================================================
bool CourseController::chooseAndOpenFile()
{
    const auto startFolder = systemData != nullptr ? systemData->getRecordingFolder()
                                                   : File::getSpecialLocation (File::userHomeDirectory);
    const auto file = Dialogs::chooseFileToOpen (TRANS ("Select an audio file and open it"), startFolder,
                                                 "*.vxc; *.mp3; *.wav; *.aiff; *.aif; *.wma; *.ogg; *.fla; *.cda");

    if (file == File())
        return false;

    if (systemData != nullptr)
        systemData->rememberRecordingFolder (file);

    if (file.hasFileExtension ("vxc"))
        return loadCourseware (file);

    if (file.hasFileExtension ("cda"))
        return openCdTrack (file);

    return importAndOpen (file, TRANS ("Message"), TRANS ("File load failed!"));
}

void CourseController::archiveCourse()
{
    if (! model->isCourseOpen() || ! model->isLearningMode())
        return;

    stopSequencing();

    if ((int) model->getSentenceProperty (-1, TotalNeedReview) <= 0)
    {
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Ah oh"),
                              TRANS ("There isn't any unfamiliar sentence need review,") + "\r\n"
                                  + TRANS ("in this case, add to library is not necessary.") + "\r\n\r\n"
                                  + TRANS ("If you want to review this course,") + "\r\n"
                                  + TRANS ("at least keep one sentence is unfamiliar.") + "\r\n\r\n"
                                  + TRANS ("Double click a sentence on page or press [Ctrl + J]."));
        return;
    }

    if (! model->checkUnfamiliarTexts())
    {
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Ah oh"),
                              TRANS ("All unfamiliar sentences must have their text.") + "\r\n\r\n"
                                  + TRANS ("Please complete all necessary texts first."));
        return;
    }

    if (! Dialogs::askOkCancel (MessageBoxIconType::InfoIcon, TRANS ("Confirm"),
                                TRANS ("Are you sure archive this course (add to the library)? ")))
        return;

    closeNoteBook();

    // The review files (rendered audio, its waveform, the prepared XML) are
    // made in a hidden staging folder beside the learning files, which stay
    // as they are until the package is written: whatever fails or is
    // interrupted, the course can be learned on and archived again.
    const auto waveformFile = CourseFiles::getTempCourseFile (TempCourseFileKind::waveform);
    const auto courseName = waveformFile.getFileNameWithoutExtension();
    const auto staging = CourseFiles::getArchiveStagingFolder (SystemData::getTempFolder());
    staging.deleteRecursively();

    if (waveformFile == File() || ! staging.createDirectory())
    {
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Message"), TRANS ("Add to library unsuccessful."));
        return;
    }

    auto giveUp = [&]
    {
        staging.deleteRecursively();
        loadCurrentSentence();
    };

    // The renderers read the course audio on threads of their own: the
    // player lets go of it meanwhile.
    player->loadSentence (nullptr);

    if (! renderCourseAudio (staging) || ! generateMobileFile()
        || ! model->prepareForReview (staging.getChildFile (courseName + ".xml")))
    {
        giveUp();
        return;
    }

    deleteEmptyRetell();

    // The package holds the staged review files and the other packed files
    // of the course (its retell recording).
    Array<File> files;

    for (auto& f : staging.findChildFiles (File::findFiles, false))
        if (CourseFiles::isPackedFile (f))
            files.add (f);

    for (auto& f : SystemData::getTempFolder().findChildFiles (File::findFiles | File::ignoreHiddenFiles, false))
        if (CourseFiles::isPackedFile (f) && ! staging.getChildFile (f.getFileName()).existsAsFile())
            files.add (f);

    // What the note will say, from the course as it goes into the library
    // (the open one stays a learning course until then).
    String note;

    if (auto staged = CourseFiles::readCourseXml (staging.getChildFile (courseName + ".xml")))
        note = makeArchiveNote (staged->getIntAttribute (TotalNeedReview), staged->getStringAttribute (NextReviewDate));

    String error;

    if (CourseFiles::writePackage (files, CourseFiles::getPackageFile (SystemData::getCourseFolder(), courseName), &error))
    {
        // Said once the course is closed, without a box to answer.
        closeCourse();

        if (window != nullptr && note.isNotEmpty())
            window->showStatusNote (note);

        return;
    }

    giveUp();
    Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Message"),
                          TRANS ("Unknown error: the course document write failed!") + "\r\n\r\n" + error + "\r\n\r\n"
                              + TRANS ("The course stays open as it was; free some disk space and archive it again."));
}

bool CourseController::renderCourseAudio (const File& folder)
{
    const auto waveformFile = CourseFiles::getTempCourseFile (TempCourseFileKind::waveform);
    const auto renderedAudio = folder.getChildFile (waveformFile.getFileNameWithoutExtension() + ".ogg");
    bool rendered = false;

    if (waveformFile != File())
        rendered = renderEverySentence (renderedAudio);

    if (! rendered)
    {
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Message"), TRANS ("Add to library unsuccessful."));
        return false;
    }

    // The waveform of the rendered audio goes beside it.
    ExAudioFileReader waveform (renderedAudio, waveformFile.getFileNameWithoutExtension(), folder);
    return waveform.runImport (false);
}

bool CourseController::generateMobileFile()
{
    if (! model->isCourseOpen())
        return false;

    return MobileFile::generateMobileFile (*model, player->getVolume());
}

void CourseController::finishReview()
{
    if (! model->isCourseOpen() || model->isLearningMode())
        return;

    stopSequencing();

    closeNoteBook();

    deleteEmptyRetell();
    model->updateCourseSchedule();

    // Today's review lives only in the temp folder until it is packed: when
    // the course can't be saved or packed, it stays open (the library keeps
    // the package as it was) and the learner is told.
    String error;

    if (! model->saveCourse (&error) || ! CourseFiles::packCourse (&error))
    {
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Message"),
                              TRANS ("Unknown error: the course document write failed!") + "\r\n\r\n" + error + "\r\n\r\n"
                                  + TRANS ("The course stays open as it was; free some disk space and finish its review again."));
        return;
    }

    if (systemData != nullptr)
        systemData->stopStudyTiming (false);

    const auto note = makeReviewNote (model->getSentenceProperty (-1, NextReviewDate).toString(),
                                      (int) model->getSentenceProperty (-1, NowStatus));
    closeCourse();

    const bool nextOpened = openNextDueCourse();

    // What the day's review did, under the next due course if one opened.
    if (window != nullptr)
        window->showStatusNote (note);

    if (! nextOpened)
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Congratulations!"),
                              TRANS ("All courses review completed today."));
}

void CourseController::reviewNextDueCourse()
{
    // The choice comes from inside a card's callback, and closing the course
    // deletes the cards: it is done once the callback has returned.
    MessageManager::callAsync ([weak = WeakReference<CourseController> (this)]
    {
        if (weak != nullptr)
            weak->finishReview();
    });
}

void CourseController::interpretCurrentSentence()
{
    if (commandManager != nullptr)
        commandManager->invokeDirectly (CommandIds::interpretCurrentSentence, true);
}

void CourseController::dueSentenceAnswered()
{
    if (dueSentenceCount > 0)
        --dueSentenceCount;
}

void CourseController::giveUpCourse()
{
    if (! model->isCourseOpen())
        return;

    stopSequencing();

    if (Dialogs::askToDestroy (MessageBoxIconType::QuestionIcon, TRANS ("Confirm"),
                               TRANS ("Are you sure you want to give up this course?") + "\r\n\r\n"
                                   + TRANS ("This action can't be undo.")))
        closeCourse();
}

void CourseController::deleteEmptyRetell()
{
    CourseFiles::deleteEmptyRetell (CourseFiles::getTempCourseFile (TempCourseFileKind::retell));
}

void CourseController::commandStatusChanged()
{
    if (commandManager != nullptr)
        commandManager->commandStatusChanged();
}

void CourseController::waveformGainChanged()
{
    if (strip != nullptr)
        strip->repaint();
}

void CourseController::scrollToCurrentSentence (bool scrollStrip, bool scrollPages)
{
    const int index = model->getCurrentIndex();

    if (scrollStrip && thumbsViewport != nullptr)
    {
        if (isPositiveAndBelow (index, model->getNumSentences()))
        {
            const int x = getThumbX (index);
            const int viewX = thumbsViewport->getViewPositionX();

            if (! (x > viewX && x < viewX + thumbsViewport->getViewWidth() - 60))
                thumbsViewport->setViewPosition (x - 60, 0);
        }
    }

    if (scrollPages && pages != nullptr)
        pages->bringSentenceIntoView (index);
}

void CourseController::setStatusField (int field, const String& text)
{
    if (window != nullptr)
        window->showStatusField (field, text);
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
    if (window == nullptr)
        return;

    const auto waveform = CourseFiles::getTempCourseFile (TempCourseFileKind::waveform);
    const auto name = model->getSentenceProperty (-1, CourseName).toString();

    window->showWindowTitle (showCourse ? makeWindowTitle (name, waveform, model->isLearningMode())
                                        : String (vxApplicationName));
}

void CourseController::updateNoteIndicator()
{
    if (window == nullptr)
        return;

    const auto retell = CourseFiles::getTempCourseFile (TempCourseFileKind::retell);
    const bool hasNotes = model->getSentenceProperty (-1, Notes).toString().isNotEmpty()
                          || (retell.existsAsFile() && retell.getSize() > 3);

    window->showNotesPresent (hasNotes);
}
