#include "tests/QolnLib/grid/GridTestSupport.h"

#include "platform/win32/TestFixedFont.h"

bool RecordingInformer::SendCommandArg(int code, void* sender) {
  if (code == ceGetWindowHandle) {
    IntArg1 = int32_t(window);
    return true;
  }
  events.push_back({code, sender, IntArg1, IntArg2});
  return code == cePageChanging ? allowPageChange : true;
}

std::vector<int> RecordingInformer::Codes() const {
  std::vector<int> codes;
  for (const RecordedEvent& e : events) codes.push_back(e.code);
  return codes;
}

TestBook::TestBook(int width, int height) : window(width, height) {
  informer.window = window.hwnd;
  book.InformedObject = &informer;
  book.SizeChanged(width, height);
}

vCellEngine& TestBook::AddSheet(const char* name) {
  vCellEngine* sheet = book.CreateSheet(name, true, false, false, false);
  EXPECT_NE(sheet, nullptr) << name;
  return *sheet;
}

void TestBook::UseFixedFace() {
  for (int i = 0; i < 8; ++i) {
    vFont* preset = book.DisplayDriver->FontPreset(i);
    if (!preset) continue;
    vFont fixed = *preset;
    fixed.faceName = kTestFixedFace;
    *preset = fixed;
  }
  book.DisplayDriver->ActiveFont = -1;
}

std::vector<std::string> SheetNames(vBookEngine& book) {
  std::vector<std::string> names;
  for (int i = 0; i < book.Sheets.count; ++i) names.push_back(book.Sheets.GetItem(i)->Name.c_str());
  return names;
}

std::string Text(vCellEngine& sheet, int col, int row) {
  const zvar* cell = sheet.CellAt(col, row);
  return cell ? std::string(cell->View()) : std::string();
}

std::vector<std::string> Column(vCellEngine& sheet, int col, int from) {
  std::vector<std::string> texts;
  for (int r = from; r < sheet.RowCount; ++r) texts.push_back(Text(sheet, col, r));
  return texts;
}
