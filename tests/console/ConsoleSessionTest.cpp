/*
 * Drives the session layer that sits between a plug-in and its console connection, with a fake PRE
 * standing in for the plug-in. Audio blocks go through beginBlock, which tells what the block
 * should do, and endBlock, which reports whether the crossfade has settled. Timer ticks carry the
 * slower duties: serving requests to join or leave, publishing the PRE's model and taking linked
 * ones. The BUS connection writes requests and tone values on one side, and the tests read the
 * effect on the PRE, its owner or the BUS's counts.
 */
#include "console/ConsoleSession.h"
#include "support/console/ConsoleSegments.h"
#include "support/console/IpcNamespace.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
using namespace zarvek::console;

constexpr std::uint64_t console = 0x5E55;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

/** A PRE plug-in as far as its console duties go: it joins and takes models as asked. */
struct FakePre : PreConsoleOwner
{
    explicit FakePre (Connection& c) : connection (c) {}

    // Records the group before trying to switch, so joins also lists attempts that fail. Group 0
    // means leaving: the PRE then belongs to no console.
    bool joinConsole (std::uint64_t group) override
    {
        joins.push_back (group);
        return connection.switchConsole (group);
    }
    void joinedOnRequest() override { ++joinedOnRequestCount; }
    int currentModel() override { return model; }
    void takeLinkedModel (int index) override { model = index; }
    void nonParameterStateChanged() override { ++notifications; }

    Connection& connection;
    std::vector<std::uint64_t> joins;
    int joinedOnRequestCount = 0;
    int notifications = 0;
    int model = 2;
};

/** A BUS leading a console and a PRE, each with its session, in this process. */
class ConsoleSessionTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (bus.switchConsole (console)); }

    void ticks (int count)
    {
        for (int i = 0; i < count; ++i)
            preSession.timerTick();
    }

    // Members are destroyed in reverse order, so the sessions go before the owner and connections
    // they refer to, and the namespace outlives them all. Keep this order when adding members.
    zarvek::test::ScopedIpcNamespace space;
    Connection bus { Role::bus }, pre { Role::pre };
    FakePre owner { pre };
    ConsoleSession busSession { bus, nullptr }, preSession { pre, &owner };
};

struct BlockCase
{
    const char* what;
    bool preInConsole, secondBus, originalRequested, bypassed;
    bool active, original, wet, publish;
};

TEST_F (ConsoleSessionTest, WhatAPreBlockSeesOfItsConsole)
{
    // Columns after the name: PRE in the console, second BUS, ORIGINAL requested, host bypass;
    // then the expected active, original, wet and publish. Host bypass gives the same result as a
    // request for ORIGINAL: the console stays active, but the block is neither processed nor
    // published. An inactive console is different: the block is still processed wet, without
    // telemetry.
    const BlockCase cases[] = {
        { "processing in the console", true, false, false, false, true, false, true, true },
        { "host bypass", true, false, false, true, true, false, false, false },
        { "console asks for ORIGINAL", true, false, true, false, true, true, false, false },
        { "two BUSes claim the console", true, true, false, false, false, false, true, false },
        { "in no console", false, false, false, false, false, false, true, false },
    };

    bus.getToneChannel().writePreDrive (9.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (pre.switchConsole (c.preInConsole ? console : 0));
        ASSERT_TRUE (bus.requestCompareState (c.originalRequested ? 1 : 0));
        // Lives for one row, so its claim on the console does not reach the next one.
        Connection other { Role::bus };
        if (c.secondBus)
            other.switchConsole (console);

        const auto block = preSession.beginBlock (c.bypassed);
        preSession.endBlock (true);

        EXPECT_EQ (block.active, c.active);
        EXPECT_EQ (block.originalRequested, c.original);
        EXPECT_EQ (block.processWet, c.wet);
        EXPECT_EQ (block.publishTelemetry, c.publish);
        // The drive of 9 dB written before the loop stays in the channel throughout. An inactive
        // block must report 0 dB instead of that value, as in the row with two BUSes.
        EXPECT_EQ (block.tone.preDriveDb, c.active ? 9.0f : 0.0f);
    }
}

TEST_F (ConsoleSessionTest, ABusBlockFollowsItsOwnRequestAndSendsNoTelemetry)
{
    auto block = busSession.beginBlock (false);
    busSession.endBlock (true);
    EXPECT_TRUE (block.active);
    EXPECT_TRUE (block.processWet);
    EXPECT_FALSE (block.publishTelemetry);

    ASSERT_TRUE (bus.requestCompareState (1));
    block = busSession.beginBlock (false);
    busSession.endBlock (true);
    EXPECT_TRUE (block.originalRequested);
    EXPECT_FALSE (block.processWet);
}

TEST_F (ConsoleSessionTest, APreAcknowledgesOnlyOnceItsCrossfadeHasSettled)
{
    ASSERT_TRUE (pre.switchConsole (console));
    ASSERT_TRUE (bus.requestCompareState (1));

    preSession.beginBlock (false);
    preSession.endBlock (false);
    // The block already plays towards ORIGINAL here, but endBlock was told that the crossfade is
    // unfinished, so the BUS must not count this PRE yet.
    EXPECT_EQ (bus.countConsolePres().acknowledged, 0);

    preSession.beginBlock (false);
    preSession.endBlock (true);
    EXPECT_EQ (bus.countConsolePres().acknowledged, 1);

    // Takes back the acknowledgement without another block, so the BUS stops counting a PRE whose
    // blocks have ceased.
    preSession.withdrawBlockMarks();
    EXPECT_EQ (bus.countConsolePres().acknowledged, 0);
}

