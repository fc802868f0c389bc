#include "FlexGrid.h"

// Placeholder: the grid is implemented with the lookup dialog.
FlexGrid::FlexGrid(QWidget *parent) : QTableView(parent) {}
FlexGrid::~FlexGrid() = default;
int FlexGrid::Rows() const { return 1; }
void FlexGrid::setRows(int) {}
int FlexGrid::Cols() const { return 1; }
void FlexGrid::setCols(int) {}
int FlexGrid::Row() const { return 0; }
void FlexGrid::setRow(int) {}
int FlexGrid::Col() const { return 0; }
void FlexGrid::setCol(int) {}
int FlexGrid::TopRow() const { return 1; }
QString FlexGrid::TextMatrix(int, int) const { return {}; }
void FlexGrid::setTextMatrix(int, int, const QString &) {}
int FlexGrid::ColWidth(int) const { return 0; }
void FlexGrid::setColWidth(int, int) {}
void FlexGrid::setFormatString(const QString &) {}
void FlexGrid::setRedraw(bool) {}
void FlexGrid::setHeaderBold(int, bool) {}
void FlexGrid::bind(const RecordSet &) {}
void FlexGrid::Clear() {}
void FlexGrid::keyPressEvent(QKeyEvent *e) { QTableView::keyPressEvent(e); }
void FlexGrid::mouseDoubleClickEvent(QMouseEvent *e) { QTableView::mouseDoubleClickEvent(e); }
