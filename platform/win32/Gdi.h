// The whole GDI emulation in one include.
#pragma once

#include "platform/win32/Bitmaps.h"
#include "platform/win32/DeviceContext.h"
#include "platform/win32/Drawing.h"
#include "platform/win32/GdiHandleTable.h"
#include "platform/win32/GdiObjects.h"
#include "platform/win32/Regions.h"
#include "platform/win32/Surface.h"
#include "platform/win32/SysColors.h"
#include "platform/win32/TextDraw.h"
#include "platform/win32/Win32Types.h"
