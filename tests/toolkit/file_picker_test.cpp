#include "toolkit/file_picker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "pc/bios/mouse_driver.h"
#include "pc/bios/screen.h"
#include "pc/dos_fixture.h"
#include "support/screen_script.h"
#include "toolkit/cursor.h"
#include "toolkit/mouse.h"
#include "toolkit/toolkit.h"

namespace toolkit {
namespace {

using pc::kMillisecond;
using pc::kSecond;

// The application's picker: rows 5-17, the whole width. Its path line is row 6 from column 7,
// the list's entries rows 8-12 from column 3 (14 cells a column with 8.3 names), the buttons
// row 15: LOAD at columns 5-12, CANCEL at 17-26.
constexpr int kPathRow = 6;
constexpr int kPathCol = 7;
constexpr int kFirstEntryRow = 8;
constexpr int kEntryCol = 3;
constexpr int kButtonRow = 15;
constexpr int kLoadCol = 6;
constexpr int kCancelCol = 20;
constexpr int kNoteRow = 14;

// Drive C: on a temporary directory, a toolkit, the caller's path buffer, and the tones played.
struct PickerFixture : pc::DosFixture {
  class Speaker : public pc::Screen {
   public:
    explicit Speaker(PickerFixture& f) : f_(f) {}
    // What the host last drew: before a wait, or before a host call that may take long.
    void Show(const pc::VideoView& view) override { Keep(view); }
    void ShowNow(const pc::VideoView& view) override { Keep(view); }
    void Keep(const pc::VideoView& view) {
      f_.shown.clear();
      for (int i = 0; i < view.columns * view.rows; ++i)
        f_.shown += static_cast<char>(view.cells[2 * i]);
    }
    void Bell() override {}
    void Tone(unsigned hertz) override {
      if (hertz != 0) f_.tones.push_back(hertz);
    }

   private:
    PickerFixture& f_;
  };

  dosrt::ExitList exits;
  Toolkit tk{tm.machine(), exits};
  std::array<char, 160> path{};
  std::vector<unsigned> tones;
  std::string shown;  // the cells' characters the host last drew
  Speaker speaker{*this};
  pc::ScreenScript script{tm};
  int16_t result = 99;

  explicit PickerFixture(pc::HostFileIo* io = nullptr) : pc::DosFixture(io) {
    tm->SetScreen(&speaker);
    // C:\WORK holds two files and a subdirectory with one file of its own.
    root.Write("WORK/a.com", "program a");
    root.Write("WORK/B.TXT", "text b");
    root.Write("WORK/SRC/X.COM", "program x");
    root.Write("WORK/SRC/Y.ASM", "source y");
  }
  ~PickerFixture() { tm->SetScreen(nullptr); }

  void SetPath(const std::string& text) {
    path.fill('\0');
    std::memcpy(path.data(), text.data(), text.size());
  }
  std::string Path() const { return path.data(); }
  // The buffer holds `text`, then zeros to its end.
  void ExpectPathBytes(const std::string& text) const {
    EXPECT_EQ(Path(), text);
    for (size_t i = text.size(); i < path.size(); ++i)
      ASSERT_EQ(path[i], '\0') << "byte " << i << " after \"" << text << "\"";
  }
  void ChangeDir(const std::string& dir) { ASSERT_TRUE(Path(0x3B, dir).ok); }
  using pc::DosFixture::Path;

