/*
 * Builds the exam search window, fills its grid from the database and leaves the outcome in the
 * session. The constructor lays out the widgets, connects them and loads the whole table; after
 * that the list is bound again whenever the search box gains focus or receives a typed key.
 * choose() copies the grid's current row into gExamName and gExamID, and cancel() empties gExamID.
 * Both end the dialog before calling close(), an order that keeps a choice from being undone as a
 * cancel.
 */
#include "frmSearcher.h"

#include "components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {
// The current user's connection, which is the session connection.
std::shared_ptr<Connection> examConnection()
{
    // The user's connection is taken only when a user is set and has one; otherwise the session's
    // own is required.
    if (session().gCurrentUser && session().gCurrentUser->SQLConnection())
        return session().gCurrentUser->SQLConnection();
    return session().requireConnection();
}

// A character typed: Escape cancels and Tab moves on, so neither counts.
bool isTypedKey(const QKeyEvent *ke)
{
    // Backspace and Enter carry text too, so they count as typed. Shift is allowed, since capitals
    // need it.
    return !ke->text().isEmpty() && ke->key() != Qt::Key_Escape && ke->key() != Qt::Key_Tab
           && ke->key() != Qt::Key_Backtab && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}
} // namespace

QString frmSearcher::fullListStatement()
{
    return QStringLiteral("select ultraexam as UtraExam, ultraexamid as UltraExamId from build_file..tbcoultraexam");
}

// The name comes first and the id second, as in the full list, because choose() reads them from
// grid columns 1 and 2 whichever statement filled the grid. The doubled backslash is C++ spelling:
// the server receives a single one, the character likePattern() puts before wildcards.
QString frmSearcher::narrowedStatement()
{
    return QStringLiteral("select ultraexam, ultraexamid from build_file..tbcoultraexam "
                          "where ultraexam like ? escape '\\'");
}

// With nothing put in front, the pattern matches from the start of the name: "5%_a" becomes
// "5\%\_a%". An empty text gives "%", which matches every name that is not null.
QString frmSearcher::likePattern(const QString &text)
{
    QString p;
    p.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('['))
            p += QLatin1Char('\\');
        p += c;
    }
    return p + QLatin1Char('%');
}

