/*
 * Checks the byte layer of RFC 2217 with no socket: a telnet parser that splits a stream into data
 * and commands, and the functions that encode and decode COM port sub-negotiations. One table of
 * streams is fed whole and then cut in two at every position, since the parser has to carry its
 * state from one Feed to the next. Server messages are decoded from the parser's output, where
 * doubled IACs are already single.
 */
#include "host/rfc2217_protocol.h"

#include <gtest/gtest.h>

#include <vector>

namespace host::rfc2217 {
namespace {

using Bytes = std::vector<uint8_t>;

struct ParseCase {
  const char* name;
  Bytes input;
  Bytes data;
  std::vector<TelnetCommand> commands;
};

// Each expected command gives the number of data bytes before it, the command, the option and the
// payload: in 'a' IAC WILL option 'b' one data byte comes first, hence {1, kWill, kOptionComPort,
// {}}.
const ParseCase kParseCases[] = {
    {"plain", {'a', 0, 'b'}, {'a', 0, 'b'}, {}},
    {"doubled IAC is one data byte", {'x', kIac, kIac, 'y'}, {'x', kIac, 'y'}, {}},
    {"negotiation between data",
     {'a', kIac, kWill, kOptionComPort, 'b'},
     {'a', 'b'},
     {{1, kWill, kOptionComPort, {}}}},
    {"modem state notice",
     {kIac, kSb, kOptionComPort, 107, 0x30, kIac, kSe, 'z'},
     {'z'},
     {{0, kSb, kOptionComPort, {107, 0x30}}}},
    {"IAC doubled inside a sub-negotiation",
     {kIac, kSb, kOptionComPort, 101, 0, 0, kIac, kIac, kIac, kIac, kIac, kSe},
     {},
     {{0, kSb, kOptionComPort, {101, 0, 0, kIac, kIac}}}},
    {"other command", {'a', kIac, 241 /* NOP */}, {'a'}, {{1, 241, 0, {}}}},
    {"stray SE ignored", {kIac, kSe, 'q'}, {'q'}, {}},
    {"command inside a sub-negotiation drops it",
     {kIac, kSb, 44, 107, kIac, kDo, 3, 'k'},
     {'k'},
     {{0, kDo, 3, {}}}},
};

class TelnetParserTest : public testing::TestWithParam<ParseCase> {};

TEST_P(TelnetParserTest, SplitsDataFromCommands) {
  TelnetParser parser;
  ParseOutput out;
  parser.Feed(GetParam().input, out);
  EXPECT_EQ(out.data, GetParam().data);
  EXPECT_EQ(out.commands, GetParam().commands);
}

// Bytes arrive in whatever pieces the socket gives; cut anywhere, the stream reads the same.
TEST_P(TelnetParserTest, GivesTheSameAtEveryCut) {
  const Bytes& input = GetParam().input;
  for (size_t cut = 0; cut <= input.size(); ++cut) {
    TelnetParser parser;
    ParseOutput first, second;
    parser.Feed(std::span(input).first(cut), first);
    parser.Feed(std::span(input).subspan(cut), second);
    Bytes data = first.data;
    data.insert(data.end(), second.data.begin(), second.data.end());
    EXPECT_EQ(data, GetParam().data) << "cut at " << cut;
    // Only the count of commands is compared here; their fields are checked on the uncut stream.
    EXPECT_EQ(first.commands.size() + second.commands.size(), GetParam().commands.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, TelnetParserTest, testing::ValuesIn(kParseCases),
                         [](const auto& info) {
                           // GoogleTest wants parameter names of letters, digits and underscores,
                           // and they must still be distinct after the replacement.
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(TelnetParser, DropsAnOverlongSubNegotiationAndReadsOn) {
  Bytes input = {kIac, kSb, kOptionComPort};
  // Ten bytes more than the parser's limit. It has to go on skipping to the closing IAC SE, or the
  // rest of the payload would turn up as data before 'd'.
  input.insert(input.end(), TelnetParser::kMaxPayload + 10, 'x');
  input.insert(input.end(), {kIac, kSe, 'd'});
  TelnetParser parser;
  ParseOutput out;
  parser.Feed(input, out);
  EXPECT_TRUE(out.commands.empty());
  EXPECT_EQ(out.data, Bytes{'d'});
}

TEST(ComPortEncoding, LineFormatCommandsWithIacDoubledInTheRate) {
  Bytes out;
  AppendLineFormat({0x0000FF00 | 0xFF, 7, 'E', 2}, out);  // a rate with 0xFF bytes
  // The rate is 65535, sent as the four bytes 0, 0, 0xFF, 0xFF; each 0xFF is doubled, so four IACs
  // stand before the closing IAC SE.
  const Bytes expected = {kIac, kSb,          44,   kSetBaudrate, 0,   0,    kIac,
                          kIac, kIac,         kIac, kIac,         kSe, kIac, kSb,
                          44,   kSetDatasize, 7,    kIac,         kSe, kIac, kSb,
                          44,   kSetParity,   3,    kIac,         kSe, kIac, kSb,
                          44,   kSetStopsize, 2,    kIac,         kSe};
  EXPECT_EQ(out, expected);
}

TEST(ComPortEncoding, ZeroRateIsNotSent) {
  Bytes out;
  AppendLineFormat({0, 8, 'N', 1}, out);
  // Three commands of seven bytes each: IAC, SB, option, command, one value, IAC, SE. Byte 3 is
  // therefore the first command's code.
  EXPECT_EQ(out.size(), 3u * 7u);
  EXPECT_EQ(out[3], kSetDatasize);
}

TEST(ComPortEncoding, ServerMessagesDecodeThroughTheParser) {
  struct Case {
    Bytes wire;
    ComPortMessage message;
  };
  // Rates travel high byte first: 115200 is 0x0001C200. The 0xFF in 0xFF00 is doubled on the wire,
  // and the rate decodes only because the parser has made one byte of the pair.
  const Case cases[] = {
      {{kIac, kSb, 44, 101, 0, 1, 0xC2, 0, kIac, kSe}, {101, 115200}},
      {{kIac, kSb, 44, 101, 0, 0, kIac, kIac, 0, kIac, kSe}, {101, 0xFF00}},
      {{kIac, kSb, 44, 107, 0xB1, kIac, kSe}, {107, 0xB1}},
  };
  for (const Case& c : cases) {
    TelnetParser parser;
    ParseOutput out;
    parser.Feed(c.wire, out);
    ASSERT_EQ(out.commands.size(), 1u);
    EXPECT_EQ(DecodeComPort(out.commands[0]), c.message);
  }
  // 0xB1 is 1011 0001: bits 4, 5 and 7 give CTS, DSR and DCD, bit 6 (RI) is clear, and bit 0 only
  // marks a change.
  EXPECT_EQ(ModemInputsFrom(0xB1), (pc::ModemInputs{true, true, false, true}));
}

TEST(ComPortEncoding, ShortRateMessageIsRejected) {
  // A rate needs four bytes and here has three; the second message fails because it belongs to
  // option 3.
  EXPECT_FALSE(DecodeComPort({0, kSb, 44, {101, 0, 1}}));
  EXPECT_FALSE(DecodeComPort({0, kSb, 3, {107, 0x10}}));
}

TEST(ComPortEncoding, ParityAndStopCodesRoundTrip) {
  for (const char parity : {'N', 'O', 'E', 'M', 'S'})
    EXPECT_EQ(ParityFromCode(ParityCode(parity)), parity);
  EXPECT_EQ(StopsizeCode(1), 1);
  EXPECT_EQ(StopsizeCode(2), 2);
}

}  // namespace
}  // namespace host::rfc2217
