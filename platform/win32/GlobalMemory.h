// Movable memory blocks reached through handles, the currency of the
// clipboard and of file drops.
#pragma once

#include <cstddef>

#include "platform/win32/Win32Types.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// Blocks always start zeroed. 0 when the memory cannot be had.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// The block's bytes (null for a dead handle); the address stays put until GlobalFree.
void* GlobalLock(HGLOBAL block);
// TRUE while the block is still locked afterwards.
BOOL GlobalUnlock(HGLOBAL block);
// 0 on success, the handle itself when it was not a live block.
HGLOBAL GlobalFree(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
// Number of live blocks: the leak check of tests.
size_t LiveGlobalCount();
