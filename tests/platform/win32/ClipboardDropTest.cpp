/*
 * Checks clipboard text and dropped files in a Win32-style window layer. The clipboard tests start
 * at the two UTF-8 helpers and go down to the raw open, empty, set and close calls, using the
 * count of live global blocks to show who owns each block. The drop tests push file names through
 * the input simulator, pump the message queue, and read the drop inside a WM_DROPFILES handler or
 * after it. A drop lives until DragFinish or until its target window is destroyed, and the live
 * drop count shows both ends.
 */
#include "platform/win32/DropFiles.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/InputSimulator.h"
#include "tests/platform/win32/WindowTestSupport.h"

#include <cstring>

namespace {

using ClipboardTest = WindowSystemTest;

TEST_F(ClipboardTest, TextRoundTripKeepsUtf8AndLineBreaks) {
  const std::string text = "Привет, мир\r\nline 2\ttab";
  ASSERT_TRUE(SetClipboardText(text));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  std::string back;
  ASSERT_TRUE(GetClipboardText(&back));
  EXPECT_EQ(back, text);
}

TEST_F(ClipboardTest, ABusyClipboardRefusesAndKeepsItsText) {
  ASSERT_TRUE(SetClipboardText("kept"));
  SetClipboardBusy(true);
  EXPECT_FALSE(OpenClipboard(0));
  EXPECT_FALSE(SetClipboardText("lost"));
  std::string back;
  // The failed read is separate from the failed write: a busy clipboard gives neither, and "kept"
  // is still there once the flag is cleared.
  EXPECT_FALSE(GetClipboardText(&back));
  SetClipboardBusy(false);
  ASSERT_TRUE(GetClipboardText(&back));
  EXPECT_EQ(back, "kept");
}

TEST_F(ClipboardTest, RawCallsFollowTheOpenProtocolAndOwnership) {
  HWND w = TopLevel(0, 0, 10, 10);
  // Taken after the window exists and before the first GlobalAlloc, so later differences count
  // just the blocks this test makes.
  const size_t baseline = LiveGlobalCount();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 4);
  std::memcpy(GlobalLock(block), "abc", 4);
  // GlobalUnlock returns FALSE when the lock count reaches zero. One lock and one unlock end
  // there, so FALSE is the success case.
  EXPECT_FALSE(GlobalUnlock(block));
  // Not open: refused, the block stays the caller's.
  EXPECT_EQ(SetClipboardData(CF_TEXT, block), 0u);
  EXPECT_EQ(GetClipboardData(CF_TEXT), 0u);
  ASSERT_TRUE(OpenClipboard(w));
  EXPECT_FALSE(OpenClipboard(0));  // held by w
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(GetClipboardOwner(), w);
  // Success returns the same handle and passes the block to the clipboard. From here on the test
  // must not free it.
  EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
  const char* p = static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT)));
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "abc");
  GlobalUnlock(GetClipboardData(CF_TEXT));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  // Replacing the text frees the old block.
  ASSERT_TRUE(SetClipboardText("new"));
  // The "abc" block is gone and one block for "new" has taken its place, hence one above the
  // baseline and not two.
  EXPECT_EQ(LiveGlobalCount(), baseline + 1);
  ResetClipboard();
  EXPECT_EQ(LiveGlobalCount(), baseline);
  // GlobalFree hands back the handle it could not free and returns null on success, so getting
  // 12345 back means refusal.
  EXPECT_EQ(GlobalFree(HGLOBAL(12345)), HGLOBAL(12345));
}

using DropFilesTest = WindowSystemTest;

TEST_F(DropFilesTest, ADropDeliversItsNamesAndPointToTheAcceptingWindow) {
  HWND form = TopLevel(100, 100, 300, 200);
  HWND panel = Child(form, 20, 30, 100, 100);
  DragAcceptFiles(form, TRUE);
  Settle();
  std::vector<std::string> names;
  POINT at{};
  BOOL inClient = FALSE;
  std::u16string wide;
  log.handlers[WM_DROPFILES] = [&](HWND, WPARAM w, LPARAM) {
    HDROP drop = HDROP(w);
    // Index 0xFFFFFFFF asks for the number of names instead of one name.
    UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      char buf[1024];
      DragQueryFileA(drop, i, buf, sizeof buf);
      names.push_back(buf);
    }
    char16_t wbuf[1024];
    // The result is the length without the terminator, which is why the string is built from
    // exactly n units.
    UINT n = DragQueryFileW(drop, 1, wbuf, 1024);
    wide.assign(wbuf, n);
    inClient = DragQueryPoint(drop, &at);
    // Frees the drop, so every query has to come before it. The zero drop count at the end of the
    // test depends on this call.
    DragFinish(drop);
    return LRESULT(0);
  };
  InputSimulator sim;
  // Dropped on the panel: its parent is the one that accepts files.
  ASSERT_TRUE(sim.DropFiles(panel, 5, 6, {"/logs/access.log", "/logs/доступ.log.gz"}));
  ProcessPendingMessages();
  EXPECT_EQ(names, (std::vector<std::string>{"/logs/access.log", "/logs/доступ.log.gz"}));
  EXPECT_EQ(wide, u"/logs/доступ.log.gz");
  EXPECT_TRUE(inClient);
  // The point arrives in the client coordinates of the accepting form: the panel sits at 20,30 and
  // the drop at 5,6 inside it, which gives 25,36.
  EXPECT_EQ(at.x, 25);
  EXPECT_EQ(at.y, 36);
  EXPECT_EQ(LiveDropCount(), 0u);
}

