/*
 * Implements the recording doubles and book helpers that the grid's tests share. Each driver
 * override turns its call into a short text and then passes it on to VCLDisplayDriver, so the
 * trace follows the order of the calls while drawing goes ahead. The informer answers the sheet's
 * or book's questions and keeps the events, and TestBook ties it to a book on a window. The free
 * functions copy names and cell texts into plain strings that a test can compare in one step.
 */
#include "tests/QolnLib/grid/GridTestSupport.h"

#include <cstdio>

#include "platform/win32/TestFixedFont.h"

namespace {

std::string Pair(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

}  // namespace

void RecordingDriver::Note(std::string call) {
  if (recording) calls.push_back(std::move(call));
}

void RecordingDriver::ActivatePen(int32_t n) {
  Note("pen " + std::to_string(n));
  activating_ = true;
  VCLDisplayDriver::ActivatePen(n);
  activating_ = false;
}

void RecordingDriver::ActivateBrush(int32_t n) {
  Note("brush " + std::to_string(n));
  VCLDisplayDriver::ActivateBrush(n);
}

void RecordingDriver::ActivateFont(int32_t n) {
  Note("font " + std::to_string(n));
  VCLDisplayDriver::ActivateFont(n);
}

void RecordingDriver::ApplyPen(int32_t n) {
  // Activations reach here too; only a frame's direct choice is noted.
  if (!activating_) Note("applypen " + std::to_string(n));
  VCLDisplayDriver::ApplyPen(n);
}

void RecordingDriver::ChangeFontPaper(uint32_t colour) {
  char hex[16];
  // The lowest byte is printed first, so 0xDBD18A gives "8ad1db"; the top byte is dropped.
  std::snprintf(hex, sizeof hex, "%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  Note(std::string("paper ") + hex);
  VCLDisplayDriver::ChangeFontPaper(colour);
}

void RecordingDriver::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Note("line " + Pair(x1, y1) + " " + Pair(x2, y2));
  inLine_ = true;
  VCLDisplayDriver::Line(x1, y1, x2, y2);
  inLine_ = false;
}

void RecordingDriver::MoveTo(int32_t x, int32_t y) {
  if (!inLine_) Note("moveto " + Pair(x, y));
  VCLDisplayDriver::MoveTo(x, y);
}

void RecordingDriver::LineTo(int32_t x, int32_t y) {
  if (!inLine_) Note("lineto " + Pair(x, y));
  VCLDisplayDriver::LineTo(x, y);
}

void RecordingDriver::TextRect(RECT& rect, int32_t x, int32_t y, const zvar& text, bool transparent) {
  // The rectangle is a mutable reference, so it is written down before the base call could change
  // it.
  Note("text " + Pair(rect.left, rect.top) + "," + Pair(rect.right, rect.bottom) + " @" + Pair(x, y) + " " +
       std::string(text.View()));
  VCLDisplayDriver::TextRect(rect, x, y, text, transparent);
}

void RecordingDriver::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Note("fill " + Pair(left, top) + "," + Pair(right, bottom));
  VCLDisplayDriver::FillRect(left, top, right, bottom);
}

void RecordingDriver::InvertRect(const vRect<int>& r) {
  Note("invert " + Pair(r.left, r.top) + "," + Pair(r.right, r.bottom));
  VCLDisplayDriver::InvertRect(r);
}

// A prefix matches at the start only: "pen" leaves out "applypen 1", but "line" also takes "lineto
// 3,4", which "line " with its blank does not.
std::vector<std::string> RecordingDriver::Only(std::initializer_list<const char*> prefixes) const {
  std::vector<std::string> kept;
  for (const std::string& c : calls)
    for (const char* p : prefixes)
      if (c.rfind(p, 0) == 0) {
        kept.push_back(c);
        break;
      }
  return kept;
}

bool RecordingInformer::SendCommandArg(int code, void* sender) {
  if (code == ceGetWindowHandle) {
    IntArg1 = int32_t(window);
    return true;
  }
  // The arguments are copied here because later events reuse the same two fields.
  events.push_back({code, sender, IntArg1, IntArg2});
  return code == cePageChanging ? allowPageChange : true;
}

std::vector<int> RecordingInformer::Codes() const {
  std::vector<int> codes;
  for (const RecordedEvent& e : events) codes.push_back(e.code);
  return codes;
}

TestBook::TestBook(int width, int height) : window(width, height) {
  // Set before SizeChanged, so that a window-handle question asked during it gets the real handle.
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
  // Minus one is outside the preset indexes 0 to 7, so none of the changed presets still counts as
  // the active one.
  book.DisplayDriver->ActiveFont = -1;
}

RecordingDriver& TestBook::UseRecordingDriver() {
  auto driver = std::make_unique<RecordingDriver>();
  // Moving the unique_ptr leaves the object in place, so this reference holds for as long as the
  // book keeps this driver.
  RecordingDriver& d = *driver;
  d.CanvasSet = &book.CanvasSet;
  d.ImageSource = book.ImageSource.get();
  book.DisplayDriver = std::move(driver);
  book.ApplyProperty(false);
  return d;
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
  // With RowCount 4 and from 1 this gives rows 1 to 3; a start at or past RowCount gives an empty
  // list.
  for (int r = from; r < sheet.RowCount; ++r) texts.push_back(Text(sheet, col, r));
  return texts;
}
