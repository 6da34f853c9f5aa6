/*
 * Feeds raw terminal bytes to KeyDecoder and checks the PC key words and mouse events that come
 * out. The table tests share one path: a fresh decoder gets the whole string at a fixed time, and
 * its events are reduced to key words and compared. Tests of splitting and time-outs drive the
 * decoder directly, since the time reaches it only as an argument of Feed and Expire. The last
 * part asks the terminfo database what real terminals send and decodes that. A key word holds the
 * scan code in its high byte and the character in its low byte, so 0x1E61 is scan code 0x1E with
 * "a".
 */
#include "host/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/bios/key_words.h"
#include "pc/bios/mouse_driver.h"

namespace host {
namespace {

namespace keys = pc::keys;

// With a start other than zero, a deadline counted from zero cannot pass for one counted from the
// time of the feed.
constexpr pc::Nanos kStart = 1 * pc::kSecond;

// Nothing here lets time pass, so input that needs a time-out to resolve, such as a lone ESC,
// gives no event through this helper.
std::vector<InputEvent> DecodeEvents(const std::string& bytes) {
  KeyDecoder decoder;
  decoder.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), kStart);
  return decoder.TakeEvents();
}

// The key words of `bytes`; a mouse event shows as 0xFFFF so that it cannot pass for a key.
std::vector<uint16_t> KeysOf(const std::vector<InputEvent>& events) {
  std::vector<uint16_t> words;
  for (const InputEvent& e : events) {
    words.push_back(e.type == InputEvent::Type::Key ? e.keyWord : 0xFFFF);
  }
  return words;
}
std::vector<uint16_t> DecodeKeys(const std::string& bytes) {
  return KeysOf(DecodeEvents(bytes));
}

