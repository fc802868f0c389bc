/*
 * Shows the patients of one kind in a modal list and hands the chosen one to the receiver. run
 * alternates between this list and the registration window, and the two work together through the
 * session: gCashSearchText holds the text to search and gPatientType the kind, and a saved
 * registration sets both for the next list. The constructor already searches, so these values must
 * be in place before the window is made. ChooseRow writes the selection to the session as well as
 * to the receiver, which may be null.
 */
#include "frmCashWalkIn.h"

#include "frmCashWalkInPatient.h"
#include "components/clsPatientSearch.h"
#include "platform/db/Connection.h"
#include "platform/text/ValueRules.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowPlacement.h"
#include "session/Session.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <optional>
#include <stdexcept>

namespace {
// A QPointer turns null by itself when its window is destroyed, so current() gives null once run
// has ended.
QPointer<QDialog> g_current;

// Grid columns of a result row.
constexpr int colIdNum = 1;
constexpr int colHospNum = 2;
constexpr int colName = 3;
// Search gives this column an empty header and a width of 1, so it carries data for ChooseRow
// rather than something to read.
constexpr int colRoomIdNum = 5;

// The room class of a chosen row: an in-patient's admission confirmed by the patient
// master search gives its room's class; everything else is priced as class "A".
QString roomClassOf(const QString &idNum, const QString &hospNum, const QString &roomIdNum)
{
    // No lookup is made for a blank number, one ending in a capital B, or a hospital number that
    // is not numeric: "12345B" gives "A" at once.
    const QString id = idNum.trimmed();
    if (id.isEmpty() || id.endsWith(QLatin1Char('B')) || !ValueRules::isNumeric(hospNum))
        return QStringLiteral("A");
    // Tested only after the rows that need no lookup are gone, so those can be chosen even without
    // the component. The exception leaves ChooseRow before the receiver is called.
    if (!session().gPatientSearch)
        throw std::runtime_error("The patient master search component is not available.");
    clsPatientSearch &ps = *session().gPatientSearch;
    if (ps.ValidateAdmission(roomIdNum))
        return ps.Admission.Room.roomclassid;
    return QStringLiteral("A");
}
} // namespace

