#pragma once

#include <QHash>
#include <QTableView>

class RecordSet;
class FlexGridModel;

// The grid of the system, addressed as the system addresses its grids: row 0 is the
// header row, column 0 the fixed column, cells by TextMatrix(row, col); Rows, Cols, Row,
// Col; ColWidth in twips; a format string; redraw on/off; and bind(RecordSet), which shows
// a result with one row per result row and one column per result column after the fixed
// column, headings from the result's column names. Backed by a model over the buffered
// rows, so binding tens of thousands of rows stays fast.
//
// Row 0 is drawn by the native horizontal header and column 0 by the native vertical
// header, so both stay fixed while the cells scroll; the user can never make a fixed cell
// current. A click selects the whole row: the current row is what actions take.
class FlexGrid : public QTableView
{
    Q_OBJECT
public:
    explicit FlexGrid(QWidget *parent = nullptr);
    ~FlexGrid() override;

    int Rows() const;            // counting the header row
    void setRows(int rows);
    // Changes the number of rows without resetting the grid: rows are added or removed at
    // the bottom, the other cells and the current cell stay (the current row is kept
    // inside the grid). Rows removed lose their text, bound ones too.
    void resizeRows(int rows);
    void appendRow() { resizeRows(Rows() + 1); }
    int Cols() const;            // counting the fixed column
    void setCols(int cols);
    int FixedRows() const { return 1; }
    int FixedCols() const { return 1; }

    int Row() const;             // current row (0 = header)
    void setRow(int row);
    int Col() const;
    void setCol(int col);
    int TopRow() const;          // first visible data row
    // Where a cell lies in the grid's own coordinates, scrolled into view first unless
    // told not to; an empty rectangle for a fixed cell, a cell outside the grid, a column
    // of width 0, or a cell not wholly in view.
    QRect cellRect(int row, int col, bool scrollIntoView = true);

    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);

    int ColWidth(int col) const;          // twips
    void setColWidth(int col, int twips);

    // "|"-separated headers starting at column 0; "<" left-aligns, ">" right, "^" centre.
    void setFormatString(const QString &format);
    void setRedraw(bool on);
    void setHeaderBold(int col, bool bold);

    // Shows a result: Rows = result rows + 1, Cols = result columns + 1.
    void bind(const RecordSet &rs);
    void bind(RecordSet &&rs);
    // Empties every cell, keeping the shape ("Clear").
    void Clear();

signals:
    void RowColChange();                 // the current cell changed
    void RowColChangeByUser();           // ... by the user (click, arrow keys), after RowColChange
    void DblClick();
    void keyPressed(int key, const QString &text);   // a key typed in the grid

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void afterReset();
    void applyWidths();
    void moveTo(int row, int col, bool notify);

    FlexGridModel *m_model = nullptr;
    int m_row = 0;
    int m_col = 0;
    bool m_silent = false;
    QHash<int, int> m_widths;            // column -> pixels, for columns given a width
};