std::string Printable(const std::string& bytes) {
  std::string out;
  // The loop variable is unsigned because plain char may be signed, and bytes from 0x80 up would
  // then be negative and print wrongly. "\x1b[A" comes out as "\E[A".
  for (unsigned char b : bytes) {
    if (b == 0x1B) {
      out += "\\E";
    } else if (b < 0x20 || b >= 0x7F) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

// An empty word list means no event at all, not even a mouse one, because KeysOf would show that
// as 0xFFFF.
struct KeyCase {
  std::string bytes;
  std::vector<uint16_t> words;
};

void ExpectKeys(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    EXPECT_EQ(DecodeKeys(c.bytes), c.words) << Printable(c.bytes);
  }
}

TEST(KeyDecoder, FunctionKeys) {
  // The modifier parameter is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4. So 6 is Ctrl+Shift and
  // gives the Ctrl word, while 7 is Ctrl+Alt and gives the Alt word. In the rxvt forms the last
  // byte carries the modifier instead: "^" for Ctrl, "$" for Shift. A second ESC in front means
  // Alt.
  std::vector<KeyCase> cases = {
      {"\x1bOP", {keys::F(1)}},
      {"\x1bOQ", {keys::F(2)}},
      {"\x1bOR", {keys::F(3)}},
      {"\x1bOS", {keys::F(4)}},
      {"\x1b[15~", {keys::F(5)}},
      {"\x1b[17~", {keys::F(6)}},
      {"\x1b[18~", {keys::F(7)}},
      {"\x1b[19~", {keys::F(8)}},
      {"\x1b[20~", {keys::F(9)}},
      {"\x1b[21~", {keys::F(10)}},
      {"\x1b[23~", {0x8500}},
      {"\x1b[24~", {0x8600}},
      {"\x1b[1;2P", {0x5400}},
      {"\x1b[1;5P", {0x5E00}},
      {"\x1b[1;3P", {0x6800}},
      {"\x1b[1;6P", {0x5E00}},  // Ctrl wins over Shift
      {"\x1b[1;7P", {0x6800}},
      {"\x1b[15;5~", {keys::CtrlF(5)}},
      {"\x1b[21;2~", {keys::ShiftF(10)}},
      {"\x1b[23;2~", {0x8700}},
      {"\x1b[24;3~", {keys::AltF(12)}},
      {"\x1bO2P", {0x5400}},
      {"\x1b[11~", {keys::F(1)}},
      {"\x1b[14~", {keys::F(4)}},
      {"\x1b[11^", {keys::CtrlF(1)}},
      {"\x1b[23$", {keys::ShiftF(11)}},
      {"\x1b[25~", {keys::ShiftF(3)}},
      {"\x1b[34~", {keys::ShiftF(10)}},
      {"\x1b\x1b[15~", {keys::AltF(5)}},
      {"\x1b\x1bOP", {keys::AltF(1)}},
  };
  // The Linux console sends F1 to F5 as ESC [ [ A to E. A decoder that took the second bracket as
  // the end of the sequence would let the letter through as text.
  const char linuxFinals[] = "ABCDE";
  for (int n = 1; n <= 5; ++n) {
    cases.push_back({std::string("\x1b[[") + linuxFinals[n - 1], {keys::F(n)}});
  }
  ExpectKeys(cases);
}

TEST(KeyDecoder, CursorPad) {
  // The larger modifiers follow the same sum: 9 is 1+8, Meta, which counts as Alt; 65 is 1+64,
  // Caps Lock alone; 133 is 1+4+128, Ctrl with Num Lock, so it must give the same word as 5.
  ExpectKeys({
      {"\x1b[A", {keys::kUp}},
      {"\x1b[B", {keys::kDown}},
      {"\x1b[C", {keys::kRight}},
      {"\x1b[D", {keys::kLeft}},
      {"\x1bOA", {keys::kUp}},
      {"\x1bOD", {keys::kLeft}},
      {"\x1b[H", {keys::kHome}},
      {"\x1b[F", {keys::kEnd}},
      {"\x1bOH", {keys::kHome}},
      {"\x1bOF", {keys::kEnd}},
      {"\x1b[1~", {keys::kHome}},
      {"\x1b[4~", {keys::kEnd}},
      {"\x1b[7~", {keys::kHome}},
      {"\x1b[8~", {keys::kEnd}},
      {"\x1b[2~", {keys::kInsert}},
      {"\x1b[3~", {keys::kDelete}},
      {"\x1b[5~", {keys::kPageUp}},
      {"\x1b[6~", {keys::kPageDown}},
      // Shift gives the plain words.
      {"\x1b[1;2A", {keys::kUp}},
      {"\x1b[1;2H", {keys::kHome}},
      {"\x1b[6;2~", {keys::kPageDown}},
      {"\x1b[a", {keys::kUp}},
      {"\x1b[2$", {keys::kInsert}},
      // Ctrl.
      {"\x1b[1;5D", {0x7300}},
      {"\x1b[1;5C", {0x7400}},
      {"\x1b[1;5H", {0x7700}},
      {"\x1b[1;5F", {0x7500}},
      {"\x1b[5;5~", {0x8400}},
      {"\x1b[6;5~", {0x7600}},
      {"\x1b[1;5A", {keys::kCtrlUp}},
      {"\x1b[3;5~", {keys::kCtrlDelete}},
      {"\x1bOd", {0x7300}},
      {"\x1b[5^", {0x8400}},
      {"\x1b[1;6D", {0x7300}},
      // Alt, by modifier, by Meta and by an ESC in front.
      {"\x1b[1;3D", {0x9B00}},
      {"\x1b[1;9D", {0x9B00}},
      {"\x1b\x1b[D", {0x9B00}},
      {"\x1b[1;7H", {keys::kAltHome}},
      {"\x1b[6;3~", {keys::kAltPageDown}},
      {"\x1b\x1b[2~", {keys::kAltInsert}},
      // Caps Lock and Num Lock bits change nothing.
      {"\x1b[1;65A", {keys::kUp}},
      {"\x1b[1;133D", {0x7300}},
  });
}

TEST(KeyDecoder, EditingAndControlKeys) {
  // Two general forms carry a character code and a modifier in opposite order: "\x1b[97;5u" and
  // "\x1b[27;5;109~" are Ctrl+A and Ctrl+M. Keypad keys keep their own scan codes, so keypad 0 is
  // 0x5230. In "97;3:3" the number after the colon is the event type, and 3 is a release, which
  // must not type a second character.
  ExpectKeys({
      {"\r", {0x1C0D}},
      {"\x7f", {0x0E08}},
      {"\x08", {0x0E08}},
      {"\t", {0x0F09}},
      {"\x1b[Z", {0x0F00}},
      {"\x1b\t", {0x0F00}},
      {"\x1bOM", {0xE00D}},
      {"\x1b[57414u", {0xE00D}},
      {"\x1b[13u", {0x1C0D}},
      {"\x1b[27u", {keys::kEsc}},
      {"\x1b[127u", {0x0E08}},
      {"\x1b[9;2u", {0x0F00}},
      {"\x1b[27;5;13~", {0x1C0A}},
      {"\x03", {0x2E03}},
      {" ", {0x3920}},
      {"aZ~", {0x1E61, 0x2C5A, 0x297E}},
      {"\x1b[97;5u", {keys::Ctrl('a')}},
      {"\x1b[104;5u", {0x2308}},  // Ctrl+H, which a plain terminal sends as Backspace
      {"\x1b[27;5;109~", {0x320D}},
      {"\x1b[49;2u", {keys::ForChar('!')}},
      {"\x1b[97;2u", {keys::ForChar('A')}},
      {"\x1b[50;5u", {0x0300}},
      {"\x1bOp\x1bOw\x1bOk", {0x5230, 0x4737, 0x4E2B}},
      {"\x1b[57399u", {0x5230}},
      {"\x1b[57419u", {keys::kUp}},
      {"\x1b[97;3:3u", {}},  // a key release
  });
}

TEST(KeyDecoder, CtrlLetters) {
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    // For "c" the code is 99, and "\x1b[99;5u", "\x1b[27;5;99~" and the single byte 3 must all
    // give the same word.
    const uint16_t word = keys::Ctrl(letter);
    const std::string code = std::to_string(static_cast<int>(letter));
    std::vector<KeyCase> cases = {
        {"\x1b[" + code + ";5u", {word}},
        {"\x1b[27;5;" + code + "~", {word}},
    };
    // Backspace, Tab, Ctrl+Enter and Enter have these bytes to themselves.
    if (std::string("hijm").find(letter) == std::string::npos) {
      cases.push_back({std::string(1, static_cast<char>(letter - 'a' + 1)), {word}});
    }
    ExpectKeys(cases);
  }
}

