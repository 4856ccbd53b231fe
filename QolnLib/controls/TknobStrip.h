// What the knob and the image button share. Frame strips: a picture holding the frames of a control's looks side by
// side or stacked, cut into frames of one size. The knob and the image button
// share how a strip is cut, where a frame lies in it and how it is copied.
#pragma once

#include "platform/rtl/Types.h"
#include "platform/vcl/ControlsMessages.h"

class TCanvas;
class TImage;

// How a strip lays out its frames.
enum ORIENTATION { orAuto, orVertical, orHorizontal };

// The cut of a strip; no frames while count is 0.
struct vFrameStrip {
  int width = 0;
  int height = 0;
  int count = 0;
  bool vertical = false;
};

// Cuts the picture of strip. orAuto takes square frames along the longer side;
// orVertical and orHorizontal take square frames along that side, or
// forcedCount frames filling the picture when forcedCount is above 0. False
// (and no frames) without a picture.
bool CutFrameStrip(const TImage* strip, ORIENTATION orientation, int forcedCount, vFrameStrip& out);
// The same, done only while known is false (then set); a control keeps its
// cut until its strip or layout changes. False without a picture.
bool CutFrameStripOnce(const TImage* strip, ORIENTATION orientation, int forcedCount, vFrameStrip& out,
                       bool& known);

// Where frame index lies in the strip's picture.
TRect FrameRectInStrip(const vFrameStrip& strip, int index);

// Copies the source rectangle of an image's picture stretched into dest,
// leaving out the picture's transparent colour when the image is Transparent.
void DrawImagePart(TCanvas* target, const TRect& dest, const TImage* image, const TRect& source);

// The whole picture of an image with its top-left at (x, y), at its own size.
void DrawImageAt(TCanvas* target, int x, int y, const TImage* image);

// A value truncated toward zero and held inside lo..hi (NaN gives lo).
int TruncClamp(double value, int lo, int hi);

// Shift and Ctrl as the keyboard shows them, in the terms key events take.
TShiftState KnobKeyShift();
