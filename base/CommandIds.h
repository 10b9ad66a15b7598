#pragma once

#include "base/JuceHeader.h"

// The fixed IDs of the main window's commands (0x2001 to 0x204C). Keys, the
// function-zone buttons, the system menu and the sentence menu all reach
// them through the process-wide command manager.
namespace CommandIds
{
    enum : CommandID
    {
        autoSplit = 0x2001,
        manualSplit,
        merge,
        removeSentence,
        interpretCurrentSentence,
        translationCurrentSentence,
        joinExitReview,
        showOriginalText,
        replayCurrentSentence,
        generateCourseware,
        enterSwitchInput,
        dictateOn,
        dictateOff,
        startAhead005, startAhead01, startAhead02, startAhead03, startAhead05,
        startDelayed005, startDelayed01, startDelayed02, startDelayed03, startDelayed05,
        endAhead005, endAhead01, endAhead02, endAhead03, endAhead05,
        endDelayed005, endDelayed01, endDelayed02, endDelayed03, endDelayed05,
        undo,
        redo,
        giveUpCourse,
        popupSystemMenu,
        preferences,
        setupAudioDevices,
        editShortcuts,
        statisticsInfo,
        aboutWindow,
        faq,
        helpDocument,
        shareAndDiscuss,
        coursesManager,
        browseTodaysMobileFolder,
        takeNotes,
        audioEffects,
        archiveCourse,
        rebuildMobileFile,
        newCourse,
        reviewCourse,
        playStop,
        sentenceLoop,
        courseLoop,
        goToSentenceStart,
        goToCourseStart,
        goToLastSentence,
        goToPreviousSentence,
        goToNextSentence,
        pageUp,
        pageDown,
        zoomInStrip,
        zoomOutStrip,
        zoomInPages,
        zoomOutPages,
        pagesNoZoom,
        pagesArrange,
        speedSlower,
        speedFaster,
        speedNormal,
        exportSubtitles,
        exportAnkiDeck,
        pasteTranscript,
        newCourseWithTranscript
    };

    static_assert (undo == 8226 && playStop == 8246 && pagesArrange == 8261 && speedNormal == 8264
                   && exportSubtitles == 0x2049 && exportAnkiDeck == 0x204A
                   && pasteTranscript == 0x204B && newCourseWithTranscript == 0x204C, "the IDs are fixed");
}
