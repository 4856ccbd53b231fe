// A contrasting shade of a colour, for selected and highlighted drawing.
#pragma once

// Each channel of the colour (red in the low byte, then green, then blue)
// moves by its delta toward the other end: one of 128 or more is lowered, a
// smaller one raised. A channel stops at 0 or 255 instead of wrapping round
// to nearly its old value. The top byte of the result is zero.
unsigned GetSelectedColor2(unsigned color, unsigned dRed, unsigned dGreen, unsigned dBlue);
