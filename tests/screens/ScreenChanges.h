#pragma once
// Whole-screen comparisons: which cells a screen may change, and that every
// other cell is as it was.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "console/Cell.h"
#include "console/GlyphTable.h"

namespace leavemsg::testing {

// Rows firstRow-lastRow, columns firstColumn-lastColumn, counted from 1.
struct CellBlock {
    int firstRow;
    int lastRow;
    int firstColumn;
    int lastColumn;

    bool holds(int row, int column) const {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
};

// The text of a row of cells as the terminal shows it (glyphs in UTF-8).
inline std::string rowOf(const ScreenCells& cells, int row) {
    std::string text;
    for (int column = 1; column <= ScreenColumns; ++column) text += utf8Of(glyphOf(cells[cellIndex(row, column)].character));
    return text;
}

// Every cell outside the blocks has the character and colours it had before;
// the first one that has not is named with its row as it was and as it is.
inline ::testing::AssertionResult unchangedOutside(const ScreenCells& before, const ScreenCells& after,
                                                   std::initializer_list<CellBlock> mayChange = {}) {
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            bool allowed = false;
            for (const CellBlock& block : mayChange) allowed = allowed || block.holds(row, column);
            const Cell& was = before[cellIndex(row, column)];
            const Cell& is = after[cellIndex(row, column)];
            if (allowed || was == is) continue;
            return ::testing::AssertionFailure()
                   << "row " << row << " column " << column << " changed from '" << utf8Of(glyphOf(was.character))
                   << "' 0x" << std::hex << int(was.attribute) << " to '" << utf8Of(glyphOf(is.character)) << "' 0x"
                   << int(is.attribute) << std::dec << "\n  was: " << rowOf(before, row) << "\n  is:  " << rowOf(after, row);
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace leavemsg::testing
