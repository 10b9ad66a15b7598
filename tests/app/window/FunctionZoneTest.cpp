#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "app/window/FunctionZone.h"
#include "base/Globals.h"
#include "base/SystemData.h"

#include <cstdlib>

namespace
{
    // Answers every HTTP request on 127.0.0.1 with one text, and counts them.
    struct TextServer : public Thread
    {
        explicit TextServer (const String& text) : Thread ("Text server"), body (text)
        {
            listener.createListener (0, "127.0.0.1");
            startThread();
        }

        ~TextServer() override
        {
            signalThreadShouldExit();
            stopThread (3000);
            listener.close();
        }

        String address() const { return "http://127.0.0.1:" + String (listener.getBoundPort()) + "/latest.txt"; }

        void run() override
        {
            while (! threadShouldExit())
            {
                if (listener.waitUntilReady (true, 100) != 1)
                    continue;

                std::unique_ptr<StreamingSocket> client (listener.waitForNextConnection());

                if (client == nullptr)
                    continue;

                ++connections;
                String request;
                char buffer[1024];

                while (! request.contains ("\r\n\r\n") && client->waitUntilReady (true, 2000) == 1)
                {
                    const int n = client->read (buffer, sizeof (buffer), false);

                    if (n <= 0)
                        break;

                    request += String::fromUTF8 (buffer, n);
                }

                const auto bytes = body.toStdString();
                const String response = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                                        + String ((int) bytes.size()) + "\r\nConnection: close\r\n\r\n" + body;
                client->write (response.toRawUTF8(), (int) response.getNumBytesAsUTF8());
            }
        }

        StreamingSocket listener;
        String body;
        std::atomic<int> connections { 0 };
    };

    Colour menuColour (FunctionZone& zone)
    {
        return zone.getButton (FunctionZone::menuButton).findColour (TextButton::buttonColourId);
    }
}

TEST (FunctionZone, FifteenButtonsInARow)
{
    ScopedServices services;
    FunctionZone zone;

    EXPECT_EQ (zone.getWidth(), 437);
    EXPECT_EQ (zone.getHeight(), 25);
    EXPECT_FALSE (zone.getWantsKeyboardFocus());

    for (int i = 0; i < FunctionZone::numButtons; ++i)
    {
        auto& b = zone.getButton (i);
        EXPECT_EQ (b.getBounds(), Rectangle<int> (1 + 29 * i, 0, 29, 25)) << i;
        EXPECT_FALSE (b.getWantsKeyboardFocus()) << i;
        EXPECT_EQ (b.findColour (TextButton::buttonColourId), Colours::transparentBlack) << i;
        EXPECT_NE (b.getNormalImage(), nullptr) << i;
    }

    EXPECT_EQ (zone.getButton (FunctionZone::playButton).getCommandID(), 8246);
    EXPECT_EQ (zone.getButton (FunctionZone::effectsButton).getCommandID(), 8241);
}

TEST (FunctionZone, UndoAndRedoTipsFollowTheUndoManager)
{
    ScopedServices services;
    FunctionZone zone;
    auto& undo = zone.getButton (FunctionZone::undoButton);
    auto& redo = zone.getButton (FunctionZone::redoButton);

    ValueTree tree ("T");
    undoManager->beginNewTransaction ("Input / edit foreign text");
    tree.setProperty ("A", 1, undoManager);
    undoManager->beginNewTransaction();

    // (No commands are registered here, so no keys are named.)
    ASSERT_TRUE (runMessageLoopUntil ([&] { return undo.isEnabled(); }));
    EXPECT_EQ (undo.getTooltip(), "Undo: Input / edit foreign text");
    EXPECT_TRUE (undo.isEnabled());
    EXPECT_FALSE (redo.isEnabled());
    EXPECT_EQ (redo.getTooltip(), "Redo: ");

    undoManager->undo();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return redo.isEnabled(); }));
    EXPECT_EQ (redo.getTooltip(), "Redo: Input / edit foreign text");
    EXPECT_TRUE (redo.isEnabled());
    EXPECT_FALSE (undo.isEnabled());
}

TEST (FunctionZone, VersionCheckAsksOnlyAnAddressThatIsSet)
{
    ScopedServices services;
    setenv ("no_proxy", "127.0.0.1", 1);
    setenv ("NO_PROXY", "127.0.0.1", 1);

    // Nothing set: nobody is asked.
    {
        TextServer server ("9.9.9");
        FunctionZone zone;
        runMessageLoopUntil ([] { return false; }, 3000);
        EXPECT_EQ (server.connections.load(), 0);
        EXPECT_EQ (menuColour (zone), Colours::transparentBlack);
    }

    struct Case { const char* answer; bool red; };
    const Case cases[] = { { "9.9.9\r\n", true }, { "  2.2.1003 \n", false }, { "", false } };

    for (auto& c : cases)
    {
        TextServer server (c.answer);
        systemData->versionCheckUrl = server.address();
        FunctionZone zone;

        ASSERT_TRUE (runMessageLoopUntil ([&] { return server.connections.load() > 0; }, 15000)) << c.answer;
        runMessageLoopUntil ([&] { return menuColour (zone) == Colours::red; }, c.red ? 10000 : 1000);
        EXPECT_EQ (menuColour (zone) == Colours::red, c.red) << c.answer;
    }

    EXPECT_TRUE (FunctionZone::isOtherVersion ("2.3.0"));
    EXPECT_FALSE (FunctionZone::isOtherVersion (" 2.2.1003\r\n"));
    EXPECT_FALSE (FunctionZone::isOtherVersion ("  "));
}