  // Runs the picker with the script beside it; false when it did not close in time.
  bool Run(pc::Nanos limit = 30 * kSecond) {
    const bool closed =
        script.Run([&] { result = RunFilePicker(tk, 0x17, 0x70, path.data()); }, limit);
    EXPECT_TRUE(script.done()) << script.Screen();
    return closed;
  }
  // The text of `count` cells of a row.
  std::string Cells(int row, int col, int count) const {
    return tm.Row(row).substr(static_cast<size_t>(col), static_cast<size_t>(count));
  }
  std::string Entry(int row, int column) const {
    std::string text = Cells(kFirstEntryRow + row, kEntryCol + column * 14, 13);
    while (!text.empty() && text.back() == ' ')
      text.pop_back();
    return text;
  }
  int16_t Focus() const { return tk.picker.state.current; }
  const char* CurrentEntry() const {
    const ListView& list = tk.picker.names;
    return list.current < tk.dir.dirCount ? tk.dir.dirNames[static_cast<size_t>(list.current)] : "";
  }
  // The picker's beeps: 440 Hz as the timer's divisor gives it.
  size_t Beeps() const {
    return static_cast<size_t>(std::count_if(
        tones.begin(), tones.end(), [](unsigned hz) { return hz / 10 == 44 || hz == 439; }));
  }
  // Waits until the picker has drawn its buttons, the last step of opening.
  pc::ScreenScript& Opened() {
    return script.WaitFor("the picker", [this] { return script.ScreenHas("\xF0 CANCEL \xF0"); });
  }
  pc::ScreenScript& Check(const std::string& what, std::function<void()> check) {
    return script.Do(what, std::move(check));
  }
  // A press and, a little later, its release.
  pc::ScreenScript& Press(int col, int row, pc::Nanos held = 50 * kMillisecond) {
    return script
        .Do("press",
            [=, this] {
              tm.MouseMove(col, row);
              tm.MousePress(pc::kMouseLeft, col, row);
              tm.MouseRelease(pc::kMouseLeft, col, row, held);
            })
        .Pause(held + 150 * kMillisecond);
  }
};

TEST(FilePicker, AnEmptyPathOpensOnTheCurrentDirectory) {
  PickerFixture f;
  f.ChangeDir("WORK");
  f.script.WaitFor("the list", [&] { return f.script.ScreenHas("A.COM"); });
  f.Check("the opened picker", [&] {
    EXPECT_EQ(f.Cells(kPathRow, 2, 4), "DIR:");
    EXPECT_EQ(f.Cells(kPathRow, kPathCol, 12), "C:\\WORK\\*.* ");
    EXPECT_EQ(f.tk.picker.pathLine.cursor, 11) << "behind the last character";
    EXPECT_EQ(GetCursorRow(f.tk), kPathRow);
    EXPECT_EQ(GetCursorCol(f.tk), kPathCol + 11);
    EXPECT_EQ(f.Entry(0, 0), "A.COM");
    EXPECT_EQ(f.Entry(1, 0), "B.TXT");
    EXPECT_EQ(f.Entry(2, 0), "<..");
    EXPECT_EQ(f.Entry(3, 0), "<SRC");
    EXPECT_EQ(f.tm.Attr(kFirstEntryRow, kEntryCol), 0x70) << "the current entry";
    EXPECT_EQ(f.tm.Attr(kFirstEntryRow + 1, kEntryCol), 0x17);
    // The frame, the buttons with LOAD as the default, the empty note row.
    EXPECT_EQ(f.tm.Char(5, 0), 0xC9);
    EXPECT_EQ(f.tm.Char(17, 79), 0xBC);
    EXPECT_EQ(f.Cells(kButtonRow, 5, 8), "\xF0 LOAD \xF0");
    EXPECT_EQ(f.tm.Attr(kButtonRow, 5), 0x70);
    EXPECT_EQ(f.Cells(kButtonRow, 17, 10), "\xF0 CANCEL \xF0");
    EXPECT_EQ(f.tm.Attr(kButtonRow, 17), 0x17);
    EXPECT_EQ(f.Cells(kNoteRow, 2, 76), std::string(76, ' '));
    EXPECT_EQ(f.Focus(), kPickerPathLine);
  });
  f.script.Key(KeyEsc);
  ASSERT_TRUE(f.Run());
  EXPECT_EQ(f.result, -1);
  f.ExpectPathBytes("C:\\WORK\\*.*");
}

TEST(FilePicker, TheParentEntryShortensThePathOrAddsAParentStep) {
  struct Case {
    const char* start;
    const char* dir;  // the current directory
    const char* after;
    const char* firstEntry;
  };
  for (const Case& c : {Case{"C:\\WORK\\SRC\\*.COM", "", "C:\\WORK\\*.COM", "A.COM"},
                        Case{"*.COM", "WORK\\SRC", "..\\*.COM", "A.COM"},
                        Case{"..\\*.COM", "WORK\\SRC", "..\\..\\*.COM", "<WORK"}}) {
    PickerFixture f;
    if (*c.dir) f.ChangeDir(c.dir);
    f.SetPath(c.start);
    // To the list, and "<" jumps to its first subdirectory entry, the parent.
    f.script.Pause(100 * kMillisecond).Key(KeyTab).Type("<");
    f.Check("on the parent entry", [&] { EXPECT_STREQ(f.CurrentEntry(), "<.."); });
    f.script.Key(KeyEnter);
    f.Check("the parent listed", [&] {
      EXPECT_EQ(f.Path(), c.after);
      EXPECT_EQ(f.Cells(kPathRow, kPathCol, static_cast<int>(std::strlen(c.after))), c.after);
      EXPECT_EQ(f.Entry(0, 0), c.firstEntry);
      EXPECT_EQ(f.tk.picker.names.current, 0);
      EXPECT_EQ(f.Focus(), kPickerList) << "the focus stays on the list";
    });
    f.script.Key(KeyEsc);
    ASSERT_TRUE(f.Run()) << c.start;
    EXPECT_EQ(f.result, -1);
    f.ExpectPathBytes(c.after);
  }
}

TEST(FilePicker, IntoASubdirectoryWithItsFirstEntryCurrentThenChoosingAFile) {
  PickerFixture f;
  f.SetPath("C:\\WORK\\*.*");
  f.script.Pause(100 * kMillisecond).Key(KeyTab).Key(KeyEnd).Key(KeyEnter);
  f.Check("in SRC", [&] {
    f.ExpectPathBytes("C:\\WORK\\SRC\\*.*");
    EXPECT_EQ(f.Cells(kPathRow, kPathCol, 16), "C:\\WORK\\SRC\\*.* ");
    EXPECT_EQ(f.Entry(0, 0), "X.COM");
    EXPECT_EQ(f.Entry(1, 0), "Y.ASM");
    EXPECT_EQ(f.Entry(2, 0), "<..");
    EXPECT_EQ(f.Entry(3, 0), "") << "the old list is gone";
    EXPECT_EQ(f.tk.picker.names.current, 0);
    EXPECT_EQ(f.tm.Attr(kFirstEntryRow, kEntryCol), 0x70);
    EXPECT_EQ(f.Focus(), kPickerList);
  });
  f.script.Key(KeyDown).Key(KeyEnter);
  ASSERT_TRUE(f.Run());
  EXPECT_EQ(f.result, 0);
  f.ExpectPathBytes("C:\\WORK\\SRC\\Y.ASM");
}

TEST(FilePicker, HowItClosesAndWhatThePathThenHolds) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    int16_t result;
    const char* path;
    int16_t focus;
  };
  const std::vector<Case> cases = {
      {"Enter on the first file", {KeyTab, KeyEnter}, 0, "C:\\WORK\\A.COM", kPickerList},
      {"Esc in the list", {KeyTab, KeyEsc}, -1, "C:\\WORK\\*.*", kPickerList},
      {"Esc in the path line", {KeyEsc}, -1, "C:\\WORK\\*.*", kPickerPathLine},
      {"Enter on CANCEL", {KeyShiftTab, KeyEnter}, -1, "C:\\WORK\\*.*", kPickerCancel},
      {"Esc on LOAD", {KeyTab, KeyTab, KeyEsc}, -1, "C:\\WORK\\*.*", kPickerLoad},
      {"Enter on LOAD takes the list's current entry",
       {KeyTab, KeyDown, KeyTab, KeyEnter},
       0,
       "C:\\WORK\\B.TXT",
       kPickerLoad},
      {"Tab round from CANCEL to the path line",
       {KeyShiftTab, KeyTab, KeyEsc},
       -1,
       "C:\\WORK\\*.*",
       kPickerPathLine},
  };
  for (const Case& c : cases) {
    PickerFixture f;
    f.SetPath("C:\\WORK\\*.*");
    f.script.Pause(100 * kMillisecond);
    for (uint16_t key : c.keys)
      f.script.Key(key);
    ASSERT_TRUE(f.Run()) << c.what;
    EXPECT_EQ(f.result, c.result) << c.what;
    f.ExpectPathBytes(c.path);
    EXPECT_EQ(f.Focus(), c.focus) << c.what;
    EXPECT_TRUE(f.tones.empty()) << c.what;
  }
}

