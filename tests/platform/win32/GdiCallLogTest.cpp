/*
 * Checks that a GdiCallLog records, in order, the GDI calls made on its own thread while it is the
 * innermost open log.
 */
#include "platform/win32/GdiCallLog.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/platform/win32/GdiTestCanvas.h"

TEST(GdiCallLog, RecordsTheCallsOfItsThreadWhileOpen) {
  GdiTestCanvas canvas(4, 4);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  MoveToEx(canvas.dc, 0, 0, nullptr);  // before any log: not recorded
  {
    GdiCallLog log;
    HGDIOBJ old = SelectObject(canvas.dc, pen);
    LineTo(canvas.dc, 3, 1);
    std::thread([&] { SetTextColor(canvas.dc, kBlue); }).join();  // another thread's call
    {
      // While this log is open it takes the calls in place of the outer one, whose list therefore
      // shows a single SelectObject.
      GdiCallLog inner;
      SelectObject(canvas.dc, old);
      EXPECT_EQ(inner.Names(), std::vector<std::string>{"SelectObject"});
    }
    DeleteObject(pen);
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"SelectObject", "LineTo", "DeleteObject"}));
    ASSERT_EQ(log.Of("LineTo").size(), 1u);
    EXPECT_EQ(log.Of("LineTo")[0].args, (std::vector<int64_t>{canvas.dc, 3, 1}));
    EXPECT_EQ(log.Count("SelectObject"), 1u);
    log.Clear();
    EXPECT_TRUE(log.Calls().empty());
  }
  // Closing the last log leaves none active on the thread.
  EXPECT_EQ(ActiveGdiCallLog(), nullptr);
}
