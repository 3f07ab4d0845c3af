#pragma once

#include "console/Connection.h"

#include <cstdint>
#include <optional>

namespace zarvek::console
{
/** What one audio block sees of its console. */
struct ConsoleBlock
{
    ConsoleMembership* membership = nullptr; ///< adopted for this block
    CompareState compare;                    ///< the console's A/B state at the block's start
    bool active = false;                     ///< ready, in a console, and that console has exactly one live BUS
    bool originalRequested = false;          ///< ready, and the console's BUS asks for "ORIGINAL"
    bool processWet = false;                 ///< neither the host's bypass nor the console's A/B asks for the dry signal
    bool publishTelemetry = false;           ///< PRE: sends its level (processed, in an active console)
    ToneValues tone;                         ///< PRE: the BUS's PRE DRIVE and PRE ALIVE while active, else neutral
};

/** What an instance's editor shows of its console, read on the message thread. */
struct ConsoleView
{
    std::uint64_t group = 0;     ///< 0: in no console
    bool linkOpen = true;        ///< the segments needed outside a console opened (see Connection::isLinkOpen)
    bool membershipReady = true; ///< the membership of that console opened
    CompareState compare;        ///< the console's live BUSes and its A/B state
    juce::String busName;        ///< the strip name of the console's BUS when it has exactly one
};

/** What a PRE's console duties ask of the plug-in, on the message thread. */
class PreConsoleOwner
{
public:
    virtual ~PreConsoleOwner() = default;

    /** Joins the group (0 leaves every console); true when the membership is ready. */
    virtual bool joinConsole (std::uint64_t group) = 0;

    /** A console was joined at its BUS's request. */
    virtual void joinedOnRequest() = 0;

    /** The model 0..7 to share with the model link; -1 for none. */
    virtual int currentModel() = 0;

    /** The model link brought another model. */
    virtual void takeLinkedModel (int index) = 0;

    /** Something the host saves changed: the console group or the model protection. */
    virtual void nonParameterStateChanged() = 0;
};

/** The console decisions a plug-in makes per audio block and per 33 ms timer
    tick, for a PRE or a BUS alike; the test agent runs the same code.

    Threads: beginBlock and endBlock on the audio thread; timerTick,
    requestsOriginal and withdrawBlockMarks on the message thread (the last
    also from prepare and release, which never overlap a block). */
class ConsoleSession
{
public:
    /** Ticks of 33 ms: console requests about every 200 ms, housekeeping about once a second. */
    static constexpr int requestTickInterval = 6;
    static constexpr int housekeepingTickInterval = 30;

    /** A PRE session needs its owner; a BUS session has none. */
    ConsoleSession (Connection& connection, PreConsoleOwner* preOwner);

    //==============================================================================
    // Audio thread

    /** Adopts the published membership and reads the console's A/B state and tone.
        A PRE that will not send its level this block marks its telemetry idle. */
    ConsoleBlock beginBlock (bool bypassed) noexcept;

    /** A PRE acknowledges the A/B state once its crossfade has settled (0 while it
        moves); then the block's membership is reported. */
    void endBlock (bool crossfadeSettled) noexcept;

    //==============================================================================
    // Message thread

    /** PRE: every sixth tick a leave request, then, outside any console, a join
        request; every tick the model link. Both: housekeeping every 30th tick. */
    void timerTick();

    /** The console's BUS asks for "ORIGINAL": a prepared instance starts dry. */
    bool requestsOriginal();
    /** The console as the editor shows it. */
    ConsoleView view();

    /** Telemetry idle and no A/B acknowledgement: the instance stops processing. */
    void withdrawBlockMarks() noexcept;

    /** BUS: leads a new console of its own, as every new BUS does; true when ready. */
    bool leadNewConsole();

    /** BUS: the console of a restored state. A saved group that another live BUS
        leads already is passed over like a missing one (one console never has two
        BUSes): the BUS keeps its console or, outside any, leads a new one. A saved
        0 leaves every console. Then MODEL LINK as saved, and the console's A/B
        back to "PROCESSED", so a reloaded console never comes back dry. */
    void restoreBusConsole (std::optional<std::uint64_t> savedGroup, bool modelLinkEnabled);

    /** BUS: the PRE DRIVE parameter (dB) for the console's PREs (any thread). */
    void sendPreDrive (float db) noexcept;

    /** BUS: the PRE ALIVE AMOUNT parameter (per cent) for the console's PREs (any thread). */
    void sendPreAliveAmount (float percent) noexcept;

private:
    void serveLeaveRequest();
    void serveJoinRequest();
    void followModelLink();

    Connection& connection;
    PreConsoleOwner* const owner;
    int timerTicks = 0;

    // Audio thread only: the block between beginBlock and endBlock.
    ConsoleBlock block;
};
} // namespace zarvek::console