TEST(KeyDecoder, AltLettersAndDigits) {
  // The literals are split after \x1b because a hex escape swallows every hex digit that follows
  // it, and "b" and "1" are hex digits. Alt words have no character byte, so "b" and "B" are both
  // 0x3000, and "!" equals "1" because they share a key.
  std::vector<KeyCase> cases = {
      {"\x1b"
       "b",
       {0x3000}},
      {"\x1b"
       "B",
       {0x3000}},
      {"\x1b"
       "1",
       {0x7800}},
      {"\x1b"
       "0",
       {0x8100}},
      {"\x1b"
       "!",
       {0x7800}},
      {"\x1b"
       "-",
       {0x8200}},
      {"\x1b[98;3u", {0x3000}},
      {"\x1b[27;3;49~", {0x7800}},
      {"\x1b\x7f", {0x0E00}},
      {"\x1b\r", {0x1C00}},
  };
  // Only lower case is looped over: a capital O after ESC starts a function key sequence and is
  // not Alt+O.
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    cases.push_back({std::string("\x1b") + letter, {keys::Alt(letter)}});
  }
  for (char digit = '0'; digit <= '9'; ++digit) {
    cases.push_back({std::string("\x1b") + digit, {keys::Alt(digit)}});
  }
  ExpectKeys(cases);
}

