#include "platform/db/RecordSet.h"
#include "platform/ui/FlexGrid.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

namespace {
RecordSet makeResult(int rows, const QStringList &columns)
{
    RecordSet rs;
    rs.setColumns(columns);
    for (int r = 0; r < rows; ++r) {
        rs.beginRow();
        for (int c = 0; c < columns.size(); ++c) {
            if (c == 1 && r == 1)
                rs.appendNull();
            else
                rs.appendText(QStringLiteral("r%1c%2").arg(r).arg(c));
        }
        rs.endRow();
    }
    return rs;
}
} // namespace

class tst_flexgrid : public QObject
{
    Q_OBJECT
private slots:
    void bindShapeAndHeadings_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("empty result") << 0 << QStringList{QStringLiteral("Revenue"), QStringLiteral("RevenueID")};
        QTest::newRow("one row") << 1 << QStringList{QStringLiteral("Revenue"), QStringLiteral("RevenueID")};
        QTest::newRow("many rows, three columns") << 500 << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    }
    void bindShapeAndHeadings()
    {
        QFETCH(int, rows);
        QFETCH(QStringList, columns);
        FlexGrid g;
        g.setTextMatrix(1, 1, QStringLiteral("left over"));
        g.bind(makeResult(rows, columns));
        QCOMPARE(g.Rows(), rows + 1);
        QCOMPARE(g.Cols(), int(columns.size()) + 1);
        QCOMPARE(g.TextMatrix(0, 0), QString());
        for (int c = 0; c < columns.size(); ++c)
            QCOMPARE(g.TextMatrix(0, c + 1), columns.at(c));
        if (rows > 0) {
            QCOMPARE(g.TextMatrix(1, 1), QStringLiteral("r0c0"));
            QCOMPARE(g.TextMatrix(rows, int(columns.size())), QStringLiteral("r%1c%2").arg(rows - 1).arg(columns.size() - 1));
            QCOMPARE(g.Row(), 1);   // a filled grid starts on its first data cell
            QCOMPARE(g.Col(), 1);
        } else {
            QCOMPARE(g.Row(), 0);
        }
        if (rows > 1)
            QCOMPARE(g.TextMatrix(2, 2), QString());   // Null reads as empty
        // The native headers show row 0 and column 0.
        QCOMPARE(g.model()->headerData(0, Qt::Horizontal).toString(), columns.at(0));
        QCOMPARE(g.model()->rowCount(), rows);
    }

    void textMatrixReadWrite()
    {
        FlexGrid g;
        g.bind(makeResult(3, {QStringLiteral("x"), QStringLiteral("y")}));
        g.setTextMatrix(2, 1, QStringLiteral("changed"));
        g.setTextMatrix(0, 2, QStringLiteral("Heading"));
        g.setTextMatrix(3, 0, QStringLiteral(">"));
        QCOMPARE(g.TextMatrix(2, 1), QStringLiteral("changed"));
        QCOMPARE(g.TextMatrix(1, 1), QStringLiteral("r0c0"));
        QCOMPARE(g.TextMatrix(0, 2), QStringLiteral("Heading"));
        QCOMPARE(g.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Heading"));
        QCOMPARE(g.model()->headerData(2, Qt::Vertical).toString(), QStringLiteral(">"));
        QCOMPARE(g.model()->data(g.model()->index(1, 0)).toString(), QStringLiteral("changed"));
        // Outside the shape nothing is stored and nothing is read.
        g.setTextMatrix(9, 9, QStringLiteral("lost"));
        QCOMPARE(g.TextMatrix(9, 9), QString());
        // A rebind drops the written cells.
        g.bind(makeResult(3, {QStringLiteral("x"), QStringLiteral("y")}));
        QCOMPARE(g.TextMatrix(2, 1), QStringLiteral("r1c0"));
        // Rows and Cols set by code shape a caller-filled grid.
        g.setRows(5);
        g.setCols(3);
        QCOMPARE(g.Rows(), 5);
        QCOMPARE(g.TextMatrix(4, 2), QString());
        g.setTextMatrix(4, 2, QStringLiteral("PH"));
        QCOMPARE(g.TextMatrix(4, 2), QStringLiteral("PH"));
        g.setRows(2);
        g.setRows(5);
        QCOMPARE(g.TextMatrix(4, 2), QString());   // cut rows are gone
    }

    // A grid filled one added row at a time: each growth tells the view of the new row
    // only (no reset that re-reads every cell), and every cell written so far stays.
    void growingRowByRowKeepsCells()
    {
        FlexGrid g;
        g.setCols(5);
        QSignalSpy resets(g.model(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(g.model(), &QAbstractItemModel::rowsInserted);
        for (int r = 1; r <= 300; ++r) {
            if (r > 1)
                g.setRows(g.Rows() + 1);
            for (int c = 1; c < 5; ++c)
                g.setTextMatrix(r, c, QStringLiteral("%1/%2").arg(r).arg(c));
        }
        QCOMPARE(g.Rows(), 301);
        QCOMPARE(g.model()->rowCount(), 300);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(inserted.count(), 299);
        QCOMPARE(g.TextMatrix(1, 1), QStringLiteral("1/1"));
        QCOMPARE(g.TextMatrix(150, 4), QStringLiteral("150/4"));
        QCOMPARE(g.TextMatrix(300, 2), QStringLiteral("300/2"));
        g.setRows(100);   // shrinking still drops the rows cut off
        g.setRows(301);
        QCOMPARE(g.TextMatrix(99, 1), QStringLiteral("99/1"));
        QCOMPARE(g.TextMatrix(150, 4), QString());
    }

    void colWidthInTwipsKeptOverBind()
    {
        FlexGrid g;
        g.setCols(3);
        g.setColWidth(0, 200);
        g.setColWidth(1, 4150);
        g.setColWidth(2, 1500);
        QCOMPARE(g.ColWidth(1), 4155);   // whole pixels: 277 px
        QCOMPARE(g.columnWidth(0), 277);
        QCOMPARE(g.columnWidth(1), 100);
        QCOMPARE(g.verticalHeader()->width(), 13);
        g.bind(makeResult(4, {QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(g.columnWidth(0), 277);
        QCOMPARE(g.columnWidth(1), 100);
        QCOMPARE(g.ColWidth(0), 195);
    }

    void formatStringAndBold()
    {
        FlexGrid g;
        g.setFormatString(QStringLiteral("|<Description|>Amount|^Flag"));
        QCOMPARE(g.Cols(), 4);
        QCOMPARE(g.TextMatrix(0, 1), QStringLiteral("Description"));
        QCOMPARE(g.TextMatrix(0, 2), QStringLiteral("Amount"));
        QCOMPARE(g.TextMatrix(0, 0), QString());
        auto *m = g.model();
        QVERIFY(m->data(m->index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);
        QVERIFY(m->data(m->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
        QVERIFY(m->data(m->index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHCenter);
        QVERIFY(!m->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        g.setHeaderBold(1, true);
        QVERIFY(m->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    }

    void clearKeepsShape()
    {
        FlexGrid g;
        g.bind(makeResult(3, {QStringLiteral("a"), QStringLiteral("b")}));
        g.setTextMatrix(1, 1, QStringLiteral("x"));
        g.Clear();
        QCOMPARE(g.Rows(), 4);
        QCOMPARE(g.Cols(), 3);
        QCOMPARE(g.TextMatrix(0, 1), QString());
        QCOMPARE(g.TextMatrix(1, 1), QString());
        QCOMPARE(g.TextMatrix(3, 2), QString());
    }

    // Moving by the user notifies and selects the whole row; a fixed cell never becomes
    // current by navigation; moves by code notify too, a rebind does not.
    void currentCellAndEvents()
    {
        FlexGrid g;
        g.resize(400, 300);
        g.bind(makeResult(5, {QStringLiteral("a"), QStringLiteral("b")}));
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QSignalSpy moves(&g, &FlexGrid::RowColChange);
        QSignalSpy keys(&g, &FlexGrid::keyPressed);
        QSignalSpy dbl(&g, &FlexGrid::DblClick);
        g.setFocus();
        QTest::keyClick(&g, Qt::Key_Up);
        QCOMPARE(g.Row(), 1);
        QCOMPARE(moves.count(), 0);
        QTest::keyClick(&g, Qt::Key_Down);
        QCOMPARE(g.Row(), 2);
        QCOMPARE(moves.count(), 1);
        QTest::keyClick(&g, Qt::Key_Left);
        QCOMPARE(g.Col(), 1);
        QCOMPARE(g.selectionModel()->selectedRows().size(), 1);
        QCOMPARE(g.selectionModel()->selectedRows().first().row(), 1);
        g.setRow(4);
        QCOMPARE(moves.count(), 2);
        QCOMPARE(g.currentIndex().row(), 3);
        QTest::keyClicks(&g, QStringLiteral("r"));   // no jump to a row by its first letter
        QCOMPARE(g.Row(), 4);
        QCOMPARE(keys.count(), 4);
        QCOMPARE(keys.last().at(1).toString(), QStringLiteral("r"));
        const QRect cell = g.visualRect(g.model()->index(2, 1));
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(g.Row(), 3);
        QCOMPARE(g.Col(), 2);
        QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(dbl.count(), 1);
        const int before = int(moves.count());
        g.bind(makeResult(2, {QStringLiteral("a")}));
        QCOMPARE(moves.count(), before);
        QCOMPARE(g.Row(), 1);
        QCOMPARE(g.TopRow(), 1);
    }

    // Rows added and removed at the bottom keep every other cell and the current cell;
    // rows removed are gone for good, bound ones too.
    void resizeRowsKeepsCellsAndCurrentCell()
    {
        FlexGrid g;
        g.bind(makeResult(6, {QStringLiteral("a"), QStringLiteral("b")}));
        g.setTextMatrix(2, 2, QStringLiteral("typed"));
        g.setRow(3);
        g.setCol(2);
        QSignalSpy moved(&g, &FlexGrid::RowColChange);
        g.appendRow();
        QCOMPARE(g.Rows(), 8);
        QCOMPARE(g.Row(), 3);
        QCOMPARE(g.Col(), 2);
        QCOMPARE(g.TextMatrix(7, 1), QString());
        QCOMPARE(g.TextMatrix(2, 2), QStringLiteral("typed"));
        QCOMPARE(g.TextMatrix(6, 1), QStringLiteral("r5c0"));

        g.resizeRows(3);   // rows 3 to 7 go; the current row stays inside the grid
        QCOMPARE(g.Rows(), 3);
        QCOMPARE(g.Row(), 2);
        QCOMPARE(moved.count(), 0);
        g.resizeRows(7);
        for (int r = 3; r < 7; ++r)
            QCOMPARE(g.TextMatrix(r, 1), QString());   // not the bound rows again
        QCOMPARE(g.TextMatrix(1, 1), QStringLiteral("r0c0"));
        QCOMPARE(g.TextMatrix(2, 2), QStringLiteral("typed"));
        g.setRows(9);   // the same through a reset of the shape
        QCOMPARE(g.TextMatrix(5, 1), QString());
    }

    // The program's moves and the user's are told apart.
    void userMovesAreToldApart()
    {
        FlexGrid g;
        g.setRows(4);
        g.setCols(4);
        g.resize(400, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QSignalSpy any(&g, &FlexGrid::RowColChange);
        QSignalSpy byUser(&g, &FlexGrid::RowColChangeByUser);
        g.setRow(2);
        g.setCol(3);
        QCOMPARE(any.count(), 2);
        QCOMPARE(byUser.count(), 0);
        const QRect cell = g.cellRect(3, 2);
        QVERIFY(!cell.isEmpty());
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.viewport()->mapFrom(&g, cell.center()));
        QCOMPARE(g.Row(), 3);
        QCOMPARE(g.Col(), 2);
        QCOMPARE(byUser.count(), 1);
        QCOMPARE(any.count(), 3);
        g.setColWidth(3, 0);
        QVERIFY(g.cellRect(1, 3).isEmpty());   // a column of width 0 has no place
        QVERIFY(g.cellRect(0, 1).isEmpty());   // nor has a fixed cell
    }
};

QTEST_MAIN(tst_flexgrid)
#include "tst_flexgrid.moc"