TEST_F(DropFilesTest, NoAcceptorNoDropAndDeadWindowsFreeTheirDrops) {
  HWND form = TopLevel(0, 0, 100, 100);
  InputSimulator sim;
  EXPECT_FALSE(sim.DropFiles(form, 5, 5, {"/a"}));
  DragAcceptFiles(form, TRUE);
  // An empty list is refused even though the form now accepts files.
  EXPECT_FALSE(sim.DropFiles(form, 5, 5, {}));
  ASSERT_TRUE(sim.DropFiles(form, 5, 5, {"/a"}));
  // The queue has not been pumped, so the drop is still waiting in its message. Destroying the
  // form must free it, since no handler will run for it.
  EXPECT_EQ(LiveDropCount(), 1u);
  DestroyWindow(form);
  EXPECT_EQ(LiveDropCount(), 0u);
  char buf[8] = "x";
  EXPECT_EQ(DragQueryFileA(HDROP(1), 0, buf, sizeof buf), 0u);
  // Truncation keeps a terminator.
  DragAcceptFiles(TopLevel(0, 0, 50, 50), TRUE);
  HDROP seen = 0;
  log.handlers[WM_DROPFILES] = [&](HWND, WPARAM w, LPARAM) {
    // Keeps the handle without finishing the drop, so that the queries after the pump still work.
    // The test then has to call DragFinish itself.
    seen = HDROP(w);
    return LRESULT(0);
  };
  ASSERT_TRUE(sim.DropFiles(made_.back(), 1, 1, {"abcdefghij"}));
  ProcessPendingMessages();
  // A buffer of 4 holds three characters and the terminator, so "abcdefghij" becomes "abc" and the
  // result is 3. With no buffer the full length, 10, is returned, and index 5 of a one-name drop
  // gives 0.
  EXPECT_EQ(DragQueryFileA(seen, 0, buf, 4), 3u);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(DragQueryFileA(seen, 0, nullptr, 0), 10u);
  EXPECT_EQ(DragQueryFileA(seen, 5, buf, 4), 0u);
  DragFinish(seen);
}

}  // namespace

namespace {

TEST_F(ClipboardTest, EachTextFormIsMadeFromTheOther) {
  ASSERT_TRUE(SetClipboardText("Ёлка"));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  ASSERT_TRUE(OpenClipboard(0));
  // Just the narrow text was set, so this handle comes from a conversion. It belongs to the
  // clipboard: the test unlocks it but does not free it.
  HANDLE wide = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(wide, 0u);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(wide))), u"Ёлка");
  GlobalUnlock(wide);

  // Setting UTF-16 alone replaces both forms.
  const std::u16string text = u"über";
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(char16_t));
  GlobalUnlock(block);
  // The clipboard is still open from the read above. Emptying it drops the old narrow text, so the
  // read below can only be answered from the UTF-16 block.
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
  CloseClipboard();
  std::string back;
  ASSERT_TRUE(GetClipboardText(&back));
  EXPECT_EQ(back, "über");

  // Both forms set by the program stay as they were set.
  ASSERT_TRUE(OpenClipboard(0));
  HGLOBAL narrow = GlobalAlloc(GMEM_MOVEABLE, 2);
  std::memcpy(GlobalLock(narrow), "a", 2);
  GlobalUnlock(narrow);
  HGLOBAL wideToo = GlobalAlloc(GMEM_MOVEABLE, 4);
  std::memcpy(GlobalLock(wideToo), u"b", 4);
  GlobalUnlock(wideToo);
  EmptyClipboard();
  SetClipboardData(CF_TEXT, narrow);
  SetClipboardData(CF_UNICODETEXT, wideToo);
  CloseClipboard();
  ASSERT_TRUE(GetClipboardText(&back));
  // The two forms hold different letters on purpose. Reading "b" here would mean that the narrow
  // text had been remade from the wide one.
  EXPECT_EQ(back, "a");
}

}  // namespace