TEST(FilePicker, EscInThePathLineShowsCancelAsTheButtonThatClosed) {
  PickerFixture f;
  f.SetPath("C:\\WORK\\*.*");
  f.script.Pause(100 * kMillisecond).Key(KeyEsc);
  ASSERT_TRUE(f.Run());
  EXPECT_EQ(f.tm.Attr(kButtonRow, 5), 0x17);
  EXPECT_EQ(f.tm.Attr(kButtonRow, 17), 0x70);
}

TEST(FilePicker, APatternLongerThanThirteenCharactersIsCut) {
  PickerFixture f;
  f.SetPath("C:\\WORK\\ABCDEFGHIJKLMNOPQ");
  f.Opened();
  f.Check("opened", [&] {
    f.ExpectPathBytes("C:\\WORK\\ABCDEFGHIJKLM");
    EXPECT_EQ(f.Entry(0, 0), "<..") << "no file matches; the subdirectories are listed";
  });
  // "<" jumps to the first subdirectory; Down to SRC.
  f.script.Pause(100 * kMillisecond).Key(KeyTab).Type("<").Key(KeyDown);
  f.Check("on SRC", [&] { EXPECT_STREQ(f.CurrentEntry(), "<SRC"); });
  f.script.Key(KeyEnter);
  f.Check("in SRC", [&] { f.ExpectPathBytes("C:\\WORK\\SRC\\ABCDEFGHIJKLM"); });
  // A long pattern typed into the path line is read as it stands and cut when leaving.
  f.script.Key(KeyShiftTab);
  f.script.Type(std::string(13, '\b')).Type("*.*XXXXXXXXXXXXXXX\r");
  f.Check("read as typed", [&] {
    f.ExpectPathBytes("C:\\WORK\\SRC\\*.*XXXXXXXXXXXXXXX");
    EXPECT_EQ(f.tk.picker.ReadFailed, 0);
  });
  f.script.Key(KeyTab).Key(KeyEnd).Key(KeyEnter);
  f.Check("back in WORK", [&] { f.ExpectPathBytes("C:\\WORK\\*.*XXXXXXXXXX"); });
  f.script.Key(KeyEsc);
  ASSERT_TRUE(f.Run());
}

