// The whole in-process window system in one include: windows, messages and
// the loop, painting, timers, input state, caret, cursors, clipboard, file
// drops, scrolling, keyboard layouts, metrics and the driver underneath.
#pragma once

#include "platform/win32/Caret.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/DropFiles.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/Input.h"
#include "platform/win32/InputQueue.h"
#include "platform/win32/KeyboardLayout.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Paint.h"
#include "platform/win32/Scrolling.h"
#include "platform/win32/SystemMetrics.h"
#include "platform/win32/Timers.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowDriver.h"
#include "platform/win32/WindowSurface.h"
