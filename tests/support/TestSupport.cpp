#include "support/TestSupport.h"

int runProcess (const StringArray& command, String* output, int timeoutMs)
{
    ChildProcess process;

    if (! process.start (command, ChildProcess::wantStdOut | ChildProcess::wantStdErr))
        return -1;

    auto text = process.readAllProcessOutput();

    if (! process.waitForProcessToFinish (timeoutMs))
    {
        process.kill();
        return -1;
    }

    if (output != nullptr)
        *output = text;

    return (int) process.getExitCode();
}