TEST(FilePicker, APathThatIsNotThereShowsItsBoxAndKeepsTheFocusOnThePathLine) {
  PickerFixture f;
  f.SetPath("C:\\WORK\\*.*");
  f.script.Pause(100 * kMillisecond).Type(std::string(3, '\b')).Type("NOWHERE\\*.*\r");
  f.script.WaitForText("Path not found");
  f.Check("the box", [&] {
    EXPECT_EQ(f.tk.picker.ReadFailed, 1);
    EXPECT_EQ(f.tk.dir.dirCount, 0);
  });
  f.script.Key(KeyEnter);
  f.Check("the box is gone, the list blank", [&] {
    EXPECT_FALSE(f.script.ScreenHas("Path not found"));
    for (int row = 0; row < 5; ++row)
      EXPECT_EQ(f.Cells(kFirstEntryRow + row, kEntryCol, 74), std::string(74, ' '));
  });
  for (uint16_t key : {KeyTab, KeyShiftTab, KeyDown}) {
    f.script.Key(key, 200 * kMillisecond);
    f.Check("refused", [&] { EXPECT_EQ(f.Focus(), kPickerPathLine); });
  }
  f.Check("three beeps", [&] { EXPECT_EQ(f.Beeps(), 3u); });
  f.script.Key(KeyEsc);
  ASSERT_TRUE(f.Run());
  EXPECT_EQ(f.result, -1);
  f.ExpectPathBytes("C:\\WORK\\NOWHERE\\*.*");
}

