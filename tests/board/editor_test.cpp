/*
 * Drives the board's text editor through the serial line and compares the exact bytes it sends
 * back, control bytes included. EnterWithText brings the board to a known state, text "AB", "C"
 * with the cursor after the C, and the tests continue from there. Those that use the device
 * question type kPatch first, while the monitor is still at its prompt.
 */
#include <string>

#include "board_fixture.h"

namespace board {
namespace {

// Keys for the monitor's M command: the address FC87, mode H, five data bytes, and ESC at the end.
const std::string kPatch = "M\rFC87\rH\r43 00 C3 52 00 \r\x1b";

class EditorTest : public BoardTest {
 protected:
  // Enters the editor and types two lines: "AB", "C".
  void EnterWithText() {
    EXPECT_EQ(Dialogue("E\r"), "E\r\n\r\n--- EDIT-BUFFER ---\r\n\x1A\r");
    Type("AB\rC");
    Take();
  }
};

TEST_F(EditorTest, KeepsItsTextInMemoryAndDrawsWithThePcsControlBytes) {
  EnterWithText();
  // Lines are separated by a single CR and the text ends with 00. The length 5 is given because
  // the literal itself contains that zero.
  EXPECT_EQ(std::string(board_->memory().begin() + 0x4000, board_->memory().begin() + 0x4005),
            std::string("AB\rC\0", 5));
  // Up: one 0B; line start: 07 0C puts the cursor back to column 0 with CR.
  EXPECT_EQ(Dialogue("\x0b"), "\x0b");
  EXPECT_EQ(Dialogue("\x07\x12"), "\x0c");
  EXPECT_EQ(Dialogue("\x07\x0c"), "\r");
  // Delete at the cursor redraws the line and clears its end.
  EXPECT_EQ(Dialogue("\x12"), "\rB~\r");
  // Leaving the editor prints the monitor prompt; the text stays.
  EXPECT_EQ(Dialogue("\x0e"), "\n\rKMD >");
  EXPECT_EQ(Dialogue("E\r"),
            "E\r\n\r\n--- EDIT-BUFFER ---\r\n\x1A"
            "B\r\nC\r\x0b");
}

TEST_F(EditorTest, DeviceQuestionNeedsThePatch) {
  EnterWithText();
  EXPECT_EQ(Dialogue("\x13"),
            "\r\n*** KASSETTE NICHT BEREIT\x1A"
            "AB\r\nC\r\x0c");
}

TEST_F(EditorTest, DeviceQuestionSavesTheTextAsIntelHex) {
  Type(kPatch);
  EnterWithText();
  EXPECT_EQ(Dialogue("\x13"), ">");
  EXPECT_EQ(Dialogue("C"), "") << "the device letter is taken without an echo";
  EXPECT_EQ(Dialogue("s"), "\r\n> SAVE\r\n");
  // The record holds 05 bytes from 4000: 41 42 0D 43 and the closing 00. Count, address, type and
  // data add up to 118 hex, and E8 brings the low byte to zero.
  EXPECT_EQ(Dialogue(" "),
            "\r\n:0540000041420D4300E8\r\n:00000001FF\n\r\x1A"
            "AB\r\nC\r\x0c");
}

TEST_F(EditorTest, CtrlBThenSOpensTheQuestionAndOnlyCIsAccepted) {
  Type(kPatch);
  EnterWithText();
  EXPECT_EQ(Dialogue("\x02S"), ">");
  EXPECT_EQ(Dialogue("X"),
            "\r\n*** NUR C MOEGLICH\x1A"
            "AB\r\nC\r\x0c");
  // The literal is split because C and E are hex digits and would otherwise join the \x13 escape.
  EXPECT_EQ(Dialogue("\x13"
                     "CE"),
            ">\r\n> ENDE\r\n\x1A"
            "AB\r\nC\r\x0c");
}

TEST_F(EditorTest, DeviceQuestionLoadsIntelHexIntoTheText) {
  Type(kPatch);
  EnterWithText();
  EXPECT_EQ(Dialogue("\x13"
                     "Cl"),
            ">\r\n> LOAD\r\n");
  // Three bytes, 58 59 0D, replace "AB" and its CR at 4000 to 4002; the C behind them stays, so
  // the text becomes "XY", "C".
  EXPECT_EQ(Dialogue(" :0340000058590DFF\n:00000001FF\n"),
            "\r\nGELADEN: 4000-4002\n\r\x1A"
            "XY\r\nC\r\x0b");
}

TEST_F(EditorTest, PrintsBetweenTwoClearScreens) {
  EnterWithText();
  EXPECT_EQ(Dialogue("\x04"), "\r\nDRUCKEN (D)?");
  EXPECT_EQ(Dialogue("d"),
            "\x1A"
            "AB\r\nC\r\n\x1A\x1A"
            "AB\r\nC\r\x0c");
  EXPECT_EQ(Dialogue("\x01"
                     "3"),
            "AB\r\nC\r\n\x1A"
            "AB\r\nC\r\x0c");
}

}  // namespace
}  // namespace board
