#include "frmSearch.h"

#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

std::function<void(frmSearch *)> frmSearch::modalHook;

frmSearch &frmSearch::instance()
{
    // Never deleted on close: it lives for the whole run and goes with the process.
    static frmSearch *dialog = new frmSearch();
    return *dialog;
}

frmSearch::frmSearch()
{
    setObjectName(QStringLiteral("frmSearch"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    // Title with its shadow: the shadow label sits one pixel right and below, behind.
    auto *titleBox = new QWidget(this);
    titleBox->setFixedHeight(30);
    lblSTitle = new QLabel(titleBox);
    lblTitle = new QLabel(titleBox);
    QFont tf = font();
    tf.setPointSize(tf.pointSize() + 5);
    tf.setBold(true);
    for (QLabel *l : {lblSTitle, lblTitle}) {
        l->setFont(tf);
        l->setFixedSize(420, 28);
    }
    lblSTitle->move(2, 2);
    lblTitle->move(0, 0);
    lblSTitle->setStyleSheet(QStringLiteral("color: #808080;"));
    lblTitle->setStyleSheet(QStringLiteral("color: #000080;"));

    lblHospital = new QLabel(this);
    QFont hf = font();
    hf.setBold(true);
    lblHospital->setFont(hf);

    txtSearchStr = new QLineEdit(this);
    txtSearchStr->setObjectName(QStringLiteral("txtSearchStr"));
    chkAutoSearch = new QCheckBox(QStringLiteral("AutoSearch"), this);
    chkAutoSearch->setChecked(true);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(txtSearchStr, 1);
    searchRow->addWidget(chkAutoSearch);

    fraRecords = new QGroupBox(QStringLiteral("Records List"), this);
    grdDispWindow = new FlexGrid(fraRecords);
    grdDispWindow->setObjectName(QStringLiteral("grdDispWindow"));
    grdDispWindow->setMinimumSize(Twips::toPixels(200 + 4150 + 1500) + 24, 260);
    auto *fl = new QVBoxLayout(fraRecords);
    fl->addWidget(grdDispWindow);

    // The two pictures, beside the title and beside the help tip.
    imgSearch = new QLabel(titleBox);
    imgSearch->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(24, 24));
    imgSearch->setGeometry(Twips::toPixels(200 + 4150 + 1500) + 24 - 24, 2, 24, 24);
    imgHelpTip = new QLabel(this);
    imgHelpTip->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));

    lblHelpTip = new QLabel(QStringLiteral("Help Tip"), this);
    cmdSelect = new QPushButton(QStringLiteral("&Select"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    for (QPushButton *b : {cmdSelect, cmdCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(imgHelpTip);
    buttons->addWidget(lblHelpTip, 1);
    buttons->addWidget(cmdSelect);
    buttons->addWidget(cmdCancel);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(titleBox);
    lay->addWidget(lblHospital);
    lay->addLayout(searchRow);
    lay->addWidget(fraRecords, 1);
    lay->addLayout(buttons);
    lay->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(txtSearchStr, grdDispWindow);
    setTabOrder(grdDispWindow, cmdSelect);
    setTabOrder(cmdSelect, cmdCancel);

    // The typed flag is set before the box takes the key; upper-casing then rewrites it.
    txtSearchStr->installEventFilter(this);
    Keys::makeUpperCase(txtSearchStr);
    connect(txtSearchStr, &QLineEdit::textChanged, this, &frmSearch::searchTextChanged);
    grdDispWindow->installEventFilter(this);

    connect(grdDispWindow, &FlexGrid::RowColChange, this, &frmSearch::gridRowColChange);
    connect(grdDispWindow, &FlexGrid::DblClick, this, [this] {
        if (cmdSelect->isEnabled())
            chooseCurrent();
    });
    connect(grdDispWindow, &FlexGrid::keyPressed, this, [this](int key, const QString &) {
        if (Keys::isEnter(key) && cmdSelect->isEnabled())
            chooseCurrent();
    });
    connect(cmdSelect, &QPushButton::clicked, this, &frmSearch::chooseCurrent);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSearch::reject);
}

QString frmSearch::boundStatement(const QString &query, int *places)
{
    QString s = query;
    int n = 0;
    // A template written with the marker between quotes takes the parameter as a whole.
    n += int(s.count(QStringLiteral("'##'")));
    s.replace(QStringLiteral("'##'"), QStringLiteral("?"));
    n += int(s.count(QStringLiteral("##")));
    s.replace(QStringLiteral("##"), QStringLiteral("?"));
    if (places)
        *places = n;
    return s;
}

// Runs the statement with Criteria bound at the marked place and shows its rows. On a
// database error the list is emptied, so no row of an earlier search can be chosen for
// the new text; the error is shown and the user may type on or cancel.
void frmSearch::requery()
{
    const bool ok = guarded([this] {
        const std::shared_ptr<Connection> db = session().requireConnection();
        int places = 0;
        const QString statement = boundStatement(Query, &places);
        QVariantList values;
        for (int i = 0; i < places; ++i)
            values << Criteria;
        grdDispWindow->bind(db->execute(statement, values));
    });
    if (!ok)
        grdDispWindow->setRows(1);
    cmdSelect->setEnabled(ok && grdDispWindow->Rows() >= 2);
}

void frmSearch::load()
{
    Valid = false;
    m_typed = false;
    // Each showing starts with an empty box, which only the current row then writes: the
    // text of an earlier showing never stands over a list that has no row.
    txtSearchStr->clear();
    lblHospital->setText(session().gHospitalName);
    setWindowTitle(SearchCaption);
    lblSTitle->setText(SearchCaption);
    lblTitle->setText(SearchCaption);

    txtSearchStr->setEnabled(!DisableSearch);
    if (DisableSearch)
        cmdSelect->setEnabled(grdDispWindow->Rows() >= 2);   // the caller's own list
    else
        requery();

    for (int c = 1; c < grdDispWindow->Cols(); ++c)
        grdDispWindow->setHeaderBold(c, true);

    if (grdDispWindow->Rows() >= 2) {
        grdDispWindow->setRow(1);
        grdDispWindow->setCol(1);
        gridRowColChange();   // the box shows the first row's description even if already current
    }
    grdDispWindow->setColWidth(0, 200);
    grdDispWindow->setColWidth(1, 4150);
    grdDispWindow->setColWidth(2, 1500);
    if (DisableSearch) {
        // A greyed box shows no selection. Showing a dialog hands its last focus widget a
        // focus-in, disabled or not, and a line edit selects its text on one; so the grid
        // is made the focus widget before the dialog is shown.
        grdDispWindow->setFocus(Qt::OtherFocusReason);
        txtSearchStr->deselect();
    }
}

bool frmSearch::showModal()
{
    load();
    if (modalHook) {
        QTimer::singleShot(0, this, [this] {
            auto hook = modalHook;
            hook(this);
            if (isVisible())
                reject();
        });
    }
    exec();
    return Valid;
}

void frmSearch::focusStart()
{
    if (DisableSearch || !txtSearchStr->isEnabled())
        grdDispWindow->setFocus(Qt::ActiveWindowFocusReason);
    else
        txtSearchStr->setFocus(Qt::ActiveWindowFocusReason);
}

void frmSearch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    focusStart();
}

void frmSearch::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        focusStart();
}