TEST(FilePicker, WhileTheReadHasFailedOnlyCancelTakesAPress) {
  PickerFixture f;
  ASSERT_EQ(MouseInit(f.tk, 1), 1);
  f.SetPath("C:\\NOWHERE\\*.*");
  f.script.WaitForText("Path not found").Key(KeyEnter);
  // Held for longer than a beep: still one beep for one press.
  f.Press(kEntryCol + 2, kFirstEntryRow + 1, 300 * kMillisecond);
  f.Check("the list refused", [&] {
    EXPECT_EQ(f.Focus(), kPickerPathLine);
    EXPECT_EQ(f.Beeps(), 1u);
  });
  f.Press(kLoadCol, kButtonRow, 300 * kMillisecond);
  f.Check("LOAD refused", [&] {
    EXPECT_EQ(f.Focus(), kPickerPathLine);
    EXPECT_EQ(f.Beeps(), 2u);
  });
  // The focus goes to CANCEL, whose run sees the same press: the picker closes.
  f.Press(kCancelCol, kButtonRow);
  ASSERT_TRUE(f.Run());
  EXPECT_EQ(f.Focus(), kPickerCancel);
  EXPECT_EQ(f.result, -1);
  f.ExpectPathBytes("C:\\NOWHERE\\*.*");
}

// After a failed read the list has no entry: LOAD and the list refuse to choose.
TEST(FilePicker, ChoosingWithAnEmptyListBeepsAndStays) {
  PickerFixture f;
  f.SetPath("C:\\NOWHERE\\*.*");
  FilePickerParams params;
  FilePickerProc(f.tk, FpInitParams, params);
  params.path = f.path.data();
  params.bottom = 17;
  f.tm.TypeKeys({KeyEnter}, 100 * kMillisecond);  // the error box's key
  f.tm.RunProgram([&] { FilePickerProc(f.tk, FpOpen, params); }, 10 * kSecond);
  ASSERT_EQ(f.tk.picker.ReadFailed, 1);
  for (int16_t focus : {kPickerList, kPickerLoad}) {
    DialogState& state = f.tk.picker.state;
    state.current = focus;
    state.event = ResExitKey;
    state.key = static_cast<int16_t>(KeyEnter);
    int16_t action = 0;
    f.tm.RunProgram([&] { action = ChooseEntry(f.tk, state); }, kSecond);
    EXPECT_EQ(action, ActStay);
    EXPECT_EQ(state.current, focus);
    f.ExpectPathBytes("C:\\NOWHERE\\*.*");
  }
  EXPECT_EQ(f.Beeps(), 2u);
}

