/*
 * Answers metric queries from a switch: screen sizes are read from the window driver on each call,
 * the rest are constants. Beeps are passed on to the same driver.
 */
#include "platform/win32/SystemMetrics.h"

#include "platform/win32/WindowDriver.h"

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXMAXIMIZED:
    // The virtual screen is the one screen, so it has the same size, and its origin below is (0,
    // 0).
    case SM_CXVIRTUALSCREEN:
      return GetWindowDriver().ScreenSize().cx;
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN:
    case SM_CYMAXIMIZED:
    case SM_CYVIRTUALSCREEN:
      return GetWindowDriver().ScreenSize().cy;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
      return 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return 17;
    case SM_CYCAPTION:
    case SM_CYMENU:
      return 19;
    case SM_CYSMCAPTION:
      return 15;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXMIN:
      return 112;
    case SM_CYMIN:
      return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS:
      return 1;
    case SM_CMOUSEBUTTONS:
      return 3;
    // An unknown index gives the same 0 as a real metric such as SM_XVIRTUALSCREEN, so callers
    // cannot tell the two apart.
    default:
      return 0;
  }
}

BOOL MessageBeep(UINT type) {
  // The result is TRUE whatever the driver does with the beep.
  GetWindowDriver().Beep(type);
  return TRUE;
}
