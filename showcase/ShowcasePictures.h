// The pictures the showcase's controls are drawn from, made at start-up so
// the program needs no files: a knob's dial strip, a check box's two looks,
// a slider's thumb and track, and the image button's three looks.
#pragma once

class TComponent;
class TImage;

namespace showcase {

// frames dials of size x size, side by side, the pointer turning from
// lower left round to lower right.
TImage* DialStrip(TComponent* owner, int frames, int size, unsigned accent);
// Two frames: an empty box, then a ticked one.
TImage* CheckStrip(TComponent* owner, int size);
// A thumb of width x height; stacked frames of one look.
TImage* ThumbStrip(TComponent* owner, int frames, int width, int height);
// A track of width x height; with two variants side by side (lit, unlit).
TImage* TrackPicture(TComponent* owner, int width, int height, bool dual);
// One rounded button face in a colour.
TImage* ButtonFace(TComponent* owner, int size, unsigned colour);
// A small square picture of one colour with a border.
TImage* Swatch(TComponent* owner, int width, int height, unsigned colour);
// A square wallpaper tile: a soft check with a diagonal, so tiling shows.
TImage* WallpaperTile(TComponent* owner, int size);

}  // namespace showcase
