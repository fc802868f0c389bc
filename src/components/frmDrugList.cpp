/*
 * Lets the user pick one stock item of a location by typing the start of its name. Each change in
 * the search box runs narrow(), which reads the matching rows through rowsFor() and binds them to
 * the grid. Once the dialog is accepted, chosenCode() gives the code of the current row. Row 0 of
 * the grid is the header and data starts at row 1, which the row checks rely on.
 */
#include "frmDrugList.h"

#include "OkCancelButtons.h"

#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Keys.h"
#include "session/Session.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmDrugList::frmDrugList(const QString &location, const QString &text, QWidget *parent)
    : QDialog(parent), m_location(location.trimmed())
{
    setObjectName(QStringLiteral("frmDrugList"));
    setWindowTitle(m_location == QLatin1String("52") ? QStringLiteral("Supplies") : QStringLiteral("Medicines"));
    auto *layout = new QVBoxLayout(this);
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setPlaceholderText(QStringLiteral("Type the first letters of the name"));
    Keys::makeUpperCase(txtSearch);
    txtSearch->installEventFilter(this);
    layout->addWidget(txtSearch);

    grdList = new FlexGrid(this);
    grdList->setObjectName(QStringLiteral("grdList"));
    grdList->installEventFilter(this);
    // The widths stay over every narrowing.
    grdList->setColWidth(0, 200);
    grdList->setColWidth(1, 1000);
    grdList->setColWidth(2, 4200);
    grdList->setColWidth(3, 2600);
    grdList->setColWidth(4, 1000);
    layout->addWidget(grdList);

    addOkCancelButtons(this, layout, cmdOK, cmdCancel);
    connect(grdList, &FlexGrid::DblClick, this, &QDialog::accept);
    connect(txtSearch, &QLineEdit::textChanged, this, &frmDrugList::narrow);

    resize(640, 420);
    const QString start = text.trimmed().toUpper();
    // Setting an unchanged text sends no textChanged. With an empty start the box already matches,
    // so the first read is made here; otherwise the list would open unfilled.
    if (txtSearch->text() == start)
        narrow();
    else
        txtSearch->setText(start);   // narrows
}

RecordSet frmDrugList::rowsFor(const QString &location, const QString &text)
{
    // The column order matters: Code lands in grid column 1, where chosenCode() reads it, and the
    // widths set in the constructor follow the same order.
    const QString base = QStringLiteral("select ItemID as Code, ItemName as Name, GenericName as Generic, "
                                        "SellingPriceIn as Price from INVENTORY..tbInvMaster where LocationID = ?");
    const QString needle = text.trimmed();
    auto c = session().requireConnection();
    if (needle.isEmpty())
        return c->execute(base + QStringLiteral(" order by ItemName"), {location});
    // A name range rather than a pattern: the typed text is never read as wildcards, and
    // the read runs along the index of location and name.
    return c->execute(base + QStringLiteral(" and ItemName >= ? and ItemName < ? order by ItemName"),
                      {location, needle, needle + QChar(0xFFFF)});
}

void frmDrugList::narrow()
{
    grdList->bind(rowsFor(m_location, txtSearch->text()));
}

QString frmDrugList::chosenCode() const
{
    if (grdList->Rows() <= 1 || grdList->Row() < 1)
        return {};
    return grdList->TextMatrix(grdList->Row(), 1).trimmed();
}

int frmDrugList::visibleCount() const { return grdList->Rows() - 1; }

bool frmDrugList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The filter sits on both the box and the grid, so Enter accepts from either, even over an
        // empty list; chosenCode() is then empty.
        if (Keys::isEnter(key->key())) {
            accept();
            return true;
        }
        // Up and Down in the search box walk the list, so the keyboard alone chooses.
        if (watched == txtSearch && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            // Up from row 1 gives 0, the header, so the move is dropped, but the key is still
            // consumed.
            const int row = grdList->Row() + (key->key() == Qt::Key_Up ? -1 : 1);
            if (row >= 1 && row < grdList->Rows())
                grdList->setRow(row);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
