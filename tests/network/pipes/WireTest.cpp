/*
 * Pins down the bytes on the pipe by writing and reading them raw while the server runs in the
 * same process. A message begins with a four-byte marker and a type byte; data and commands go on
 * with a data type, a four-byte little-endian size and the payload, and commands have an
 * eight-byte ID before these. Calls that wait for an answer run in a second thread, while the
 * test's own thread plays the client.
 */
#include <future>

#include "tests/network/pipes/Fixtures.h"

namespace corvane::test {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;

using Wire = TRawClientTest;

const std::string cMarker = "\x00\xFF\xFF\x00"s;

// Builds the bytes by hand, so that the expected ones do not come from the encoder under test. ID
// and size fill one byte each and zeros the rest, so a payload may have at most 255 bytes. Type 3,
// ID 1 and "abc" give 4 + 1 + 8 + 1 + 4 + 3 = 21 bytes.
std::string Command(char type, char id, char dataType, const std::string& payload) {
    return cMarker + type + id + std::string(7, '\0') + dataType + static_cast<char>(payload.size()) + "\0\0\0"s +
           payload;
}

TEST_F(Wire, MessagesHaveTheseBytes) {
    Connect();
    Server.SendMsg(Id, "hé");
    EXPECT_EQ(Read(), "\x00\xFF\xFF\x00\x05\x02\x03\x00\x00\x00h\xC3\xA9"s);
    Server.SendMsg(Id, TAnsiString{"x"});
    EXPECT_EQ(Read(), "\x00\xFF\xFF\x00\x05\x01\x01\x00\x00\x00x"s);
    Server.SendMsg(0, AsBytes(""));
    EXPECT_EQ(Read(), "\x00\xFF\xFF\x00\x05\x00\x00\x00\x00\x00"s);
    Server.SendRaw(Id, AsBytes("raw"));
    EXPECT_EQ(Read(), "raw");

    auto reply = std::async(std::launch::async, [&] { return Server.SendCmd(Id, "go", cPatience); });
    EXPECT_EQ(Read(), "\x00\xFF\xFF\x00\x03\x01\x00\x00\x00\x00\x00\x00\x00\x02\x02\x00\x00\x00go"s);
    Raw.Write("\x00\xFF\xFF\x00\x04\x01\x00\x00\x00\x00\x00\x00\x00\x02\x02\x00\x00\x00ok"s);
    EXPECT_EQ(reply.get(), "ok");

    const std::string noon = "\x00\x00\x00\x00\x10\xF9\xE5\x40"s;  // 45000.5
    // A ping holds two times as doubles, sent and received, behind marker and type: 4 + 1 + 8 + 8
    // = 21 bytes. The answer repeats the first and fills in the second.
    Raw.Write(cMarker + '\x01' + noon + std::string(8, '\0'));
    const std::string pong = Read();
    ASSERT_EQ(pong.size(), 21U);
    EXPECT_EQ(pong.substr(0, 13), cMarker + '\x02' + noon);
    EXPECT_EQ(DecodePipeMessage(pong)->SendOn.Days, 45000.5);
    EXPECT_NEAR(DecodePipeMessage(pong)->ReceivedOn.Days, Now().Days, 0.1);

    auto ping = std::async(std::launch::async, [&] { return Server.GetConnections()[0]->SendPing(cPatience); });
    const std::string request = Read();
    ASSERT_EQ(request.size(), 21U);
    EXPECT_EQ(request.substr(0, 5), cMarker + '\x01');
    EXPECT_EQ(request.substr(13), std::string(8, '\0'));
    Raw.Write(cMarker + '\x02' + request.substr(5, 8) + request.substr(5, 8));  // received as it was sent
    EXPECT_EQ(ping.get(), 0);
}

TEST_F(Wire, AnIdleConnectionIsChecked) {
    Server.DisableNetworkCheck = false;
    Connect();
    const std::string check = Read();
    EXPECT_EQ(check.size(), 13U);
    EXPECT_TRUE(check.starts_with(cMarker + '\0'));
}

TEST_F(Wire, WhatIsMalformedIsDeliveredRaw) {
    Connect();
    for (const std::string& message : {
             "plain text, no marker"s,
             cMarker + "\x05\x02\x00\x00\x00"s,           // a head that is cut short
             cMarker + "\x06\x02\x00\x00\x00\x00"s,       // an unknown type
             cMarker + "\x05\x02\x03\x00\x00\x00hi"s,     // promises one byte too many
             cMarker + "\x05\x00\xFF\xFF\xFF\xFFhi"s,     // promises 4 GiB
             Command(3, 1, btUTF8, "abc").substr(0, 20),  // the same for a command
             Command(4, 1, btUTF8, "abc").substr(0, 20),  // and for a reply
             cMarker + '\x00' + std::string(9, 'c'),      // a check of the wrong size
             cMarker + '\x01' + std::string(15, 'p'),     // pings of the wrong size
             cMarker + '\x01' + std::string(17, 'p'),
         }) {
        Raw.Write(message);
        // Nothing is held back in wait for more bytes: the whole message, marker included, goes to
        // the bytes event.
        EXPECT_THAT(Log.Take(1), ElementsAre("bytes " + message));
    }
}

TEST_F(Wire, ChecksUnknownDataAndStrayRepliesAreDropped) {
    Connect();
    for (const std::string& message :
         {""s, cMarker + '\x00' + std::string(8, 'c'), cMarker + '\x02' + std::string(16, 'p'),
          Command(4, 1, btUTF8, "late"), cMarker + "\x05\x09\x01\x00\x00\x00?"s})
        Raw.Write(message);
    // Events keep their order, so if these two texts are the only entries, the messages above were
    // dropped. Payload beyond the stated size is cut off, whereas a missing byte makes the message
    // raw.
    Raw.Write(cMarker + "\x05\x02\x00\x00\x00\x00"s);
    Raw.Write(cMarker + "\x05\x01\x02\x00\x00\x00hi, and what lies beyond its size"s);
    EXPECT_THAT(Log.Take(2), ElementsAre("text ", "text hi"));
}

TEST_F(Wire, ACommandWithoutHandlerGetsAnEmptyReply) {
    // The test's thread waits in Read, so the answer must not depend on it.
    Server.SetReceiveSyncType(rsThreaded);
    Connect();
    for (const auto& [sent, answered] :
         {std::pair<char, char>{btBinary, btBinary}, {btAString, btUTF8}, {btUTF8, btUTF8}, {7, btBinary}}) {
        Raw.Write(Command(3, 42, sent, ""));
        // The ID comes back as it was. Either kind of text is answered as UTF-8, binary and the
        // unknown type 7 as binary.
        EXPECT_EQ(Read(), Command(4, 42, answered, ""));
    }
}

TEST_F(Wire, LateAnswersDoNotPassForTheNextOnes) {
    Connect();
    const auto connection = Server.GetConnections().ConnectionByID(Id);
    EXPECT_EQ(ErrorOf([&] { Server.SendCmd(Id, "first", 10); }),
              "ECvNamedPipeReadTimeOut: The server has not responded within the specified timeout!");
    EXPECT_EQ(connection->SendPing(10), -1);
    EXPECT_EQ(Read(), Command(3, 1, btUTF8, "first"));
    std::string latePong = Read();
    // Byte 4, right behind the marker, is the type, so the request becomes an answer with the
    // matching send time.
    latePong[4] = dtPingResponse;

    auto reply = std::async(std::launch::async, [&] { return Server.SendCmd(Id, "second", cPatience); });
    // The ID is 3, not 2, as the ping in between took a number too. Reading the command first also
    // ensures that it is pending when the ping below is refused.
    EXPECT_EQ(Read(), Command(3, 3, btUTF8, "second"));
    EXPECT_EQ(ErrorOf([&] { connection->SendPing(10); }), "EAssertionFailed: Assertion failure");
    // Replies are matched by ID and ping answers by send time, so both late ones are passed over.
    Raw.Write(Command(4, 1, btUTF8, "one"));
    Raw.Write(latePong);
    Raw.Write(Command(4, 3, btUTF8, "two"));
    EXPECT_EQ(reply.get(), "two");

    auto ping = std::async(std::launch::async, [&] { return connection->SendPing(cPatience); });
    const TDateTime sendOn = DecodePipeMessage(Read())->SendOn;
    Raw.Write(latePong);
    Raw.Write(EncodePipeMessageHead({dtPingResponse, sendOn, IncSecond(sendOn, -5)}));
    // The result is received minus sent in milliseconds, so a partner whose clock is behind yields
    // a negative one. The tolerance covers the rounding of times kept in days.
    EXPECT_NEAR(ping.get(), -5000, 1);
}

TEST_F(Wire, ATextCommandWantsAReplyOfItsOwnType) {
    Connect();
    auto error = std::async(std::launch::async,
                            [&] { return ErrorOf([&] { Server.SendCmd(Id, TAnsiString{"a"}, cPatience); }); });
    EXPECT_EQ(Read(), Command(3, 1, btAString, "a"));
    Raw.Write(Command(4, 1, btUTF8, "b"));
    EXPECT_EQ(error.get(), "Exception: The command result is not in the correct format!");
}

TEST(DataBuffer, IsMadeResizedAndCloned) {
    PCvDataBuffer buffer = CvGetDataBuffer("text");
    const PCvDataBuffer clone = CvCloneDataBuffer(*buffer);
    // The clone has its own storage and keeps all four bytes.
    CvReallocDataBuffer(buffer, 2);
    EXPECT_EQ(*buffer, (TCvDataBuffer{btUTF8, "te"}));
    EXPECT_EQ(*clone, (TCvDataBuffer{btUTF8, "text"}));
    EXPECT_EQ(*CvGetDataBuffer(2, btBinary), (TCvDataBuffer{btBinary, "\0\0"s}));
    EXPECT_EQ(CvGetDataBuffer(TAnsiString{"a"})->DataType, btAString);
    CvFreeDataBuffer(buffer);
    EXPECT_FALSE(buffer);
}

}  // namespace
}  // namespace corvane::test
