// Test entry point: every test process runs with HOME set to a fresh
// temporary folder, so no test ever touches a real user's files.
#include <gtest/gtest.h>
#include "base/JuceHeader.h"

#include <cstdlib>

int main (int argc, char** argv)
{
    char pattern[] = "/tmp/vx-test-home-XXXXXX";
    const char* home = mkdtemp (pattern);

    if (home == nullptr)
        return 2;

    setenv ("HOME", home, 1);
    unsetenv ("XDG_DOCUMENTS_DIR");
    unsetenv ("XDG_CONFIG_HOME");

    // Behave as the application does towards the windowing system: with
    // this, JUCE initialises Xlib for threads and ignores X protocol errors
    // (a bare virtual display without a window manager lacks some atoms)
    // instead of letting Xlib end the process.
    JUCEApplicationBase::createInstance = [] () -> JUCEApplicationBase* { return nullptr; };

    int result = 0;
    {
        ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    File (home).deleteRecursively();
    return result;
}
