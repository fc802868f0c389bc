/*
 * Gives pick lists their common window, key handling, grid filling and result, while derived
 * classes supply Search() and Select(). Enter in the search box runs Search(), which can hand its
 * rows to showRows(); the button or the grid runs Select(), which can test the row with
 * rowChosen() and finish through choose(). The caller reads the result once the modal loop has
 * ended.
 */
#include "PickList.h"

#include "platform/db/RecordSet.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowPlacement.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {
// Watches one widget's keys and hands them to a function; true swallows the key.
class KeyWatch : public QObject
{
public:
    // The owner is the Qt parent, so the watcher is deleted with it. Installing it as an event
    // filter is left to the creator.
    KeyWatch(QObject *owner, std::function<bool(QKeyEvent *)> fn) : QObject(owner), m_fn(std::move(fn)) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        // The type is tested first because the cast is valid only for a key event. Other events
        // return false and go on to the widget.
        return e->type() == QEvent::KeyPress && m_fn(static_cast<QKeyEvent *>(e));
    }

private:
    std::function<bool(QKeyEvent *)> m_fn;
};
} // namespace

PickList::PickList(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Twips::toPixels(9600), Twips::toPixels(6600));

    lblTitle = WindowPlacement::banner(this, QString(), 0, 0, 9600, 600);
    lblTitle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    cmbSearch = new QComboBox(this);
    cmbSearch->setObjectName(QStringLiteral("cmbSearch"));
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    lblSearch = new QLabel(QStringLiteral("Search"), this);
    lblSearch->setGeometry(Twips::rect(3000, 1140, 700, 315));
    cmbSearch->setGeometry(Twips::rect(1200, 1140, 1700, 315));
    txtSearch->setGeometry(Twips::rect(3720, 1140, 3600, 315));

    fraList = new QGroupBox(QStringLiteral("Patient List"), this);
    fraList->setGeometry(Twips::rect(120, 1560, 9360, 4260));
    grdTable = new FlexGrid(fraList);
    grdTable->setObjectName(QStringLiteral("grdTable"));
    grdTable->setGeometry(Twips::rect(120, 360, 9120, 3780));

    cmdSelect = new QPushButton(QStringLiteral("&Select"), this);
    cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
    cmdSelect->setGeometry(Twips::rect(6840, 5940, 1260, 450));
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(Twips::rect(8220, 5940, 1260, 450));
    // Without this, Enter in the search box could also press a button of the dialog instead of
    // only searching.
    for (QPushButton *b : {cmdSelect, cmdClose})
        b->setAutoDefault(false);

    connect(cmdSelect, &QPushButton::clicked, this, [this] { guarded([this] { Select(); }); });
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        m_valid = false;
        reject();
    });
}

// Meant to be called once per list: a second call would install another key watcher on the box.
void PickList::searchBoxKeys(bool upperCase, bool downToGrid)
{
    if (upperCase)
        Keys::makeUpperCase(txtSearch);
    Keys::onEnter(txtSearch, [this] { guarded([this] { Search(); }); });
    if (downToGrid)
        txtSearch->installEventFilter(new KeyWatch(txtSearch, [this](QKeyEvent *e) {
            if (e->key() != Qt::Key_Down)
                return false;
            // Row 0 is the header, so row 1 is selected only if it exists. Focus moves to the grid
            // either way.
            if (grdTable->Rows() > 1)
                grdTable->setRow(1);
            grdTable->setFocus();
            return true;
        }));
}

void PickList::gridChooses(bool enterToo, bool onlyWhileEnabled)
{
    // The button's state is read at each double-click or Enter, not when the connection is made,
    // so a list can enable and disable choosing as it goes. Calling gridChooses() twice would
    // connect twice and run Select() twice for one double-click.
    auto act = [this, onlyWhileEnabled] {
        if (!onlyWhileEnabled || cmdSelect->isEnabled())
            guarded([this] { Select(); });
    };
    connect(grdTable, &FlexGrid::DblClick, this, act);
    if (enterToo)
        connect(grdTable, &FlexGrid::keyPressed, this, [act](int key, const QString &) {
            if (Keys::isEnter(key))
                act();
        });
}

bool PickList::rowChosen(int col) const
{
    const int row = grdTable->Row();
    // The range is checked before the cell is read. The blank row that showRows() leaves for an
    // empty result passes the range but fails the text test, so it can't be chosen.
    return row >= 1 && row < grdTable->Rows() && !grdTable->TextMatrix(row, col).trimmed().isEmpty();
}

void PickList::showRows(const RecordSet &rs, const QStringList &columns, const QList<int> &widths,
                        const QStringList &headers, const std::function<QString(const QString &, const QString &)> &form,
                        qsizetype maxRows)
{
    // The whole result at once: the grid is bound to the chosen columns, never grown one
    // row at a time.
    RecordSet shown;
    shown.setColumns(columns);
    // A negative maxRows means no limit. With 250 rows found, a maxRows of 100 shows 100; with 40
    // found it shows 40; and 0 takes the empty branch below.
    const qsizetype n = maxRows >= 0 ? std::min(maxRows, rs.RecordCount()) : rs.RecordCount();
    shown.reserveRows(n);
    for (qsizetype r = 0; r < n; ++r) {
        shown.beginRow();
        for (const QString &c : columns)
            shown.appendText(form ? form(c, rs.value(r, c)) : rs.value(r, c));
        shown.endRow();
    }
    grdTable->setRedraw(false);
    if (shown.isEmpty()) {
        grdTable->Clear();
        grdTable->setRows(2);
    } else {
        grdTable->bind(std::move(shown));
    }
    // The widths set the column count, the narrow column 0 included, so they need one entry more
    // than the headers: three widths make columns 0 to 2, and two headers go to columns 1 and 2.
    // This follows the binding so that the layout and captions given here are the ones that
    // remain.
    grdTable->setCols(int(widths.size()));
    for (int c = 0; c < widths.size(); ++c)
        grdTable->setColWidth(c, widths.at(c));
    grdTable->setTextMatrix(0, 0, QString());
    for (int c = 0; c < headers.size(); ++c)
        grdTable->setTextMatrix(0, c + 1, headers.at(c));
    grdTable->setRedraw(true);
}

void PickList::choose(const QString &code)
{
    // The code and flag are stored before accept(), which ends the modal loop and lets the caller
    // read them.
    m_resultCode = code;
    m_valid = true;
    accept();
}
