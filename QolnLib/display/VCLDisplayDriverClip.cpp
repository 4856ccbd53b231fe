// Clipping of the VCL driver. Each SetClipRect opens a level: it keeps the
// clip the context had, clips to the rectangle inside it, and the matching
// RemoveClippings(false) puts the kept clip back. So a progress bar drawn in
// a clipped cell leaves the cell clipped, and an engine painting inside a
// host's clip stays inside it.
#include "QolnLib/display/VCLDisplayDriver.h"

#include "platform/win32/Regions.h"

void VCLDisplayDriver::DeleteClipRegions() {
  for (HRGN saved : savedClips_)
    if (saved) DeleteObject(saved);
  savedClips_.clear();
  if (ClipRegion) DeleteObject(ClipRegion);
  ClipRegion = 0;
  ClipActive = false;
  clipDC_ = 0;
}

void VCLDisplayDriver::DropStaleClips(HDC dc) {
  if (ClipActive && clipDC_ != dc) DeleteClipRegions();
}

void VCLDisplayDriver::SetClipRect(const vRect<int>& r) {
  HDC dc = GetHandle();
  DropStaleClips(dc);
  if (!dc) return;
  HRGN kept = CreateRectRgn(0, 0, 0, 0);
  if (GetClipRgn(dc, kept) != 1) {
    DeleteObject(kept);
    kept = 0;
  }
  HRGN region = CreateRectRgn(r.left + OriginX, r.top + OriginY, r.right + OriginX, r.bottom + OriginY);
  if (kept) CombineRgn(region, region, kept, RGN_AND);
  SelectClipRgn(dc, region);
  // The outer level's region lives on as the clip kept for this level.
  if (ClipRegion) DeleteObject(ClipRegion);
  ClipRegion = region;
  savedClips_.push_back(kept);
  clipDC_ = dc;
  ClipActive = true;
}

void VCLDisplayDriver::RemoveClippings(bool force) {
  HDC dc = GetHandle();
  DropStaleClips(dc);
  if (!IsHandleAssigned()) return;
  if (force) {
    SelectClipRgn(dc, 0);
    DeleteClipRegions();
    return;
  }
  if (!ClipActive) return;
  HRGN kept = savedClips_.back();
  savedClips_.pop_back();
  SelectClipRgn(dc, kept);
  if (ClipRegion) DeleteObject(ClipRegion);
  ClipRegion = 0;
  if (savedClips_.empty()) {
    // What the caller had before the outermost level is the caller's, not ours.
    if (kept) DeleteObject(kept);
    ClipActive = false;
    clipDC_ = 0;
  } else {
    ClipRegion = kept;
  }
}