TEST(KeyDecoder, Utf8TextBecomesCodePage437) {
  // Characters beyond ASCII get scan code 0 and their code page 437 byte. C3 BC decodes to U+00FC,
  // which is byte 0x81 there, so the word is 0x0081. In the last row an ESC interrupts an
  // unfinished character and must still start its own sequence.
  ExpectKeys({
      {"\xC3\xBC", {0x0081}},                      // ü
      {"\xC3\x9C", {0x009A}},                      // Ü
      {"\xC3\x9F\xE2\x96\x91", {0x00E1, 0x00B0}},  // ß ░
      {"\xE2\x98\xBA", {0x0001}},                  // ☺
      {"\x1b\xC3\xBC", {0x0081}},                  // Alt with ü: the PC has no such key
      {"\xE2\x82\xAC", {}},                        // € has no cp437 byte
      {"\xF0\x9F\x98\x80", {}},                    // nor has an emoji
      // Invalid UTF-8 is dropped and never leaks bytes; what follows survives.
      {"\xC3"
       "a",
       {0x1E61}},
      {"\x80\xBF"
       "a",
       {0x1E61}},
      {"\xC0\xAF\xE0\x80\xAF", {}},  // overlong forms
      {"\xED\xA0\x80", {}},          // a surrogate
      {"\xF4\x90\x80\x80", {}},      // beyond U+10FFFF
      {"\xFF\xFE"
       "b",
       {0x3062}},
      {"\xE2\x98\x1b[A", {keys::kUp}},
  });
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  // The trailing "x" shows where the decoder stopped: ending too early leaks parameters as keys,
  // ending too late loses the 0x2D78. In the row with twelve parameters the "x" is the final byte
  // itself, so nothing remains. A hundred digits before "A" must neither overflow into a valid
  // number nor count as Up. "$" ends the rxvt form "\x1b[2$" but not the mode report, where "y"
  // does.
  ExpectKeys({
      {"\x1b[99~x", {0x2D78}},
      {"\x1b[?1;2cx", {0x2D78}},                   // a device attributes reply
      {"\x1b[200~ab\x1b[201~", {0x1E61, 0x3062}},  // paste brackets
      {"\x1b[Ix\x1b[O", {0x2D78}},                 // focus reports
      {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12x", {}},
      {"\x1b[" + std::string(100, '1') + "Ax", {0x2D78}},
      {"\x1bOzx", {0x2D78}},
      {"\x1b[[Zx", {0x2D78}},
      {"\x1b[1;2$y", {}},  // a mode report
      {"\x1b[12:3:4;5 qx", {0x2D78}},
      {"\x1b[1;2\x1b[B", {keys::kDown}},   // cut off by the next sequence
      {"\x1bOE\x1b[E\x1b[G", {}},          // keypad 5 without Num Lock
      {"\x1b[<0;1M", {}},                  // a mouse report short of a number
      {"\x1b[<65;3;3M\x1b[<64;3;3M", {}},  // wheel
  });
}

struct MouseCase {
  std::string bytes;
  std::vector<InputEvent> events;
};

// Columns and rows count from zero here, while the terminal's reports count from one.
InputEvent Mouse(int col, int row, uint8_t buttons) {
  InputEvent e;
  e.type = InputEvent::Type::Mouse;
  e.col = col, e.row = row, e.buttons = buttons;
  return e;
}

// The old report form sends button, column and row as single bytes offset by 32, with positions
// also counted from one. Cell (4, 2) is sent as 37 and 35, the characters "%" and "#".
std::string X10(int button, int col, int row) {
  return std::string("\x1b[M") + static_cast<char>(32 + button) + static_cast<char>(33 + col) +
         static_cast<char>(33 + row);
}

// The low two bits of the button number mean left, middle, right or none. Then 16 adds Ctrl, 32
// adds motion and 64 marks the wheel, which gives no event. So 35 is motion with nothing pressed.
TEST(KeyDecoder, MouseReports) {
  const uint8_t left = pc::kMouseLeft, right = pc::kMouseRight, middle = pc::kMouseMiddle;
  // The buttons field is the set held after the event, so letting go of left while right is down
  // leaves right. The old form's release, 3, does not say which button and clears the set. Its
  // bytes must be read as unsigned: 0xFF is 255-33, column 222. The form "\x1b[32;5;3M" offsets
  // only the button by 32, not the position.
  const MouseCase cases[] = {
      {"\x1b[<0;5;3M", {Mouse(4, 2, left)}},
      {"\x1b[<0;5;3M\x1b[<0;5;3m", {Mouse(4, 2, left), Mouse(4, 2, 0)}},
      {"\x1b[<0;1;1M\x1b[<32;2;1M\x1b[<32;3;2M",
       {Mouse(0, 0, left), Mouse(1, 0, left), Mouse(2, 1, left)}},
      {"\x1b[<2;80;25M", {Mouse(79, 24, right)}},
      {"\x1b[<1;10;10M", {Mouse(9, 9, middle)}},
      {"\x1b[<0;2;2M\x1b[<2;2;2M\x1b[<0;2;2m",
       {Mouse(1, 1, left), Mouse(1, 1, left | right), Mouse(1, 1, right)}},
      {"\x1b[<35;7;8M", {Mouse(6, 7, 0)}},
      {"\x1b[<16;300;100M", {Mouse(299, 99, left)}},  // Ctrl held: the same button
      {"\x1b[<64;5;5M\x1b[<65;5;5M", {}},
      {X10(0, 4, 2), {Mouse(4, 2, left)}},
      {X10(0, 4, 2) + X10(3, 4, 2), {Mouse(4, 2, left), Mouse(4, 2, 0)}},
      {X10(2, 0, 0) + X10(34, 1, 0), {Mouse(0, 0, right), Mouse(1, 0, right)}},
      {X10(64, 4, 2) + X10(65, 4, 2), {}},
      {"\x1b[M \xff\xff", {Mouse(222, 222, left)}},
      {"\x1b[32;5;3M\x1b[35;5;3M", {Mouse(4, 2, left), Mouse(4, 2, 0)}},
  };
  for (const MouseCase& c : cases) {
    const std::vector<InputEvent> got = DecodeEvents(c.bytes);
    // This has to stop the test, because the loop below indexes the expected events by the
    // positions of the received ones.
    ASSERT_EQ(got.size(), c.events.size()) << Printable(c.bytes);
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].type, InputEvent::Type::Mouse) << Printable(c.bytes);
      EXPECT_EQ(got[i].col, c.events[i].col) << Printable(c.bytes) << " #" << i;
      EXPECT_EQ(got[i].row, c.events[i].row) << Printable(c.bytes) << " #" << i;
      EXPECT_EQ(got[i].buttons, c.events[i].buttons) << Printable(c.bytes) << " #" << i;
    }
  }
}