bool frmSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtSearchStr) {
        if (event->type() == QEvent::FocusIn) {
            // Selected once the focus has settled, and only while the box still holds it: a
            // focus change queued as the dialog closes must not select the text of a box
            // that the next caller shows greyed.
            QTimer::singleShot(0, txtSearchStr, [box = txtSearchStr] {
                if (box->isEnabled() && box->hasFocus())
                    box->selectAll();
            });
        } else if (event->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(event);
            const int key = ke->key();
            if (key == Qt::Key_Down) {
                if (grdDispWindow->Rows() >= 2) {
                    grdDispWindow->setRow(grdDispWindow->TopRow());
                    grdDispWindow->setFocus(Qt::OtherFocusReason);
                }
                return true;
            }
            if (Keys::isEnter(key)) {
                if (grdDispWindow->Rows() >= 2) {
                    grdDispWindow->setRow(grdDispWindow->TopRow());
                    chooseCurrent();
                }
                return true;   // never the dialog's default button
            }
            // Tab and Shift+Tab only move the focus (the Shift, Ctrl or Alt pressed on its
            // own before a key is no key of its own); Escape only cancels.
            switch (key) {
            case Qt::Key_Escape:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Shift:
            case Qt::Key_Control:
            case Qt::Key_Alt:
            case Qt::Key_AltGr:
            case Qt::Key_Meta:
                break;
            default:
                m_typed = true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmSearch::searchTextChanged(const QString &text)
{
    if (!m_typed)
        return;   // the dialog's own change
    Criteria = text;
    requery();
    m_typed = false;
}

void frmSearch::gridRowColChange()
{
    const int row = grdDispWindow->Row();
    if (row >= 1)
        txtSearchStr->setText(grdDispWindow->TextMatrix(row, 1));
}

void frmSearch::chooseCurrent()
{
    if (grdDispWindow->Row() < 1)
        return;
    ResultCode = grdDispWindow->TextMatrix(grdDispWindow->Row(), 2);
    Valid = true;
    accept();
}

void frmSearch::reject()
{
    Valid = false;
    QDialog::reject();
}

void frmSearch::closeEvent(QCloseEvent *event)
{
    Valid = false;
    QDialog::closeEvent(event);
}
