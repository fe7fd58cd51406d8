/*
 * Checks the field's geometry without drawing anything: a list of squares is built for a 500 by
 * 450 field, and its positions are compared with a table of worked grids. The same kind of list
 * then goes to the hit test, which must turn a point back into the index of the square there, or
 * -1. The window sizes derived from the field are checked separately.
 */
#include <gtest/gtest.h>

#include "game/field.h"

namespace {

struct GridCase {
    int count, columns, rows, cell, x0, y0;
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.count << " squares"; }

class FieldGrid : public testing::TestWithParam<GridCase> {};

// Columns and rows are read off the squares: index i sits in column i / rows.
TEST_P(FieldGrid, CentredGridNumberedColumnByColumn) {
    const GridCase& c = GetParam();
    const SquareList squares = BuildSquares(c.count, 500, 450);
    // Stops the test here on a wrong count, since the loop below indexes up to c.count.
    ASSERT_EQ(static_cast<int>(squares.size()), c.count);
    for (int i = 0; i < c.count; ++i) {
        const TSquare& s = squares[static_cast<std::size_t>(i)];
        EXPECT_EQ(s.Left, c.x0 + (i / c.rows) * c.cell) << i;
        EXPECT_EQ(s.Top, c.y0 + (i % c.rows) * c.cell) << i;
        EXPECT_EQ(s.Size, c.cell);
        EXPECT_EQ(s.DurationMs, 0);
    }
    // Ties the table's columns to its rows: 5 squares in 2 rows put index 4 in column 4 / 2 = 2,
    // so there are 3 columns.
    EXPECT_EQ((c.count - 1) / c.rows + 1, c.columns);
}

// A grid wider than the field starts at a negative x0, with the half pixel dropped towards zero: 7
// columns of 75 take 525, and (500 - 525) / 2 gives -12.
INSTANTIATE_TEST_SUITE_P(Table, FieldGrid,
                         testing::Values(GridCase{1, 1, 1, 100, 200, 175}, GridCase{5, 3, 2, 100, 100, 125},
                                         GridCase{6, 3, 2, 100, 100, 125}, GridCase{10, 4, 3, 100, 50, 75},
                                         GridCase{26, 6, 5, 90, -20, 0}, GridCase{27, 6, 5, 90, -20, 0},
                                         GridCase{37, 7, 6, 75, -12, 0}, GridCase{50, 8, 7, 64, -6, 1},
                                         GridCase{65, 9, 8, 56, -2, 1}, GridCase{100, 10, 10, 45, 25, 0}));

TEST(FieldGrid, FiveSquaresLeaveTheLastColumnShort) {
    const SquareList squares = BuildSquares(5, 500, 450);
    EXPECT_EQ(squares[4].Left, 300);
    EXPECT_EQ(squares[4].Top, 125);
    EXPECT_EQ(SquareAt(squares, 350, 275), -1);  // the empty place below it
}

// Left and top edges belong to a square, while Left + Size and Top + Size already belong to the
// next: x = 199 is square 0, x = 200 is square 2.
TEST(SquareAt, CellsMeetWithoutAGap) {
    const SquareList squares = BuildSquares(6, 500, 450);  // columns at 100, 200, 300
    EXPECT_EQ(SquareAt(squares, 100, 125), 0);
    EXPECT_EQ(SquareAt(squares, 199, 224), 0);  // the white line still belongs to it
    EXPECT_EQ(SquareAt(squares, 200, 125), 2);
    EXPECT_EQ(SquareAt(squares, 150, 225), 1);
    EXPECT_EQ(SquareAt(squares, 399, 324), 5);
    EXPECT_EQ(SquareAt(squares, 400, 125), -1);  // past the last column
    EXPECT_EQ(SquareAt(squares, 0, 0), -1);
    EXPECT_EQ(SquareAt(squares, 99, 200), -1);
    EXPECT_EQ(SquareAt({}, 150, 150), -1);
}

TEST(LayoutField, SizesTheWindowAroundTheField) {
    const FieldLayout l = LayoutField(500, 450);
    EXPECT_EQ(l.fieldWidth, 500);
    EXPECT_EQ(l.fieldHeight, 450);
    EXPECT_EQ(l.sideTextLeft, 504);
    EXPECT_EQ(l.clientWidth, 800);
    EXPECT_EQ(l.clientHeight, 450);
    // A small field does not shrink the window in step: 500 gives 800, but 100 gives 550 and not
    // 400.
    const FieldLayout small = LayoutField(100, 50);
    EXPECT_EQ(small.clientWidth, 550);
    EXPECT_EQ(small.clientHeight, 120);
}

}  // namespace
