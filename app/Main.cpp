#include "app/SingleInstance.h"
#include "app/vxApplication.h"

static JUCEApplicationBase* createVxApplication() { return new vxApplication(); }

int main (int argc, char* argv[])
{
    SingleInstance instance;

    if (! instance.claim())
    {
        // Another vX of this user runs: let it tell the learner, and end.
        StringArray args;
        for (int i = 1; i < argc; ++i)
            args.add (String::fromUTF8 (argv[i]).quoted());

        instance.sendToRunningInstance (args.joinIntoString (" "));
        return 0;
    }

    vxApplication::setInstanceGuard (&instance);
    JUCEApplicationBase::createInstance = &createVxApplication;
    return JUCEApplicationBase::main (argc, (const char**) argv);
}
