#pragma once

#include "base/JuceHeader.h"
#include "base/Dialogs.h"

#include <deque>

// Records every box the code under test asks and answers it from a script.
class ScriptedResponder : public Dialogs::Responder
{
public:
    ScriptedResponder() { Dialogs::setResponder (this); }
    ~ScriptedResponder() override { Dialogs::setResponder (nullptr); }

    // Answers for the coming questions, in order; when the script runs out,
    // a question is answered with `defaultAnswer` (1: OK / first button).
    void script (std::initializer_list<int> answers) { answers_.insert (answers_.end(), answers); }
    void scriptFile (const File& f) { files_.push_back (f); }

    int answer (const Dialogs::Request& r) override
    {
        requests.push_back (r);

        if (onRequest)
            onRequest (r);

        if (answers_.empty())
            return defaultAnswer;

        auto a = answers_.front();
        answers_.pop_front();
        return a;
    }

    File chooseFile (const Dialogs::Request& r) override
    {
        requests.push_back (r);

        if (files_.empty())
            return {};

        auto f = files_.front();
        files_.pop_front();
        return f;
    }

    const Dialogs::Request& last() const { return requests.back(); }

    // No box was shown but, maybe, the one a machine too busy for the sound
    // device brings: the device stalled and was reopened in a take, which
    // says that part of it is missing.
    bool askedNothingButALostTake() const
    {
        for (auto& r : requests)
            if (r.title != TRANS ("Part of the recording was lost"))
                return false;

        return true;
    }

    std::vector<Dialogs::Request> requests;
    std::function<void (const Dialogs::Request&)> onRequest;
    int defaultAnswer = 1;

private:
    std::deque<int> answers_;
    std::deque<File> files_;
};

// Runs a command and returns its exit code; its output goes to `output`.
int runProcess (const StringArray& command, String* output = nullptr, int timeoutMs = 60000);

// The documents folder of the test's HOME.
inline File testDocuments() { return File::getSpecialLocation (File::userDocumentsDirectory); }

class SystemData;
class VxLookAndFeel;
class DeviceWatchdog;

// Creates the process-wide services a test needs (undo manager, command
// manager, format manager with the program's formats, settings with the
// English interface unless told otherwise) and deletes them again. The
// device manager is created only on request, as it opens the sound server.
class ScopedServices
{
public:
    explicit ScopedServices (bool withAudioDevice = false, int language = 1);
    ~ScopedServices();

    // Switches the interface language as the program does: the translation
    // table, then the typeface that can show it.
    void useLanguage (int language);

private:
    std::unique_ptr<VxLookAndFeel> lookAndFeel;
    // The device is watched as the program watches it.
    std::unique_ptr<DeviceWatchdog> deviceWatchdog;
};
