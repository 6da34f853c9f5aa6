/*
 * Checks how the toolkit learns the screen's layout and turns a row and column into a video memory
 * offset. DetectScreen refreshes the toolkit's own screen record and returns its address;
 * GetVideoSegment detects only while the record has no segment, so a later mode change needs a new
 * DetectScreen. CellAddress is tested against computed offsets and against the cell the adapter
 * really shows.
 */
#include "toolkit/screen_info.h"

#include <gtest/gtest.h>

#include "toolkit_fixture.h"

namespace toolkit {
namespace {

struct DetectCase {
  const char* name;
  pc::AdapterKind adapter;
  uint8_t mode;
  int rows;
  // The initialisers below go by position: display type, mode, page, rows, columns, segment.
  ScreenInfo expected;
};

const DetectCase kDetectCases[] = {
    {"VGA 80x25 colour", pc::AdapterKind::Vga, 3, 25, {8, 3, 0, 25, 80, 0xB800}},
    {"VGA 80x50", pc::AdapterKind::Vga, 3, 50, {8, 3, 0, 50, 80, 0xB800}},
    {"VGA monochrome", pc::AdapterKind::Vga, 7, 25, {7, 7, 0, 25, 80, 0xB000}},
    {"VGA 40 columns", pc::AdapterKind::Vga, 1, 25, {8, 1, 0, 25, 40, 0xB800}},
    {"EGA 43 rows", pc::AdapterKind::Ega, 3, 43, {4, 3, 0, 43, 80, 0xB800}},
    {"MDA", pc::AdapterKind::Mda, 7, 25, {1, 7, 0, 25, 80, 0xB000}},
    {"CGA 40 columns", pc::AdapterKind::Cga, 1, 25, {2, 1, 0, 25, 40, 0xB800}},
};

TEST(DetectScreen, ReportsEachAdapterAndMode) {
  for (const DetectCase& c : kDetectCases) {
    ToolkitFixture f;
    f.tm->video().SetAdapter(c.adapter);
    f.tm->video().SetMode(c.mode, c.rows);
    const ScreenInfo* s = DetectScreen(f.tk);
    ASSERT_EQ(s, &f.tk.screen);
    EXPECT_EQ(s->displayType, c.expected.displayType) << c.name;
    EXPECT_EQ(s->mode, c.expected.mode) << c.name;
    EXPECT_EQ(s->page, c.expected.page) << c.name;
    EXPECT_EQ(s->rows, c.expected.rows) << c.name;
    EXPECT_EQ(s->columns, c.expected.columns) << c.name;
    EXPECT_EQ(s->segment, c.expected.segment) << c.name;
  }
}

TEST(DetectScreen, AnOldBiosKeepsTwentyFiveRowsWhateverTheRowsByteHolds) {
  ToolkitFixture f;
  f.tm->video().SetAdapter(pc::AdapterKind::Cga);
  // On newer adapters this byte holds the number of rows less one, so trusting 49 here would give
  // 50 rows.
  f.tm->memory().WriteByte(0x40, 0x84, 49);  // a stale byte an old BIOS never sets
  EXPECT_EQ(DetectScreen(f.tk)->rows, 25);
}

TEST(GetVideoSegment, DetectsOnFirstUseOnly) {
  ToolkitFixture f;
  // Segment 0 marks a record that has not been filled yet.
  EXPECT_EQ(f.tk.screen.segment, 0);
  EXPECT_EQ(GetVideoSegment(f.tk), 0xB800);
  f.tm->video().SetMode(7);  // a later mode change is seen only by a new detection
  EXPECT_EQ(GetVideoSegment(f.tk), 0xB800);
  EXPECT_EQ(DetectScreen(f.tk)->segment, 0xB000);
}

struct OffsetCase {
  uint8_t mode;
  uint8_t page;
  int16_t row, col;
  uint16_t offset, bytesPerRow;
};

// The offset is the page start plus row times bytes per row plus two bytes per column: 24 * 160 +
// 79 * 2 = 3998. Pages start 4096 bytes apart at 80 columns and 2048 at 40.
TEST(CellAddress, FollowsWidthPageAndTheLowByteOfTheRow) {
  const OffsetCase cases[] = {
      {3, 0, 24, 79, 3998, 160},             // last cell of an 80x25 page
      {3, 1, 0, 0, 4096, 160},               // page 1 at 80 columns
      {1, 1, 2, 5, 2048 + 160 + 10, 80},     // 40 columns, page 1
      {1, 0, 24, 39, 24 * 80 + 78, 80},      // last cell of a 40x25 page
      {3, 0, 256 + 3, 1, 3 * 160 + 2, 160},  // row 259 counts as row 3
  };
  for (const OffsetCase& c : cases) {
    ToolkitFixture f;
    f.tm->video().SetMode(c.mode);
    pc::Regs page;
    // INT 10h function 05h selects the active page named in AL. No detection is requested here, so
    // CellAddress has to come by the width and page without the test's help.
    page.ax = static_cast<uint16_t>(0x0500 | c.page);
    f.tm->Int86(0x10, page);
    const CellPlace place = CellAddress(f.tk, c.row, c.col);
    EXPECT_EQ(place.offset, c.offset) << c.row << "," << c.col << " page " << int(c.page);
    EXPECT_EQ(place.bytesPerRow, c.bytesPerRow);
  }
}

TEST(CellAddress, MatchesWhereTheAdapterShowsTheCell) {
  ToolkitFixture f;
  f.tm->video().SetMode(1);
  const CellPlace place = CellAddress(f.tk, 7, 33);
  // The word holds attribute 1E above the character 'A'. It is written at 7 * 80 + 33 * 2 = 626
  // and read back through the adapter, which checks the offset independently.
  f.tm->memory().WriteWord(0xB800, place.offset, 0x1E41);
  EXPECT_EQ(f.CellAt(7, 33), 0x1E41);
}

}  // namespace
}  // namespace toolkit
