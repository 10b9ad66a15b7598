# The pictures the help pages show, taken by the test suite (never drawn by
# hand, never kept in git). Each entry is NAME=PICTURE: the page of every
# interface language shows img/NAME.png, copied from PICTURE in the suite's
# picture folder ($VX_ARTEFACTS) with @LANG@ standing for the language's
# tag there. Read by HelpPictures.cmake and by the tests' set-up.
set(VX_HELP_PICTURES
    first-start=first-start-@LANG@.png
    main-window=screenshot-@LANG@.png
    transcript=transcript/playing-word-@LANG@.png
    loop=learn-and-review-@LANG@/03-playing-with-sentence-loop.png
    dictation=learn-and-review-@LANG@/05-typing-its-text.png
    review=learn-and-review-@LANG@/09-review-wrong-word-selected.png
    shortcuts=shortcuts-editor-@LANG@.png
    file-browser=file-browser-@LANG@.png
    note-book=note-book/note-book-@LANG@.png
    interpret=interpret-recording-@LANG@.png
    mixer=mixer-and-loop-@LANG@.png
    course-manager=course-manager-@LANG@.png
    statistics=statistics-@LANG@.png
    preferences=preferences-@LANG@-1.png
    review-settings=preferences-@LANG@-5.png)

# The help folder of each language, and its tag among the suite's pictures.
set(VX_HELP_LANGUAGES en=en zh_CN=zh-hans zh_TW=zh-hant)

# The tests that take these pictures (full names, as ctest lists them).
set(VX_HELP_PICTURE_TESTS "^(Screenshot\\.(ACourseOfSpokenSentencesInBothLanguages|TheFirstStartHintInEachLanguage)\
|TranscriptInWindow\\.ThePlayingWordIsLitAndUncertainSentencesAreMarked\
|Languages/EndToEnd\\.LearnArchiveAndReviewACourseWithTheKeyboard/.*\
|Languages/KeyMappingEditorLook\\.TheEditorAndItsWindowsInEachLanguage/.*\
|FileBrowserEndToEnd\\.ClickedFilePlaysAndThePanelIsPhotographed\
|NoteEditor\\.Photographed\
|InterpretPlayback\\.PhotographedRecordingAndPlaying\
|MixerAndLoopPanel\\.PhotographedInEachLanguage\
|CourseManager\\.ShowsTheLibraryWithColoursAndSummary\
|StatisticsPictures\\.TheWindowIsPhotographedInThreeLanguages\
|PreferencesEndToEnd\\.LanguageChangesRelabelEverythingWithoutEmptyBoxes)$")
