#pragma once

#include <QString>

class TasKeyValueList;
class TasKeyValueReader;
class TasStringGrid;

// Grid block under a key prefix P: <P>RowCount, <P>ColCount and
// <P>Cell_<r>_<c> for r = 1 .. rows, c = 1 .. columns, rows outer.
namespace KeyValue {

// A stored RowCount above this is taken as malformed: it could only come
// from a damaged file, and growing a grid to it would exhaust memory.
constexpr int MaxGridBlockRows = 1000000;

// Stores the grid's current size and every cell (an empty cell removes its
// key). Repainting of the grid is suspended meanwhile.
void SaveGridBlock(TasStringGrid& grid, const QString& prefix, TasKeyValueList& list);

// Returns false and leaves the grid untouched when RowCount or ColCount is
// missing, not an integer or not above 0 (or RowCount is above
// MaxGridBlockRows). Otherwise grows the grid to RowCount rows when it has
// fewer (never shrinks it, never adds columns), sets every stored cell that
// lies within the grid's columns (an absent key gives an empty cell), leaves
// rows beyond RowCount as they were and returns true.
bool LoadGridBlock(const TasKeyValueReader& list, const QString& prefix, TasStringGrid& grid);

} // namespace KeyValue
