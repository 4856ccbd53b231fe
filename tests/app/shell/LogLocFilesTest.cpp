// List files written and read back through the list editor, and pictures of
// the frame with a disk and an FTP item on the property panel.
#include "LogLocTestSupport.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "QolnLib/services/GetSelectedColor2.h"
#include "app/transfer/vDiskProp.h"
#include "app/transfer/vFtpProp.h"
#include "app/transfer/vMailProp.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/support/FileBytes.h"

namespace {

using logloctest::LogLocFixture;

class LogLocFiles : public LogLocFixture {
protected:
  void SetUp() override {
    LogLocFixture::SetUp();
    dir = std::filesystem::temp_directory_path() /
          ("orv_logloc_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    LogLocFixture::TearDown();
    std::filesystem::remove_all(dir);
  }
  AnsiString PathOf(const char* name) { return AnsiString((dir / name).string()); }
  static std::string Read(const AnsiString& path) { return testsupport::ReadAll(path.c_str()); }

  std::filesystem::path dir;
};

TEST_F(LogLocFiles, ASavedSourceListLoadsBackTheSame) {
  TfrmLogLoc* f = Place();
  f->edDiskPath->SetText("/var/log/apache2/access.log;/var/log/apache2/*.gz");
  AddKind(f->FTP1);
  f->edFtpServer->SetText("ftp.example.org");
  f->edFtpPassw->SetText("top'secret");
  AddKind(f->miHTTP);
  const AnsiString file = PathOf("mine.srcs");
  ASSERT_TRUE(f->SaveToFile(file));  // applies the pending FTP edit first
  const AnsiString saved = f->collection->GetItemsText();
  EXPECT_EQ(Read(file), saved.str());
  EXPECT_EQ(Read(file).find("top'secret"), std::string::npos) << "the password is not stored readable";
  EXPECT_FALSE(std::filesystem::exists(file.str() + ".bak"));
  struct stat st{};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "a list holding a password is the user's alone";

  f->LoadFromFile(AnsiString());
  EXPECT_EQ(NamesInOrder(), "s0");
  f->LoadFromFile(file);
  EXPECT_EQ(f->collection->GetItemsText(), saved);
  EXPECT_EQ(f->sg1->RowCount(), 3);
  SelectRow(1);
  EXPECT_EQ(f->edFtpServer->Text(), "ftp.example.org");
  EXPECT_EQ(f->edFtpPassw->Text(), "top'secret");
}

TEST_F(LogLocFiles, ATargetListRoundTripKeepsMailSettings) {
  TfrmLogLoc* f = Place(false);
  AddKind(f->miMail);
  f->edMailAddress->SetText("ops@example.org");
  f->memoMailBody->SetText("Line 1\r\nLine 2");
  f->cbMailZip->SetChecked(false);
  f->pageEdited = true;
  const AnsiString file = PathOf("mine.trgs");
  ASSERT_TRUE(f->SaveToFile(file));
  const AnsiString saved = f->collection->GetItemsText();
  f->LoadFromFile(file);
  EXPECT_EQ(f->collection->GetItemsText(), saved);
  auto* mail = dynamic_cast<vMailProp*>(f->collection->items.GetItem(1));
  ASSERT_NE(mail, nullptr);
  EXPECT_EQ(mail->addresses, "ops@example.org");
  EXPECT_EQ(mail->body, "Line 1\r\nLine 2\r\n");
  EXPECT_TRUE(mail->archiveType.IsEmpty());
}

// A named file that gives no item keeps the list as it is: the default item
// in its place would be a list no one chose.
TEST_F(LogLocFiles, AMissingEmptyOrForeignListFileKeepsTheList) {
  TfrmLogLoc* f = Place();
  AddKind(f->FTP1);
  std::ofstream(PathOf("empty.srcs").c_str()) << "no objects here";
  std::ofstream(PathOf("odd.srcs").c_str()) << "Floppy {x=1;} s1;\n";
  for (const char* name : {"missing.srcs", "empty.srcs", "odd.srcs"}) {
    SCOPED_TRACE(name);
    vLoadRefusal refusal;
    EXPECT_FALSE(f->LoadFromFile(PathOf(name), &refusal));
    EXPECT_NE(int(refusal.fault), int(vLoadFault::none));
    EXPECT_EQ(NamesInOrder(), "s0,s1");
  }
}

TEST_F(LogLocFiles, AListWithoutItemsShowsOneEmptyRow) {
  TfrmLogLoc* f = Place();
  f->collection->items.DeleteAll();
  f->RefreshList();
  EXPECT_EQ(f->collection->items.count, 0);
  EXPECT_EQ(f->sg1->RowCount(), 1);
  EXPECT_EQ(f->GetSelectedItem(), nullptr);
  f->pageEdited = true;
  f->ApplyChanges();  // nothing to apply to
  host->Update();
  f->sg1->Repaint();
}

TEST_F(LogLocFiles, SaveFailureIsReportedAndKeepsTheList) {
  TfrmLogLoc* f = Place();
  EXPECT_FALSE(f->SaveToFile(PathOf("no/such/folder/x.srcs")));
  EXPECT_EQ(f->collection->items.count, 1);
}

// ---- pictures -----------------------------------------------------------------

TEST_F(LogLocFiles, PicturesOfTheFrameWithDiskAndFtpItems) {
  TfrmLogLoc* f = Place();
  f->edDiskPath->SetText("/var/log/apache2/very/deep/folder/structure/for/logs/access.log");
  f->ApplyChanges();
  AddKind(f->FTP1);
  AddKind(f->miHTTP);
  f->sbMoreInfoClick(nullptr);
  SelectRow(0);
  host->Update();
  ProcessPendingMessages();
  const std::filesystem::path shots = ScreenshotFolder();
  std::string error;
  ASSERT_TRUE(SaveWindowToPng(host->Handle(), (shots / "logloc_disk.png").string(), &error)) << error;
  SelectRow(1);
  host->Update();
  ProcessPendingMessages();
  ASSERT_TRUE(SaveWindowToPng(host->Handle(), (shots / "logloc_ftp.png").string(), &error)) << error;
  EXPECT_GT(std::filesystem::file_size(shots / "logloc_ftp.png"), 1000u);

  // The selected row wears its colour; a row below it the shading of its parity.
  HDC dc = GetDC(f->sg1->Handle());
  const TRect current = f->sg1->CellRect(1, 1);
  EXPECT_EQ(TColor(GetPixel(dc, current.Left + 3, current.Top + 3)), TColor(0xF3DFBE));
  const TRect even = f->sg1->CellRect(1, 2);
  EXPECT_EQ(TColor(GetPixel(dc, even.Left + 3, even.Top + 3)), TColor(0xF3F7F8));
  ReleaseDC(f->sg1->Handle(), dc);
}

TEST_F(LogLocFiles, WhileTheListHasTheFocusItsCurrentRowShowsADottedFrameInsideItsOwn) {
  TfrmLogLoc* f = Place();
  AddKind(f->FTP1);
  AddKind(f->miHTTP);
  SelectRow(1);
  constexpr COLORREF kRow = 0xF3DFBE, kDot = kRow ^ 0xFFFFFF;
  // The pixels of a row just inside the frames of its two cells, along their tops and bottoms.
  auto insideEdges = [&](int row) {
    std::vector<std::pair<POINT, COLORREF>> pixels;
    HDC dc = GetDC(f->sg1->Handle());
    for (int col : {0, 1}) {
      const TRect cell = f->sg1->CellRect(col, row);
      for (int y : {cell.Top + 1, cell.Bottom - 2})
        for (int x = cell.Left + 1; x <= cell.Right - 2; ++x) pixels.push_back({POINT{x, y}, GetPixel(dc, x, y)});
    }
    ReleaseDC(f->sg1->Handle(), dc);
    return pixels;
  };
  auto repaint = [&] {
    f->sg1->Invalidate();
    host->Update();
    ProcessPendingMessages();
  };

  repaint();
  ASSERT_FALSE(f->sg1->Focused());
  for (const auto& [at, colour] : insideEdges(1)) ASSERT_EQ(colour, kRow) << at.x << "," << at.y;

  f->sg1->SetFocus();
  repaint();
  ASSERT_TRUE(f->sg1->Focused());
  std::string error;
  ASSERT_TRUE(SaveWindowToPng(host->Handle(), (ScreenshotFolder() / "logloc_focus.png").string(), &error)) << error;
  // Every other pixel, counted on the grid, so the dots keep their step from the icon's cell to the text's.
  for (const auto& [at, colour] : insideEdges(1))
    ASSERT_EQ(colour, (at.x + at.y) % 2 == 0 ? kDot : kRow) << at.x << "," << at.y;
  // Down the row's outer sides too, inside the frame the drawing steps already give it.
  HDC dc = GetDC(f->sg1->Handle());
  const TRect first = f->sg1->CellRect(0, 1), last = f->sg1->CellRect(1, 1);
  const int y = first.Top + 3 + (first.Left + 1 + first.Top + 3) % 2;
  EXPECT_EQ(GetPixel(dc, first.Left + 1, y), kDot);
  EXPECT_EQ(GetPixel(dc, first.Left, y), COLORREF(GetSelectedColor2(kRow, 16, 16, 16)));
  EXPECT_EQ(GetPixel(dc, last.Right - 1, y), COLORREF(GetSelectedColor2(kRow, 16, 16, 16)));
  ReleaseDC(f->sg1->Handle(), dc);
  // Other rows have no dots.
  for (int row : {0, 2})
    for (const auto& [at, colour] : insideEdges(row)) ASSERT_NE(colour, kDot) << row << ": " << at.x << "," << at.y;

  // The focus moving on takes the dots away.
  f->sbMoreInfoClick(nullptr);
  f->edFtpServer->SetFocus();
  repaint();
  ASSERT_FALSE(f->sg1->Focused());
  for (const auto& [at, colour] : insideEdges(1)) ASSERT_EQ(colour, kRow) << at.x << "," << at.y;
}

TEST_F(LogLocFiles, PictureOfTheTargetFrameWithAMailItem) {
  TfrmLogLoc* f = Place(false);
  AddKind(f->miMail);
  f->sbMoreInfoClick(nullptr);
  host->Update();
  ProcessPendingMessages();
  std::string error;
  ASSERT_TRUE(SaveWindowToPng(host->Handle(), (ScreenshotFolder() / "logloc_mail.png").string(), &error)) << error;
  // Every field of the mail page lies inside the panel.
  const TRect page = f->pnlMailProp->ClientRect();
  for (TControl* c : std::initializer_list<TControl*>{f->edMailAddress, f->edMailFrom, f->memoMailBody, f->cbMailZip}) {
    EXPECT_LE(c->Left() + c->Width(), page.Right);
    EXPECT_LE(c->Top() + c->Height(), page.Bottom);
  }
}

}  // namespace