TEST_F (ConsoleSessionTest, ABusRequestToJoinIsServedOnTheSixthTick)
{
    // A session looks for requests on its first tick, as the leaving test shows. Spending that
    // tick before the request exists makes the request wait a whole interval: requestTickInterval
    // - 1 ticks pass without effect and the next one serves it.
    ticks (1);
    ASSERT_EQ (bus.requestConnections (console, { pre.getInstanceId() }), 1);

    ticks (ConsoleSession::requestTickInterval - 1);
    EXPECT_TRUE (owner.joins.empty());
    ticks (1);
    EXPECT_EQ (owner.joins, std::vector<std::uint64_t> { console });
    EXPECT_EQ (pre.currentGroup(), console);
    EXPECT_EQ (owner.joinedOnRequestCount, 1);
    EXPECT_EQ (owner.notifications, 1);
}

TEST_F (ConsoleSessionTest, ARequestToLeaveTakesThePreOutOfItsConsole)
{
    ASSERT_TRUE (pre.switchConsole (console));
    ASSERT_EQ (bus.requestDisconnections (console, { pre.getInstanceId() }), 1);

    ticks (1);
    // Leaving goes through the same joinConsole call with group 0, but joinedOnRequest is not
    // called for it.
    EXPECT_EQ (owner.joins, std::vector<std::uint64_t> { 0 });
    EXPECT_EQ (pre.currentGroup(), 0u);
    EXPECT_EQ (owner.notifications, 1);
    EXPECT_EQ (owner.joinedOnRequestCount, 0);
}

TEST_F (ConsoleSessionTest, AConsoleThatTwoBusesClaimIsNotJoined)
{
    Connection secondBus { Role::bus };
    ASSERT_TRUE (secondBus.switchConsole (console));
    ASSERT_EQ (bus.requestConnections (console, { pre.getInstanceId() }), 1);

    // One tick more than an interval, so the session has certainly looked for the request; an
    // empty joins list then means refusal, not delay.
    ticks (ConsoleSession::requestTickInterval + 1);
    EXPECT_TRUE (owner.joins.empty());
    EXPECT_EQ (pre.currentGroup(), 0u);
}

TEST_F (ConsoleSessionTest, TheModelLinkBringsModelsAndTakesThePresOwn)
{
    Connection other { Role::pre };
    ASSERT_TRUE (pre.switchConsole (console));
    ASSERT_TRUE (other.switchConsole (console));
    bool applied = false;
    bus.setModelLinkEnabled (true, applied);
    ASSERT_TRUE (applied);

    ticks (1);
    EXPECT_EQ (pre.modelIndex.load(), 2) << "the PRE's own model is published every tick";

    other.setModelIndex (5);
    other.shareModelChoice();
    // One tick does both halves: it hands the requested model 5 to the owner, and the published
    // index follows from 2 to 5.
    ticks (1);
    EXPECT_EQ (owner.model, 5);
    EXPECT_EQ (pre.modelIndex.load(), 5);
}

struct ToneCase
{
    float preDriveDb, aliveAmountPercent;
    float heardDb, heardFactor;
};

TEST_F (ConsoleSessionTest, ABusSendsItsParametersAsThePresHearThem)
{
    // Drive is limited to 0 to 24 dB, and the amount is divided by 100 and limited to 0 to 4: 150
    // % is heard as 1.5, 500 % as 4 and -10 % as 0. NaN falls back to the neutral values, 0 dB and
    // factor 1, so it never reaches a PRE.
    const ToneCase cases[] = {
        { 24.0f, 150.0f, 24.0f, 1.5f }, { 30.0f, 500.0f, 24.0f, 4.0f }, { -3.0f, -10.0f, 0.0f, 0.0f },
        { nan, nan, 0.0f, 1.0f }, { 0.5f, 0.0f, 0.5f, 0.0f },
    };

    for (const auto& c : cases)
    {
        busSession.sendPreDrive (c.preDriveDb);
        busSession.sendPreAliveAmount (c.aliveAmountPercent);
        // The PRE has not joined here: readTone is given the group to read for.
        const auto tone = pre.getToneChannel().readTone (console);
        EXPECT_EQ (tone.preDriveDb, c.heardDb) << c.preDriveDb;
        EXPECT_EQ (tone.aliveFactor, c.heardFactor) << c.aliveAmountPercent;
    }
}

TEST_F (ConsoleSessionTest, ABusLeadsANewConsoleOfItsOwn)
{
    ASSERT_TRUE (busSession.leadNewConsole());
    const auto first = bus.currentGroup();
    ASSERT_TRUE (busSession.leadNewConsole());
    // Leading again must give a fresh group, different from the last one and never 0, which stands
    // for no console.
    EXPECT_NE (bus.currentGroup(), first);
    EXPECT_NE (bus.currentGroup(), 0u);
}
} // namespace