TEST(KeyDecoder, SequencesSplitAtAnyByte) {
  const std::string inputs[] = {
      "\x1b[15;5~",
      "\x1b[[C",
      "\x1b\x1b[1;5D",
      "\x1b[<2;80;25M",
      X10(0, 4, 2),
      "\xC3\xBCz",
      "\x1b[57414u",
      "\x1bOM\x1b"
      "b",
      "\x1b[27;5;13~",
      "\xF0\x9F\x98\x80!",
  };
  for (const std::string& input : inputs) {
    const std::vector<uint16_t> whole = DecodeKeys(input);
    // Two empty results would compare equal and prove nothing, which is why the emoji, itself
    // without a key word, is followed by "!".
    ASSERT_FALSE(whole.empty()) << Printable(input);
    for (size_t split = 1; split < input.size(); ++split) {
      KeyDecoder decoder;
      const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
      decoder.Feed(bytes, split, kStart);
      // The gap of one millisecond has to stay below kEscTimeout, or a split right after ESC would
      // give an Esc key. Mouse input is compared only as 0xFFFF here, so positions are not
      // checked.
      decoder.Feed(bytes + split, input.size() - split, kStart + pc::kMillisecond);
      EXPECT_EQ(KeysOf(decoder.TakeEvents()), whole) << Printable(input) << " split " << split;
    }
  }
}

