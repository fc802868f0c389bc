#pragma once

#include <QTableView>

class RecordSet;
class FlexGridModel;

// The grid of the system, addressed as the system addresses its grids: row 0 is the
// header row, column 0 the fixed column, cells by TextMatrix(row, col); Rows, Cols, Row,
// Col; ColWidth in twips; a format string; redraw on/off; and bind(RecordSet), which shows
// a result with one row per result row and one column per result column after the fixed
// column, headings from the result's column names. Backed by a model over the buffered
// rows, so binding tens of thousands of rows stays fast.
class FlexGrid : public QTableView
{
    Q_OBJECT
public:
    explicit FlexGrid(QWidget *parent = nullptr);
    ~FlexGrid() override;

    int Rows() const;            // counting the header row
    void setRows(int rows);
    int Cols() const;            // counting the fixed column
    void setCols(int cols);
    int FixedRows() const { return 1; }
    int FixedCols() const { return 1; }

    int Row() const;             // current row (0 = header)
    void setRow(int row);
    int Col() const;
    void setCol(int col);
    int TopRow() const;          // first visible data row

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
    // Empties every cell, keeping the shape ("Clear").
    void Clear();

signals:
    void RowColChange();                 // the current cell changed
    void DblClick();
    void keyPressed(int key, const QString &text);   // a key typed in the grid

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    FlexGridModel *m_model = nullptr;
};