TEST(FilePicker, APathLongerThan159CharactersIsRefused) {
  PickerFixture f;
  // 16 levels of 8 characters: "C:\" and 144 characters, 147 in all.
  std::string host;
  for (int i = 0; i < 16; ++i)
    host += "ABCDEFGH/";
  f.root.MakeDir(host + "ABCDEFGH");
  f.root.MakeDir(host + "ABCDEFGH.IJ");
  f.root.Write(host + "ABCDEFGH/LONGNAME.TXT", "x");
  std::string dos = "C:\\";
  for (int i = 0; i < 16; ++i)
    dos += "ABCDEFGH\\";
  f.SetPath(dos + "*.*");
  // The list: <.., <ABCDEFGH, <ABCDEFGH.IJ.
  f.script.Pause(100 * kMillisecond).Key(KeyTab).Key(KeyEnd).Key(KeyEnter);
  f.Check("162 characters refused", [&] {
    EXPECT_EQ(f.Beeps(), 1u);
    f.ExpectPathBytes(dos + "*.*");
    EXPECT_STREQ(f.CurrentEntry(), "<ABCDEFGH.IJ");
    EXPECT_EQ(f.Focus(), kPickerList);
  });
  f.script.Key(KeyUp).Key(KeyEnter);
  f.Check("exactly 159 taken", [&] {
    f.ExpectPathBytes(dos + "ABCDEFGH\\*.*");
    EXPECT_EQ(f.Path().size(), 159u);
    EXPECT_STREQ(f.CurrentEntry(), "LONGNAME.TXT");
  });
  f.script.Key(KeyEnter);
  f.Check("the file's 168 characters refused", [&] {
    EXPECT_EQ(f.Beeps(), 2u);
    f.ExpectPathBytes(dos + "ABCDEFGH\\*.*");
  });
  f.script.Key(KeyEsc);
  ASSERT_TRUE(f.Run());
  EXPECT_EQ(f.result, -1);
}

TEST(FilePicker, ADirectoryCutShortSaysSoUntilTheNextFullRead) {
  PickerFixture f;
  for (int i = 0; i < 520; ++i)
    f.root.Write("MANY/F" + std::to_string(1000 + i) + ".BIN", "");
  f.root.Write("MANY/README.TXT", "");
  f.SetPath("C:\\MANY\\*.*");
  f.Opened();
  f.Check("the note", [&] {
    EXPECT_EQ(f.tk.dir.dirTruncated, 1);
    EXPECT_EQ(f.Cells(kNoteRow, 2, 55), "Only the first 512 names are listed: narrow the pattern");
    EXPECT_EQ(f.tm.Attr(kNoteRow, 2), 0x17);
  });
  f.script.Pause(100 * kMillisecond).Type(std::string(3, '\b')).Type("*.TXT\r");
  f.Check("a full list", [&] {
    EXPECT_EQ(f.Entry(0, 0), "README.TXT");
    EXPECT_EQ(f.Cells(kNoteRow, 2, 76), std::string(76, ' '));
  });
  f.script.Key(KeyEsc);
  ASSERT_TRUE(f.Run());
}

// One press on LOAD enters the directory once, however long the button is held: the new
// list's first entry (a file) is not chosen by the same press.
TEST(FilePicker, OnePressOnLoadActsOnce) {
  PickerFixture f;
  ASSERT_EQ(MouseInit(f.tk, 1), 1);
  f.SetPath("C:\\WORK\\*.*");
  f.script.Pause(100 * kMillisecond).Key(KeyTab).Key(KeyEnd).Key(KeyTab);
  f.Check("on LOAD with SRC current", [&] {
    EXPECT_EQ(f.Focus(), kPickerLoad);
    EXPECT_STREQ(f.CurrentEntry(), "<SRC");
  });
  f.Press(kLoadCol, kButtonRow, 300 * kMillisecond);
  f.Check("in SRC, still open", [&] {
    f.ExpectPathBytes("C:\\WORK\\SRC\\*.*");
    EXPECT_EQ(f.Focus(), kPickerLoad);
  });
  f.Press(kLoadCol, kButtonRow);
  ASSERT_TRUE(f.Run());
  EXPECT_EQ(f.result, 0) << "the second press chooses the first file";
  f.ExpectPathBytes("C:\\WORK\\SRC\\X.COM");
}

TEST(FilePicker, ADoubleClickOnAFileChoosesIt) {
  PickerFixture f;
  ASSERT_EQ(MouseInit(f.tk, 1), 1);
  f.SetPath("C:\\WORK\\*.*");
  f.script.Pause(100 * kMillisecond);
  f.Press(kEntryCol + 1, kFirstEntryRow + 1, 20 * kMillisecond);
  f.Check("B.TXT picked", [&] { EXPECT_EQ(f.Focus(), kPickerList); });
  f.Press(kEntryCol + 1, kFirstEntryRow + 1, 20 * kMillisecond);
  ASSERT_TRUE(f.Run());
  EXPECT_EQ(f.result, 0);
  f.ExpectPathBytes("C:\\WORK\\B.TXT");
}

