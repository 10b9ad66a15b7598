#include "base/SingleInstance.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <sys/stat.h>
#endif

namespace
{
    String userKey()
    {
        auto home = File::getSpecialLocation (File::userHomeDirectory).getFullPathName();
        return String::toHexString (home.hashCode64());
    }

    void makePrivate (const File& f)
    {
       #if JUCE_LINUX || JUCE_MAC || JUCE_BSD
        ::chmod (f.getFullPathName().toRawUTF8(), S_IRUSR | S_IWUSR);
       #else
        ignoreUnused (f);
       #endif
    }

    class Connection : public InterprocessConnection
    {
    public:
        Connection (bool onMessageThread, String expectedToken, std::function<void (const String&)> callback)
            : InterprocessConnection (onMessageThread), token (std::move (expectedToken)), onMessage (std::move (callback)) {}

        ~Connection() override { disconnect(); }

        void connectionMade() override {}
        void connectionLost() override {}

        void messageReceived (const MemoryBlock& message) override
        {
            auto text = message.toString();

            // Anything that does not carry this run's token is ignored.
            if (text.upToFirstOccurrenceOf ("\n", false, false) == token && onMessage != nullptr)
                onMessage (text.fromFirstOccurrenceOf ("\n", false, false));
        }

    private:
        String token;
        std::function<void (const String&)> onMessage;
    };
}

//==============================================================================
class SingleInstance::Server : public InterprocessConnectionServer
{
public:
    explicit Server (std::function<void (const String&)> cb) : callback (std::move (cb))
    {
        Random random;
        token = String::toHexString (random.nextInt64()) + String::toHexString (random.nextInt64());
    }

    ~Server() override
    {
        stop();
        connections.clear();
    }

    bool start()
    {
        if (! beginWaitingForSocket (0, "127.0.0.1"))
            return false;

        auto file = getInstanceFile();
        file.getParentDirectory().createDirectory();
        file.replaceWithText (String (getBoundPort()) + "\n" + token + "\n");
        makePrivate (file);
        return true;
    }

    InterprocessConnection* createConnectionObject() override
    {
        auto* c = new Connection (true, token, [this] (const String& commandLine)
        {
            if (callback != nullptr)
                callback (commandLine);
        });

        connections.add (c);
        return c;
    }

private:
    String token;
    std::function<void (const String&)> callback;
    OwnedArray<Connection> connections;
};

//==============================================================================
SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance()
{
    stopListening();
}

File SingleInstance::getInstanceFile()
{
    return File::getSpecialLocation (File::userApplicationDataDirectory)
        .getChildFile ("vX").getChildFile ("instance");
}

bool SingleInstance::claim()
{
    lock = std::make_unique<InterProcessLock> ("vX-" + userKey());

    if (lock->enter (0))
        return true;

    lock.reset();
    return false;
}

bool SingleInstance::sendToRunningInstance (const String& commandLine, int timeoutMs)
{
    const auto end = Time::getMillisecondCounter() + (uint32) timeoutMs;

    do
    {
        auto lines = StringArray::fromLines (getInstanceFile().loadFileAsString());
        const int port = lines[0].getIntValue();

        if (port > 0 && lines[1].isNotEmpty())
        {
            Connection connection (false, lines[1], nullptr);

            if (connection.connectToSocket ("127.0.0.1", port, 500))
            {
                auto message = lines[1] + "\n" + commandLine;
                return connection.sendMessage (MemoryBlock (message.toRawUTF8(), message.getNumBytesAsUTF8()));
            }
        }

        Thread::sleep (100);
    }
    while (Time::getMillisecondCounter() < end);

    return false;
}

void SingleInstance::startListening (std::function<void (const String&)> onAnotherInstance)
{
    server = std::make_unique<Server> (std::move (onAnotherInstance));

    if (! server->start())
        server.reset();
}

void SingleInstance::stopListening()
{
    if (server != nullptr)
    {
        server.reset();
        getInstanceFile().deleteFile();
    }
}