// Bytes fed at a time after the start; then the decoder is left alone until `expireAt`.
struct TimedCase {
  std::vector<std::pair<pc::Nanos, std::string>> feeds;
  pc::Nanos expireAt;
  std::vector<uint16_t> words;
};

TEST(KeyDecoder, LoneEscapeResolvesAfterItsTimeOut) {
  constexpr pc::Nanos t = KeyDecoder::kEscTimeout;
  // The time-out includes its last instant: at t a lone ESC is the Esc key, at t - 1 it is still
  // pending. Feed applies it as well, so a "b" arriving at t is a plain "b", not Alt+B. Each new
  // byte restarts the wait: in the row with "[" at t / 2 and "A" at t, "A" comes t after ESC but
  // only t / 2 after "[", and Up is recognised.
  const TimedCase cases[] = {
      {{{0, "\x1b"}}, t, {keys::kEsc}},
      {{{0, "\x1b"}}, t - 1, {}},
      {{{0, "\x1b"}, {t / 2, "b"}}, 10 * t, {0x3000}},
      {{{0, "\x1b"}, {t, "b"}}, 10 * t, {keys::kEsc, 0x3062}},
      {{{0, "\x1b\x1b"}}, t, {keys::kEsc, keys::kEsc}},
      {{{0,
         "\x1b\x1b"
         "b"}},
       t,
       {keys::kEsc, 0x3000}},
      {{{0, "\x1b"}, {t / 2, "["}, {t, "A"}}, 10 * t, {keys::kUp}},
      // A cut-off sequence yields no key, and what comes after is read afresh.
      {{{0, "\x1b["}}, t, {}},
      {{{0, "\x1b[1;5"}, {2 * t, "A"}}, 10 * t, {0x1E41}},
      {{{0, "\x1bO"}}, t, {}},
      {{{0, "\x1b[<0;5"}}, t, {}},
      {{{0, "\x1b[M ("}}, t, {}},
      {{{0, "\xE2\x98"}, {2 * t, "\xBA"}}, 10 * t, {}},
  };
  for (const TimedCase& c : cases) {
    KeyDecoder decoder;
    std::string all;
    for (const auto& [at, bytes] : c.feeds) {
      decoder.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), kStart + at);
      all += bytes;
    }
    decoder.Expire(kStart + c.expireAt);
    EXPECT_EQ(KeysOf(decoder.TakeEvents()), c.words) << Printable(all) << " @" << c.expireAt;
  }
}

TEST(KeyDecoder, DeadlineOnlyWhileSomethingIsPartial) {
  KeyDecoder decoder;
  const uint8_t esc[] = {0x1b, '['};
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
  decoder.Feed(esc, 1, kStart);
  EXPECT_EQ(decoder.Deadline(), kStart + KeyDecoder::kEscTimeout);
  decoder.Feed(esc + 1, 1, kStart + pc::kMillisecond);
  // The deadline moves with the latest byte and is not fixed by the ESC that opened the sequence.
  EXPECT_EQ(decoder.Deadline(), kStart + pc::kMillisecond + KeyDecoder::kEscTimeout);
  const uint8_t up = 'A';
  decoder.Feed(&up, 1, kStart + 2 * pc::kMillisecond);
  // The finished key is still waiting to be taken, yet there is no deadline: only partial input
  // sets one.
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
  EXPECT_EQ(KeysOf(decoder.TakeEvents()), std::vector<uint16_t>{keys::kUp});
  EXPECT_TRUE(decoder.TakeEvents().empty());
}

}  // namespace
}  // namespace host