frmSearcher::frmSearcher(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSearcher"));
    setWindowTitle(QStringLiteral("Search Ultra Exam"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(Twips::toPixels(8310), Twips::toPixels(6765));

    lblTitle = new QLabel(QStringLiteral("Ultra Exam "), this);
    QFont tf = font();
    tf.setPointSize(tf.pointSize() + 6);
    tf.setBold(true);
    lblTitle->setFont(tf);
    lblTitle->setStyleSheet(QStringLiteral("color: #000080;"));
    lblTitle->setGeometry(Twips::rect(120, 60, 5000, 480));

    txtSearchStr = new QLineEdit(this);
    txtSearchStr->setObjectName(QStringLiteral("txtSearchStr"));
    txtSearchStr->setGeometry(Twips::rect(120, 600, 5880, 330));
    chkAutoSearch = new QCheckBox(QStringLiteral("AutoSearch"), this);
    chkAutoSearch->setGeometry(Twips::rect(6180, 600, 1900, 330));

    fraRecords = new QGroupBox(QStringLiteral("Records List"), this);
    fraRecords->setGeometry(Twips::rect(120, 1020, 8070, 4740));
    grdDispWindow = new FlexGrid(fraRecords);
    grdDispWindow->setObjectName(QStringLiteral("grdDispWindow"));
    grdDispWindow->setGeometry(Twips::rect(120, 300, 7830, 4320));

    lblHelpTip = new QLabel(QStringLiteral("Press [Select] Enter or Double Click on the Table to Select, Cancel to Abort"), this);
    lblHelpTip->setWordWrap(true);
    lblHelpTip->setGeometry(Twips::rect(120, 5880, 5200, 720));
    cmdSelect = new QPushButton(QStringLiteral("&Select"), this);
    cmdSelect->setGeometry(Twips::rect(5460, 5940, 1260, 600));
    cmdCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this);
    cmdCancel->setGeometry(Twips::rect(6840, 5940, 1350, 600));
    // In a QDialog, Enter presses an auto-default button. With that off, Enter is left to the
    // search box's filter and the grid's key handler.
    for (QPushButton *b : {cmdSelect, cmdCancel})
        b->setAutoDefault(false);

    setTabOrder(txtSearchStr, chkAutoSearch);
    setTabOrder(chkAutoSearch, grdDispWindow);
    setTabOrder(grdDispWindow, cmdSelect);
    setTabOrder(cmdSelect, cmdCancel);

    txtSearchStr->installEventFilter(this);
    connect(grdDispWindow, &FlexGrid::DblClick, this, [this] { guarded([this] { choose(); }); });
    connect(grdDispWindow, &FlexGrid::keyPressed, this, [this](int key, const QString &text) {
        // The signal gives only a key and its text, so a key event is rebuilt from them to apply
        // the same test as in the search box.
        QKeyEvent probe(QEvent::KeyPress, key, Qt::NoModifier, text);
        if (isTypedKey(&probe))
            guarded([this] { choose(); });
    });
    connect(cmdSelect, &QPushButton::clicked, this, [this] { guarded([this] { choose(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, &frmSearcher::cancel);

    // Loading.
    grdDispWindow->setColWidth(0, 100);
    grdDispWindow->setColWidth(1, 4200);
    grdDispWindow->setColWidth(2, 1500);
    // Setting the text runs no query, since only focus and key presses in the box do.
    txtSearchStr->setText(session().gExamFilter);
    guarded([this] { grdDispWindow->bind(fullList()); });
    // The dialog is not shown yet, so the focus event comes once the window is active. The filter
    // then replaces the full list with the one narrowed by gExamFilter.
    txtSearchStr->setFocus();

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

RecordSet frmSearcher::fullList()
{
    return examConnection()->execute(fullListStatement());
}

void frmSearcher::bindNarrowed(const QString &text)
{
    grdDispWindow->bind(examConnection()->execute(narrowedStatement(), {likePattern(text)}));
}

bool frmSearcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtSearchStr) {
        if (event->type() == QEvent::FocusIn) {
            guarded([this] { bindNarrowed(txtSearchStr->text()); });
        } else if (event->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(event);
            // With "ab" in the box, typing "c" lists the names beginning with "ab", the box then
            // reads "abc", and focus is in the grid, where the next typed key chooses the current
            // row. Going back to the box lists by "abc".
            if (isTypedKey(ke)) {
                // Narrowed by the text before this key; the key still enters the box.
                guarded([this] { bindNarrowed(txtSearchStr->text()); });
                grdDispWindow->setFocus(Qt::OtherFocusReason);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmSearcher::choose()
{
    // The table is read again only for its row count; the chosen values come from the grid.
    const RecordSet all = fullList();
    // Only a data row of the grid is a choice: an empty table, or a list narrowed to
    // nothing, leaves the earlier results.
    if (all.RecordCount() > 0 && grdDispWindow->Row() >= 1 && grdDispWindow->Rows() >= 2) {
        session().gExamName = grdDispWindow->TextMatrix(grdDispWindow->Row(), 1);
        session().gExamID = grdDispWindow->TextMatrix(grdDispWindow->Row(), 2);
    }
    // accept() has to come first because it hides the dialog. Closing a QDialog that is still
    // visible calls reject(), which here leads to cancel() and would empty the gExamID just
    // stored. The dialog ends as accepted even when no row was taken.
    accept();
    close();
}

void frmSearcher::cancel()
{
    // gExamName keeps its earlier value, so only an empty gExamID tells a caller of the cancel.
    session().gExamID.clear();
    // The base class is named explicitly: a plain reject() would call the override below, which
    // calls cancel() again without end.
    QDialog::reject();
    close();
}

void frmSearcher::reject()
{
    cancel();   // Escape and the close box cancel as "Cancel" does
}
