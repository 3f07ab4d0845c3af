/*
 * Runs an embedded editor as a small line-based server. A reader thread blocks on standard input
 * and posts each line to the message thread, where the editor is queried and the reply printed, so
 * the editor is touched from one thread only and replies keep the order of the commands. Quitting
 * is posted the same way and ends the dispatch loop that runEmbed waits in.
 */
#include "tools/host/editor/Embed.h"

#include "tools/host/editor/EditorSession.h"
#include "tools/host/editor/EmbeddedEditor.h"

#include <juce_events/juce_events.h>

#include <nlohmann/json.hpp>

#include <iostream>
#include <string>

namespace zarvek::host
{
namespace
{
    nlohmann::json area (juce::Rectangle<int> r)
    {
        return { r.getX(), r.getY(), r.getWidth(), r.getHeight() };
    }

    void say (const nlohmann::json& reply)
    {
        // The flush of std::endl matters: a process waiting on a pipe would otherwise not see the
        // reply until the buffer filled.
        std::cout << reply.dump() << std::endl;
    }

    nlohmann::json answer (EmbeddedEditor& editor, const juce::String& line)
    {
        if (line.startsWith ("param "))
        {
            // The rest of the line is the title, so titles may contain spaces and need no quotes.
            const auto title = line.fromFirstOccurrenceOf ("param ", false, false).trim();
            if (const auto reading = editor.parameter (title))
                return { { "param", title.toStdString() }, { "value", reading->value }, { "text", reading->text.toStdString() } };
            return { { "error", "no parameter \"" + title.toStdString() + "\"" } };
        }
        if (line == "keys")
            return { { "keysLeftToHost", editor.keysLeftToHost() } };
        return { { "error", "unknown command \"" + line.toStdString() + "\"" } };
    }

    /** Reads the commands on a thread of its own; each runs on the message thread. */
    class CommandReader : public juce::Thread
    {
    public:
        explicit CommandReader (EmbeddedEditor& e) : juce::Thread ("embed commands"), editor (e) { startThread(); }
        // Waits without a time limit for run() to return. It is reached after the dispatch loop
        // has ended, normally when run() has already posted its last message.
        ~CommandReader() override { stopThread (-1); }

    private:
        void run() override
        {
            std::string line;
            // The text is copied into the callback because the next getline overwrites the line
            // before the message thread may have got to it.
            while (std::getline (std::cin, line) && line != "quit")
                juce::MessageManager::callAsync ([this, text = juce::String (line)] { say (answer (editor, text.trim())); });
            // End of input lands here too, so the host also quits when the driving process closes
            // the pipe. Being posted last, this runs after the answers to all earlier commands.
            juce::MessageManager::callAsync ([]
            {
                say ({ { "quit", true } });
                juce::MessageManager::getInstance()->stopDispatchLoop();
            });
        }

        EmbeddedEditor& editor;
    };
} // namespace

int runEmbed (const juce::String& bundle, const Options& options)
{
    EditorSession session (bundle, options);

    {
        EmbeddedEditor editor (session.plugin(), bundle);
        say ({ { "window", editor.window() }, { "screen", area (editor.screenArea()) }, { "editor", area (editor.editorArea()) },
               { "host", area (editor.hostArea()) } });

        // Declared after the editor and so destroyed before it: the thread has ended by the time
        // the editor it refers to goes. The enclosing block in turn closes the editor before the
        // session unloads the plug-in.
        const CommandReader reader (editor);
        juce::MessageManager::getInstance()->runDispatchLoop();
    }
    return 0;
}
} // namespace zarvek::host