// term.h defines a macro for every capability name (buttons, lines, tab …), so it comes after
// everything that could use such a name.
#include <curses.h>
#include <term.h>

namespace host {
namespace {

// The key word a terminal's key capability stands for; 0 for one that gives no key (the mouse
// prefix, keypad 5 without Num Lock).
std::optional<uint16_t> ExpectedForCapability(const std::string& term, const std::string& cap) {
  struct Named {
    const char* cap;
    uint16_t word;
  };
  // The capitalised names and kri and kind are shifted keys, which give the plain cursor words.
  // The ka, kb and kc names are keypad positions and expect digits, such as 0x4737 for 7.
  static const Named kNamed[] = {
      {"kbs", keys::kBackspace},
      {"kcbt", keys::kShiftTab},
      {"kent", keys::kKeypadEnter},
      {"kcuu1", keys::kUp},
      {"kcud1", keys::kDown},
      {"kcuf1", keys::kRight},
      {"kcub1", keys::kLeft},
      {"khome", keys::kHome},
      {"kend", keys::kEnd},
      {"kich1", keys::kInsert},
      {"kdch1", keys::kDelete},
      {"kpp", keys::kPageUp},
      {"knp", keys::kPageDown},
      {"kri", keys::kUp},
      {"kind", keys::kDown},
      {"kLFT", keys::kLeft},
      {"kRIT", keys::kRight},
      {"kHOM", keys::kHome},
      {"kEND", keys::kEnd},
      {"kIC", keys::kInsert},
      {"kDC", keys::kDelete},
      {"kPRV", keys::kPageUp},
      {"kNXT", keys::kPageDown},
      {"ka1", 0x4737},
      {"ka3", 0x4939},
      {"kb2", 0x4C35},
      {"kc1", 0x4F31},
      {"kc3", 0x5133},
      {"kbeg", 0},
      {"kmous", 0},
      {"kspd", keys::Ctrl('z')},
  };
  // This must come before the table, which would answer 0x4C35, the digit 5, for this terminal
  // too.
  if (term == "linux" && cap == "kb2") return 0;
  for (const Named& n : kNamed) {
    if (cap == n.cap) return n.word;
  }
  if (cap.size() < 3 || cap.compare(0, 2, "kf") != 0) return std::nullopt;
  const int n = std::stoi(cap.substr(2));
  // Terminfo numbers modified function keys on in blocks of twelve. For kf27, 26 % 12 + 1 is 3 and
  // 26 / 12 is 2, so it is Ctrl+F3. Block 3 is Ctrl+Shift, where Ctrl wins again.
  const int key = (n - 1) % 12 + 1;
  // The Linux console's F13..F20 are Shift+F3..F10: Shift+F1 and F2 are its F11 and F12.
  if (term == "linux" && n >= 13) return keys::ShiftF(n - 10);
  switch ((n - 1) / 12) {
    case 0:
      return keys::F(key);
    case 1:
      return keys::ShiftF(key);
    case 2:
    case 3:
      return keys::CtrlF(key);
    default:
      return keys::AltF(key);
  }
}

// xterm's extra names: kUP5 is Ctrl+Up, 3 Alt, 4 Alt+Shift, 6 Ctrl+Shift, 7 Ctrl+Alt.
struct ModifiedKey {
  const char* base;
  uint16_t plain, ctrl, alt;
};
constexpr ModifiedKey kModifiedKeys[] = {
    {"kUP", keys::kUp, keys::kCtrlUp, keys::kAltUp},
    {"kDN", keys::kDown, keys::kCtrlDown, keys::kAltDown},
    {"kLFT", keys::kLeft, keys::kCtrlLeft, keys::kAltLeft},
    {"kRIT", keys::kRight, keys::kCtrlRight, keys::kAltRight},
    {"kHOM", keys::kHome, keys::kCtrlHome, keys::kAltHome},
    {"kEND", keys::kEnd, keys::kCtrlEnd, keys::kAltEnd},
    {"kIC", keys::kInsert, keys::kCtrlInsert, keys::kAltInsert},
    {"kDC", keys::kDelete, keys::kCtrlDelete, keys::kAltDelete},
    {"kPRV", keys::kPageUp, keys::kCtrlPageUp, keys::kAltPageUp},
    {"kNXT", keys::kPageDown, keys::kCtrlPageDown, keys::kAltPageDown},
};

const char* Capability(const char* name) {
  const char* value = tigetstr(name);
  // tigetstr returns null for an absent capability and -1 for a name that is no string capability.
  // Both become null, so callers need one test and never read through the -1.
  return value == nullptr || value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

class TerminfoKeys : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminfoKeys, EveryKeyTheTerminalNamesDecodes) {
  const std::string term = GetParam();
  // This must precede setupterm, which otherwise drops names such as kUP5 while loading the entry.
  use_extended_names(TRUE);
  int error = 0;
  // With an error pointer given, setupterm returns a failure for an unknown terminal; with null it
  // would print a message and end the whole test program.
  ASSERT_EQ(setupterm(term.c_str(), -1, &error), OK) << term << " not in the terminfo database";
  int checked = 0;
  // strnames lists only the standard names and ends with null. The extended ones are asked for by
  // name in the second loop.
  for (int i = 0; strnames[i] != nullptr; ++i) {
    const std::string cap = strnames[i];
    const char* value = cap[0] == 'k' ? Capability(strnames[i]) : nullptr;
    if (value == nullptr) continue;
    const std::optional<uint16_t> expected = ExpectedForCapability(term, cap);
    if (!expected) {
      // A key capability without an expectation fails the test and is not skipped, so a newer
      // terminfo entry cannot go unchecked unnoticed.
      ADD_FAILURE() << term << ": no expectation for " << cap << " = " << Printable(value);
      continue;
    }
    // An expected 0 stands for no key, so it becomes an empty list and not a list holding the word
    // 0.
    const std::vector<uint16_t> want =
        *expected ? std::vector<uint16_t>{*expected} : std::vector<uint16_t>{};
    EXPECT_EQ(DecodeKeys(value), want) << term << " " << cap << " = " << Printable(value);
    ++checked;
  }
  for (const ModifiedKey& key : kModifiedKeys) {
    for (int mod = 2; mod <= 7; ++mod) {
      const std::string cap = key.base + std::to_string(mod);
      const char* value = Capability(cap.c_str());
      if (value == nullptr) continue;
      // The suffix uses the same 1-plus-bits sum, and Alt is tested first so that it wins over
      // Ctrl. For 7, 6 & 2 is set and gives Alt; for 6, 5 & 2 is clear and 5 & 4 gives Ctrl; for
      // 2, neither is set and the plain word is right.
      const uint16_t want = (mod - 1) & 2 ? key.alt : (mod - 1) & 4 ? key.ctrl : key.plain;
      EXPECT_EQ(DecodeKeys(value), std::vector<uint16_t>{want})
          << term << " " << cap << " = " << Printable(value);
      ++checked;
    }
  }
  // Missing capabilities are skipped silently, so without this floor a nearly empty terminal entry
  // would pass.
  EXPECT_GE(checked, 20) << term;
  // Frees the entry that setupterm made current, since each parameter loads its own.
  del_curterm(cur_term);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminfoKeys,
                         ::testing::Values("xterm-256color", "tmux-256color", "screen", "linux"),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "xterm-256color" becomes "xterm_256color".
                           std::string name = info.param;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace host