// Clicks as a terminal that reports only buttons sends them: the press comes at a new cell
// with no motion report before it, and the release in the same read. Each click acts once
// where it lands.
TEST(FilePicker, OneReadClicksWithoutAMoveActWhereTheyLand) {
  PickerFixture f;
  ASSERT_EQ(MouseInit(f.tk, 1), 1);
  f.SetPath("C:\\WORK\\*.*");
  f.script.Pause(100 * kMillisecond).Click(kPathCol + 3, kPathRow);
  f.Check("the cursor on the clicked cell", [&] {
    EXPECT_EQ(f.Focus(), kPickerPathLine);
    EXPECT_EQ(f.tk.picker.pathLine.cursor, 3);
    EXPECT_EQ(GetCursorCol(f.tk), kPathCol + 3);
  });
  f.script.Click(kEntryCol + 1, kFirstEntryRow + 1, 1, 2 * kSecond);
  f.Check("B.TXT current, the picker open", [&] {
    EXPECT_EQ(f.Focus(), kPickerList);
    EXPECT_STREQ(f.CurrentEntry(), "B.TXT");
    EXPECT_EQ(f.tk.mouse.doubleClick, 0);
  });
  f.script.Click(kEntryCol + 1, kFirstEntryRow, 1, kSecond);
  f.Check("a.com current: one click, not the second of a double click", [&] {
    EXPECT_EQ(f.Focus(), kPickerList);
    EXPECT_STREQ(f.CurrentEntry(), "A.COM");
    EXPECT_EQ(f.tk.mouse.doubleClick, 0);
  });
  f.script.Click(kCancelCol, kButtonRow);
  ASSERT_TRUE(f.Run());
  EXPECT_EQ(f.result, -1);
}

// A directory read that takes long (a slow drive, a network file system): while it runs the
// host shows "Reading...", not the list from before.
TEST(FilePicker, ReadingShowsWhileTheDirectoryIsRead) {
  struct SlowList : host::PosixFileIo {
    std::function<void()> duringRead;
    int ListDir(const std::string& path, std::vector<std::string>& names) override {
      if (duringRead) duringRead();
      return host::PosixFileIo::ListDir(path, names);
    }
  } io;
  PickerFixture f(&io);
  std::vector<bool> readingShown;
  io.duringRead = [&] { readingShown.push_back(f.shown.find("Reading...") != std::string::npos); };
  f.SetPath("C:\\WORK\\*.*");
  f.Opened().Key(KeyTab).Key(KeyEnd).Key(KeyEnter, 300 * kMillisecond);
  f.Check("in SRC", [&] { f.ExpectPathBytes("C:\\WORK\\SRC\\*.*"); }).Key(KeyEsc);
  ASSERT_TRUE(f.Run());
  ASSERT_FALSE(readingShown.empty());
  EXPECT_EQ(readingShown, std::vector<bool>(readingShown.size(), true));
}

TEST(FilePickerParams, DefaultsFollowTheScreen) {
  PickerFixture f;
  FilePickerParams p;
  std::memset(&p, 0x5A, sizeof p);
  EXPECT_EQ(FilePickerProc(f.tk, FpInitParams, p), 0);
  EXPECT_EQ(p.attr, 0x07);
  EXPECT_EQ(p.highlight, 0x70);
  EXPECT_EQ(p.top, 0);
  EXPECT_EQ(p.left, 0);
  EXPECT_EQ(p.bottom, 24);
  EXPECT_EQ(p.right, 79);
  EXPECT_EQ(p.path, nullptr);
  EXPECT_EQ(p.attrMask, 0x10);
  EXPECT_EQ(f.tk.picker.params, &p);
  EXPECT_EQ(FilePickerProc(f.tk, 55, p), 0) << "an unknown message";
}

}  // namespace
}  // namespace toolkit
