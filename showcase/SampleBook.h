// A small book that shows what a grid can carry: three sheets, sort buttons
// over headed columns, a numerator, a formula column, a parameter array and
// rich text, and a second grid listing the sheets as tabs between movement
// buttons. The showcase shows it; the tests picture it and store it.
#pragma once

class TVGrid;

namespace showcase {

// Fills grid's book (its sheets are replaced) and, when given, makes lister
// list them.
void FillSampleBook(TVGrid& grid, TVGrid* lister);

}  // namespace showcase
