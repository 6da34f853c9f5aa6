/*
 * Calls the video BIOS through interrupt 10h on a test machine and checks the returned registers,
 * the BIOS data area, the text cells and the machine's view. Each machine is built fresh, one per
 * table row where a test has a table, so no mode, cursor or text carries over. The later tests
 * follow the cursor and teletype output through scrolling and wrapping.
 */
#include "pc/bios/video.h"

#include <gtest/gtest.h>

#include "pc/bios/bios_data_area.h"
#include "support/test_machine.h"

namespace pc {
namespace {

// AH selects the function and AL carries its argument, both packed in ax; results are read from
// the returned copy of the registers.
Regs Int10(Machine& m, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  m.Int86(0x10, r);
  return r;
}

TEST(VideoBios, ModesReportTheirGeometryAndSegment) {
  struct Case {
    AdapterKind adapter;
    uint8_t mode;
    int rows;
    uint8_t columns;
    uint16_t segment;
    uint8_t lastRow;
    uint16_t displayCode;  // BL of 1Ah, 0 when the BIOS does not answer it
    bool egaAnswers;
  };
  const Case cases[] = {
      {AdapterKind::Vga, 3, 25, 80, 0xB800, 24, 8, true},
      {AdapterKind::Vga, 3, 50, 80, 0xB800, 49, 8, true},
      {AdapterKind::Vga, 7, 25, 80, 0xB000, 24, 7, true},
      {AdapterKind::Vga, 1, 25, 40, 0xB800, 24, 8, true},
      {AdapterKind::Ega, 3, 43, 80, 0xB800, 42, 0, true},
      {AdapterKind::Mda, 7, 25, 80, 0xB000, 24, 0, false},
  };
  for (const Case& c : cases) {
    TestMachine tm;
    Machine& m = tm.machine();
    m.video().SetAdapter(c.adapter);
    m.video().SetMode(c.mode, c.rows);
    const Regs mode = Int10(m, 0x0F00);
    EXPECT_EQ(mode.al(), c.mode);
    EXPECT_EQ(mode.ah(), c.columns);
    EXPECT_EQ(mode.bh(), 0);
    EXPECT_EQ(m.video().segment(), c.segment);
    EXPECT_EQ(m.memory().ReadByte(bda::kSegment, bda::kLastRow), c.lastRow);
    const Regs dcc = Int10(m, 0x1A00);
    EXPECT_EQ(dcc.al() == 0x1A, c.displayCode != 0);
    if (c.displayCode) {
      EXPECT_EQ(dcc.bl(), c.displayCode);
    }
    // BL=10h asks for the EGA information. A BIOS without this call leaves BL at 10h, so a changed
    // BL is the sign of an answer.
    const Regs ega = Int10(m, 0x1200, 0x0010);
    EXPECT_EQ(ega.bl() != 0x10, c.egaAnswers);
  }
}

TEST(VideoBios, PagesAreSizedByTheMode) {
  struct Case {
    uint8_t mode;
    int rows;
    uint16_t pageSize;
  };
  // A page is rows x columns x 2 bytes, rounded up: 25 x 40 x 2 = 2000 gives 2048, and 50 x 80 x 2
  // = 8000 gives 8192. Page 1 follows page 0 directly, so its offset is one page size.
  for (const Case& c :
       {Case{1, 25, 2048}, Case{3, 25, 4096}, Case{7, 25, 4096}, Case{3, 50, 8192}}) {
    TestMachine tm;
    tm->video().SetMode(c.mode, c.rows);
    EXPECT_EQ(tm->memory().ReadWord(bda::kSegment, bda::kPageSize), c.pageSize) << int(c.mode);
    EXPECT_EQ(tm->video().PageOffset(1), c.pageSize);
  }
}

TEST(VideoBios, CgaAnswersNeitherDisplayCombinationNorEgaInformation) {
  TestMachine tm;
  tm->video().SetAdapter(AdapterKind::Cga);
  tm->video().SetMode(3);
  EXPECT_NE(Int10(tm.machine(), 0x1A00).al(), 0x1A);
  EXPECT_EQ(Int10(tm.machine(), 0x1200, 0x0010).bl(), 0x10);
}

TEST(VideoBios, CursorPositionAndShapeRoundTrip) {
  TestMachine tm;
  Machine& m = tm.machine();
  Int10(m, 0x0200, 0, 0, 0x0C22);  // row 12, column 34
  Int10(m, 0x0100, 0, 0x2000);
  const Regs r = Int10(m, 0x0300);
  EXPECT_EQ(r.dh(), 12);
  EXPECT_EQ(r.dl(), 34);
  EXPECT_EQ(r.cx, 0x2000);
  const VideoView view = m.View();
  EXPECT_EQ(view.cursorRow, 12);
  EXPECT_EQ(view.cursorCol, 34);
  EXPECT_EQ(view.cursorShape, 0x2000);
}

TEST(VideoBios, TeletypeHandlesControlsAndScrollsTheScreen) {
  TestMachine tm;
  Machine& m = tm.machine();
  int bells = 0;
  struct CountingScreen : Screen {
    int* bells;
    void Show(const VideoView&) override {}
    void Bell() override { ++*bells; }
    void Tone(unsigned) override {}
  } screen;
  screen.bells = &bells;
  m.SetScreen(&screen);
  // The backspace only moves the cursor, so X replaces b and row 0 reads "aX".
  for (char ch : std::string("ab\bX\r\nline2\a"))
    Int10(m, 0x0E00 | static_cast<uint8_t>(ch));
  EXPECT_EQ(tm.Row(0).substr(0, 3), "aX ");
  EXPECT_EQ(tm.Row(1).substr(0, 5), "line2");
  EXPECT_EQ(bells, 1);

  m.video().PutCell(24, 0, 'Z', 0x1E);
  Int10(m, 0x0200, 0, 0, 0x1800);  // row 24, column 0
  // A line feed on the last row scrolls by one: line2 goes from row 1 to row 0, Z from row 24 to
  // row 23.
  Int10(m, 0x0E0A);
  EXPECT_EQ(tm.Row(0).substr(0, 5), "line2");
  EXPECT_EQ(tm.Char(23, 0), 'Z');
  EXPECT_EQ(tm.Attr(24, 0), 0x1E) << "the new row takes the attribute under the cursor";
  // The local screen is destroyed before the machine, so it is detached first.
  m.SetScreen(nullptr);
}

TEST(VideoBios, TeletypeWrapsAtTheRightEdge) {
  TestMachine tm;
  Machine& m = tm.machine();
  Int10(m, 0x0200, 0, 0, 0x004F);  // row 0, column 79
  Int10(m, 0x0E00 | 'a');
  Int10(m, 0x0E00 | 'b');
  EXPECT_EQ(tm.Char(0, 79), 'a');
  EXPECT_EQ(tm.Char(1, 0), 'b');
}

}  // namespace
}  // namespace pc