// The receiver is kept as a bare pointer and not owned, so it must outlive the list. With a null
// receiver the patient type already in the session decides what is searched.
frmCashWalkIn::frmCashWalkIn(CashPatientReceiver *receiver, QWidget *parent)
    : QDialog(parent), m_receiver(receiver)
{
    setObjectName(QStringLiteral("frmCashWalkIn"));
    setWindowTitle(QString());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Twips::toPixels(5730), Twips::toPixels(6945));
    WindowPlacement::banner(this, QStringLiteral("Patient List"), 5730, 615);

    QGroupBox *search = WindowPlacement::frame(this, QStringLiteral("Frame1"), QString(), 90, 750, 5565, 495);
    txtCash = WindowPlacement::textBox(search, QStringLiteral("txtCash"), 60, 120, 5115, 345, false, QString());
    cmdSearch = new QToolButton(search);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdSearch->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    cmdSearch->setToolTip(QStringLiteral("Search"));
    cmdSearch->setGeometry(Twips::rect(5175, 135, 315, 285));

    QGroupBox *list = WindowPlacement::frame(this, QStringLiteral("Frame2"), QString(), 90, 1230, 5580, 5235);
    MSHFlexCash = new FlexGrid(list);
    MSHFlexCash->setObjectName(QStringLiteral("MSHFlexCash"));
    MSHFlexCash->setGeometry(Twips::rect(60, 150, 5445, 4995));
    MSHFlexCash->installEventFilter(this);

    cmdRegister = new QPushButton(QStringLiteral("&Register"), this);
    cmdRegister->setObjectName(QStringLiteral("cmdRegister"));
    cmdRegister->setGeometry(Twips::rect(120, 6465, 1755, 375));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the search
    // box could then press one of them.
    cmdRegister->setAutoDefault(false);
    Command1 = new QPushButton(QStringLiteral("&Close"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(Twips::rect(3930, 6465, 1755, 375));
    Command1->setAutoDefault(false);
    WindowPlacement::setTabOrder({{1, txtCash}, {3, MSHFlexCash}, {4, cmdRegister}, {8, Command1}, {9, cmdSearch}});

    // The box's text is the search text: the search button searches what the box shows.
    connect(txtCash, &QLineEdit::textEdited, this, [](const QString &text) { session().gCashSearchText = text; });
    Keys::onEnter(txtCash, [this] {
        // textEdited reports typing only, not text set by the program, so the box is copied once
        // more before the search.
        session().gCashSearchText = txtCash->text();
        guarded([this] { Search(); });
    });
    connect(cmdSearch, &QToolButton::clicked, this, [this] {
        session().gCashSearchText = txtCash->text();
        guarded([this] { Search(); });
    });
    connect(MSHFlexCash, &FlexGrid::DblClick, this, [this] { guarded([this] { ChooseRow(); }); });
    // The value 2 differs from QDialog's Rejected (0) and Accepted (1), which is how run tells
    // this close from the others.
    connect(cmdRegister, &QPushButton::clicked, this, [this] { done(RegisterRequested); });
    connect(Command1, &QPushButton::clicked, this, [this] { reject(); });

    prepareGrid();
    // Searches for the text the session already holds, since nothing has copied the box into it
    // yet. After a registration that is the new patient's last name.
    guarded([this] { Search(); });
}

// Gives the grid its six columns and a blank row before a result is bound. Search sets headers and
// widths again after binding, so a lasting change to either belongs there too.
void frmCashWalkIn::prepareGrid()
{
    MSHFlexCash->show();
    MSHFlexCash->Clear();
    MSHFlexCash->setRows(2);
    MSHFlexCash->setCols(6);
    MSHFlexCash->setFormatString(QStringLiteral(" |<HOSP. #|<PATIENT NAME                  |<ADM. DATE |"));
    const int widths[6] = {1, 1200, 1000, 3000, 1000, 1};
    for (int c = 0; c < 6; ++c)
        MSHFlexCash->setColWidth(c, widths[c]);
}

void frmCashWalkIn::Search()
{
    Session &s = session();
    // The receiver's option overrides the session's type; without a receiver, or with -1, the
    // session's type stays. Option 2, for example, becomes "W" and then kind "3" for the
    // procedure.
    const int type = m_receiver ? m_receiver->cashPatientType() : -1;
    if (type == 0)
        s.gPatientType = QStringLiteral("I");
    else if (type == 1)
        s.gPatientType = QStringLiteral("O");
    else if (type == 2)
        s.gPatientType = QStringLiteral("W");

    QString kind;
    if (s.gPatientType == QLatin1String("I"))
        kind = QStringLiteral("1");
    else if (s.gPatientType == QLatin1String("O"))
        kind = QStringLiteral("2");
    else if (s.gPatientType == QLatin1String("W"))
        kind = QStringLiteral("3");
    else
        return;

    WaitCursor wait;
    RecordSet rs = s.requireConnection()->callProcedure(QStringLiteral("CLINICAL_AREA..spEarCare_GetCashPatient"),
                                                        {s.gCashSearchText.trimmed(), kind});
    MSHFlexCash->bind(std::move(rs));
    const QString headers[6] = {QString(), QStringLiteral("ADM. #"), QStringLiteral("HOSP. #"),
                                QStringLiteral("PATIENT NAME"), QStringLiteral("ADM. DATE"), QString()};
    // The headers below and ChooseRow address columns up to 5, so a narrower result is widened
    // first.
    if (MSHFlexCash->Cols() < 6)
        MSHFlexCash->setCols(6);
    for (int c = 0; c < 6; ++c)
        MSHFlexCash->setTextMatrix(0, c, headers[c]);
    const int widths[6] = {1, 1200, 1000, 3000, 1000, 1};
    // Columns past the sixth, if the result has them, shrink to width 1 as well.
    for (int c = 0; c < MSHFlexCash->Cols(); ++c)
        MSHFlexCash->setColWidth(c, c < 6 ? widths[c] : 1);
    // A single row is the header alone, so nothing was found. The grid is hidden, and ChooseRow
    // takes a hidden grid as the sign that there is no row to choose.
    if (MSHFlexCash->Rows() <= 1) {
        MSHFlexCash->setRows(2);
        MSHFlexCash->hide();
    } else {
        MSHFlexCash->show();
    }
    cmdRegister->setEnabled(s.gPatientType == QLatin1String("W"));
}

void frmCashWalkIn::ChooseRow()
{
    if (!MSHFlexCash->isVisible())
        return;
    const int row = MSHFlexCash->Row();
    if (row < 1)
        return;
    Session &s = session();
    const QString idNum = MSHFlexCash->TextMatrix(row, colIdNum);
    const QString hospNum = MSHFlexCash->TextMatrix(row, colHospNum);
    // Written before the room check, so the session holds this row's numbers even when that check
    // throws and accept() is not reached.
    s.gSelHospNum = hospNum;
    s.gSelIdNum = idNum;
    // The room class is decided first: when the check fails, nothing is handed over.
    const QString roomClass = roomClassOf(idNum, hospNum, MSHFlexCash->TextMatrix(row, colRoomIdNum));
    s.gRoomClassID = roomClass;
    // The braces fill CashPatient by position and its four members are all QString, so a swapped
    // order would still compile.
    if (m_receiver)
        m_receiver->receiveCashPatient({MSHFlexCash->TextMatrix(row, colName), hospNum, idNum, roomClass});
    accept();
}

bool frmCashWalkIn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MSHFlexCash && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Any character typed in the list chooses its current row.
        const QString text = key->text();
        // Arrow keys have no text, and the text of Tab and Escape is not printable, so these keys
        // keep their usual work in the list and the dialog.
        if (!text.isEmpty() && (text.at(0).isPrint() || Keys::isEnter(key->key()))) {
            guarded([this] { ChooseRow(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QDialog *frmCashWalkIn::current() { return g_current.data(); }

void frmCashWalkIn::run(CashPatientReceiver *receiver, QWidget *parent)
{
    for (;;) {
        // The inner block destroys the list before the registration opens; only its result
        // outlives it.
        int result = QDialog::Rejected;
        {
            frmCashWalkIn list(receiver, parent);
            g_current = &list;
            result = list.exec();
        }
        if (result != RegisterRequested)
            return;
        frmCashWalkInPatient registration(parent);
        g_current = &registration;
        // Only a saved registration goes round again, to a new list that searches afresh. A
        // cancelled one ends the run without a return to the list.
        if (registration.exec() != QDialog::Accepted)
            return;
    }
}
