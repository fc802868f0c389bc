/*
 * Finds a patient's posted charges and prints one of the slips again. Enter in the number box runs
 * LookUpPatient, which fills the name boxes and the m-fields and then has LoadPatientCharges list
 * the lines of mIDNum in the grid. PrintChosen copies the slip number, date and encoder of the
 * current row into fields, and PrintSelectedSlip gathers the grid rows with that number into a
 * print table and opens the report over it. The printed lines thus come from the grid, not from a
 * second query, and PrintChosen does nothing while mIDNum is empty.
 */
#include "frmReprint.h"

#include "components/clsCurrentUser.h"
#include "components/clsPatientSearch.h"
#include "patients/clsOutpatientSearch.h"
#include "platform/db/Connection.h"
#include "platform/db/RecordSet.h"
#include "platform/report/Report.h"
#include "platform/text/Amount.h"
#include "platform/report/ReportViewer.h"
#include "platform/text/ValueRules.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowPlacement.h"
#include "session/Session.h"
#include "reports/modReport.h"

#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QHash>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace WindowPlacement;

namespace {
// Data columns start at 1 because column 0 is the grid's narrow margin; ColCount is therefore 9,
// margin included, and is what setCols needs. The order must match the two arrays in setHeaders,
// which are read at column - 1.
enum Col { RefNum = 1, Date, Code, Description, Qty, AmountCol, Encoder, RevenueID, ColCount };

// Keys of the patient-type list: I and O choose and move on, Enter moves on.
class PatientCodeKeys : public QObject
{
public:
    // The form is the filter's parent as well as its target, so the filter is deleted with the
    // form and m_w stays valid as long as it is used.
    explicit PatientCodeKeys(frmReprint *w) : QObject(w), m_w(w) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(e);
        // The typed character is compared in upper case, so "i" and "I" both choose the inpatient
        // entry. The indexes 0 and 1 rest on the order of addItems in the form's constructor.
        const QString t = k->text().toUpper();
        if (t == QLatin1String("I"))
            m_w->cmbPatientCode->setCurrentIndex(0);
        else if (t == QLatin1String("O"))
            m_w->cmbPatientCode->setCurrentIndex(1);
        else if (!Keys::isEnter(k->key()))
            return false;
        // Reached for I, O and Enter only. The key is then consumed, since the combo box would
        // otherwise handle the same key press itself after the choice was made.
        m_w->txtIDNum->setFocus();
        return true;
    }

private:
    frmReprint *m_w;
};
} // namespace

// The outpatient search belongs to this form, while the inpatient search is the session's shared
// one and is fetched at each lookup.
frmReprint::frmReprint(QWidget *parent) : QWidget(parent), m_outpatients(std::make_unique<clsOutpatientSearch>())
{
    setObjectName(QStringLiteral("frmReprint"));
    setWindowTitle(QStringLiteral("Reprint Charge Slip"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    // All sizes and positions here are in twips (1440 to the inch) and pass through Twips before
    // Qt sees them; a plain pixel number among them would come out in the wrong scale.
    setFixedSize(Twips::toPixels(7755), Twips::toPixels(6240));

    lblBanner = banner(this, QStringLiteral("Reprint Charge Slip"), 0, 0, 7755, 540);

    fraSearch = frame(this, QStringLiteral("fraSearch"), QStringLiteral("Search Patient"), 120, 600, 7515, 1740);
    label(fraSearch, QStringLiteral("Patient Code:"), 120, 300, 1300, 285);
    cmbPatientCode = new QComboBox(fraSearch);
    cmbPatientCode->setObjectName(QStringLiteral("cmbPatientCode"));
    cmbPatientCode->addItems({QStringLiteral("Inpatient"), QStringLiteral("Outpatient")});
    cmbPatientCode->setGeometry(Twips::rect(1440, 270, 1800, 315));
    label(fraSearch, QStringLiteral("Admission No.:"), 3480, 300, 1400, 285);
    txtIDNum = textBox(fraSearch, QStringLiteral("txtIDNum"), 4920, 270, 2400, 315, false, QString());
    label(fraSearch, QStringLiteral("Hospital No.:"), 120, 720, 1300, 285);
    txtHospNum = textBox(fraSearch, QStringLiteral("txtHospNum"), 1440, 690, 1800, 315, true, QString());
    label(fraSearch, QStringLiteral("Last Name:"), 120, 1140, 1300, 285);
    txtLastName = textBox(fraSearch, QStringLiteral("txtLastName"), 1440, 1110, 1800, 315, true, QString());
    label(fraSearch, QStringLiteral("First Name:"), 3480, 720, 1400, 285);
    txtFirstName = textBox(fraSearch, QStringLiteral("txtFirstName"), 4920, 690, 2400, 315, true, QString());
    label(fraSearch, QStringLiteral("Middle Name:"), 3480, 1140, 1400, 285);
    txtMiddleName = textBox(fraSearch, QStringLiteral("txtMiddleName"), 4920, 1110, 2400, 315, true, QString());

    fraCharges = frame(this, QStringLiteral("fraCharges"), QStringLiteral("Charges"), 120, 2400, 7515, 3120);
    grdTable = new FlexGrid(fraCharges);
    grdTable->setObjectName(QStringLiteral("grdTable"));
    grdTable->setGeometry(Twips::rect(120, 270, 7275, 2730));
    grdTable->setCols(ColCount);
    grdTable->setColWidth(0, 150);
    // These seven headings stand until the first lookup. After that setHeaders writes its own set,
    // which also names the REVENUEID column.
    const char *design[] = {"REF #.", "DATE", "CODE", "DESCRIPTION", "QTY", "AMOUNT", "ENCODER"};
    for (int c = 0; c < 7; ++c)
        grdTable->setTextMatrix(0, c + 1, QLatin1String(design[c]));

    cmdPrint = new QPushButton(QStringLiteral("Print"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setGeometry(Twips::rect(5040, 5640, 1200, 450));
    // There is nothing to print before a lookup; LoadPatientCharges and the row-change handler
    // below enable the button.
    cmdPrint->setEnabled(false);
    cmdClose = new QPushButton(QStringLiteral("Exit"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(Twips::rect(6360, 5640, 1200, 450));
    for (QPushButton *b : {cmdPrint, cmdClose})
        b->setAutoDefault(false);
    cmdClose->setShortcut(Qt::Key_Escape);

    cmbPatientCode->installEventFilter(new PatientCodeKeys(this));
    Keys::makeUpperCase(txtIDNum);
    Keys::onEnter(txtIDNum, [this] { guarded([this] { LookUpPatient(); }); });
    // Print follows the current row: the heading row and the blank row of an empty list have no
    // slip number to print, so they switch it off.
    connect(grdTable, &FlexGrid::RowColChange, this, [this] {
        const int row = grdTable->Row();
        cmdPrint->setEnabled(row >= 1 && !grdTable->TextMatrix(row, RefNum).isEmpty());
    });
    // The button's state decides for the double-click too, so both ways of printing obey one rule.
    connect(grdTable, &FlexGrid::DblClick, this, [this] {
        if (cmdPrint->isEnabled())
            guarded([this] { PrintChosen(); });
    });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { guarded([this] { PrintChosen(); }); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

frmReprint::~frmReprint() = default;

// ActivationChange arrives when the window gains and when it loses activation; the isActiveWindow
// test keeps the placing to the gain.
void frmReprint::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        placeInFrame(this, 0, 0);
}

// The number box keeps what was typed so that it can be corrected. Clearing mIDNum matters most:
// PrintChosen refuses to work without it, whatever the grid holds.
void frmReprint::forgetPatient()
{
    // A failed lookup leaves nothing of an earlier patient to print under the typed number.
    for (QLineEdit *e : {txtHospNum, txtLastName, txtFirstName, txtMiddleName})
        e->clear();
    mIDNum.clear();
    mPatientName.clear();
    mCompany.clear();
    mRoom.clear();
    grdTable->Clear();
    // Two rows are the heading row and one blank line, the same shape LoadPatientCharges gives a
    // patient without charges.
    grdTable->setRows(2);
    setHeaders();
    cmdPrint->setEnabled(false);
}

// Both branches end with the same fields filled, so loading and printing need not know which kind
// of patient it is. A failed validation empties the form and returns with the focus unmoved.
void frmReprint::LookUpPatient()
{
    WaitCursor wait;
    // Taken before validation, because the number box is overwritten below with the number as the
    // validated record holds it.
    const QString typed = txtIDNum->text();
    if (cmbPatientCode->currentIndex() == 0) {
        // A session without a search component counts as a failed lookup, not as an error.
        clsPatientSearch *search = session().gPatientSearch.get();
        if (!search || !search->ValidateAdmission(typed)) {
            forgetPatient();
            return;
        }
        // This refers into the session's shared search object, whose record the next validation
        // may change; the values are therefore copied into the form now.
        const auto &a = search->Admission;
        txtIDNum->setText(a.IDNumber);
        txtHospNum->setText(a.HospitalNumber);
        txtLastName->setText(a.Patient.LastName);
        txtFirstName->setText(a.Patient.FirstName);
        txtMiddleName->setText(a.Patient.MiddleName);
        mPatientName = a.Patient.LastName + QStringLiteral(", ") + a.Patient.FirstName + QLatin1Char(' ') + a.Patient.MiddleName;
        mCompany = a.Account.Company;
        mIDNum = a.IDNumber;
        mRoom = a.Room.RoomID;
    } else {
        if (!m_outpatients->ValidatePatient(typed)) {
            forgetPatient();
            return;
        }
        const clsOutpatientSearch &o = *m_outpatients;
        txtIDNum->setText(o.IDNumber());
        txtHospNum->setText(o.HospitalNumber());
        txtLastName->setText(o.LastName());
        txtFirstName->setText(o.FirstName());
        txtMiddleName->setText(o.MiddleName());
        mIDNum = o.IDNumber();
        // The middle name is left out of this field for outpatients. The slip from
        // PrintSelectedSlip is not affected, as it joins the name from the text boxes.
        mPatientName = o.LastName() + QStringLiteral(", ") + o.FirstName();
        mCompany = o.Company();
        // No room is read for an outpatient; this fixed text takes its place among the report
        // values.
        mRoom = QStringLiteral("OPD");
    }
    // Must come after mIDNum is set, which is the only key the charge query gets.
    LoadPatientCharges();
    grdTable->setFocus();
}

// Entry c - 1 of each array belongs to column c, so a new Col value needs an entry in both arrays
// or the loop reads past their end.
void frmReprint::setHeaders()
{
    const int widths[] = {1000, 2000, 1000, 3000, 1000, 1000, 1000, 500};
    const char *headers[] = {"REF. #", "DATE", "CODE", "DESCRIPTION", "QTY", "AMOUNT", "ENCODER", "REVENUEID"};
    for (int c = RefNum; c < ColCount; ++c) {
        grdTable->setColWidth(c, widths[c - 1]);
        grdTable->setTextMatrix(0, c, QLatin1String(headers[c - 1]));
    }
}

QString frmReprint::quantityText(const QString &stored)
{
    // Format 'g' with 15 digits drops trailing zeros and the noise of binary fractions: "1.5000"
    // becomes "1.5", "2.00" becomes "2" and "0.00" becomes empty.
    const double q = ValueRules::numericPrefix(stored);
    return q == 0 ? QString() : QString::number(q, 'g', 15);
}

void frmReprint::LoadPatientCharges()
{
    const RecordSet rs = session().requireConnection()->callProcedure(
        QStringLiteral("Hemodialysis..spKidney_ChargesbyPatient"), {mIDNum});
    // Painting is held back until the last cell is written, so a long list does not redraw for
    // each one.
    grdTable->setRedraw(false);
    grdTable->Clear();
    // The grid takes its size once and is then written cell by cell.
    grdTable->setRows(rs.isEmpty() ? 2 : int(rs.RecordCount()) + 1);
    setHeaders();
    for (qsizetype r = 0; r < rs.RecordCount(); ++r) {
        // Row 0 holds the headings, so record 0 goes to row 1. Three records give four grid rows,
        // with the records in rows 1 to 3.
        const int row = int(r) + 1;
        const QDateTime when = ValueRules::toDateTime(rs.value(r, QStringLiteral("TransDate")));
        const Amount amount = Amount::fromText(rs.value(r, QStringLiteral("Amount")));
        grdTable->setTextMatrix(row, RefNum, rs.value(r, QStringLiteral("RefNum")));
        // The date part must stay first and ten characters long, because PrintChosen cuts it off
        // again by length. A value that is no valid date is shown as stored.
        grdTable->setTextMatrix(row, Date, when.isValid() ? when.toString(QStringLiteral("MM/dd/yyyy hh:mmAP"))
                                                          : rs.value(r, QStringLiteral("TransDate")));
        grdTable->setTextMatrix(row, Code, rs.value(r, QStringLiteral("ItemID")));
        grdTable->setTextMatrix(row, Description, rs.value(r, QStringLiteral("Description")));
        grdTable->setTextMatrix(row, Qty, quantityText(rs.value(r, QStringLiteral("Quantity"))));
        // A zero amount is left blank. The print step sends this same cell text on, so the slip's
        // procedure also receives an empty text for zero.
        grdTable->setTextMatrix(row, AmountCol, amount.isZero() ? QString() : amount.toString());
        grdTable->setTextMatrix(row, Encoder, rs.value(r, QStringLiteral("UserId")));
        // Listed less for the user than for PrintSelectedSlip, which reads the cell back when it
        // fills the print table.
        grdTable->setTextMatrix(row, RevenueID, rs.value(r, QStringLiteral("RevenueID")));
    }
    grdTable->setRedraw(true);
    // Enabled as soon as there is a line at all; PrintChosen still checks the current row for a
    // slip number.
    cmdPrint->setEnabled(!rs.isEmpty());
}

// The row is checked here again and not only through the button, as the method is public and can
// be called without it.
void frmReprint::PrintChosen()
{
    const int row = grdTable->Row();
    if (row < 1 || grdTable->TextMatrix(row, RefNum).isEmpty() || mIDNum.isEmpty())
        return;
    mRefNum = grdTable->TextMatrix(row, RefNum);
    // "03/05/2024 02:30PM" gives "03/05/2024".
    mChargeDate = grdTable->TextMatrix(row, Date).left(10);
    mEncoder = grdTable->TextMatrix(row, Encoder);
    PrintSelectedSlip();
}

// Works on mRefNum and the patient fields as they stand, so the caller must have set them;
// PrintChosen does so from the current row.
void frmReprint::PrintSelectedSlip()
{
    const auto db = session().requireConnection();
    // The clock is read once, so the date and the time on the slip belong to the same moment even
    // around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    // The list carries no names, so a value's place in it is all that tells it apart; adding or
    // moving one means changing the report's side as well.
    const QVariantList values{mRefNum,
                              ValueRules::formatDate(now.date()),
                              txtLastName->text() + QStringLiteral(", ") + txtFirstName->text() + QLatin1Char(' ')
                                  + txtMiddleName->text(),
                              mIDNum,
                              txtHospNum->text(),
                              mRoom,
                              now.time().toString(QStringLiteral("hh:mm:ss AP")),
                              mCompany,
                              QStringLiteral("HEMODIALYSIS"),
                              session().gCurrentUser ? session().gCurrentUser->EmployeeName() : QString()};
    {
        // The print buffer is one table for every desk: it is filled and the slip's rows
        // read in one transaction, so no other desk's slip can come between.
        WaitCursor wait;
        db->BeginTrans();
        try {
            // Removes what the previous print left behind, from whichever desk it came; otherwise
            // those lines would appear on this slip.
            db->execute(QStringLiteral("delete Clinical_Area..tbEarCareChargePrint"));
            for (int row = 1; row < grdTable->Rows(); ++row) {
                // Lines of one slip need not be neighbours. If rows 1, 2 and 5 carry the chosen
                // number, those three are saved and the others passed over.
                if (grdTable->TextMatrix(row, RefNum) != mRefNum)
                    continue;
                // The first argument joins revenue and item code without a separator: "HD" and
                // "001" give "HD001". Amount and quantity go as the grid shows them.
                db->callProcedure(QStringLiteral("Hemodialysis..spKidney_SaveChargePrint"),
                                  {grdTable->TextMatrix(row, RevenueID) + grdTable->TextMatrix(row, Code),
                                   grdTable->TextMatrix(row, AmountCol), grdTable->TextMatrix(row, Qty),
                                   grdTable->TextMatrix(row, RevenueID), grdTable->TextMatrix(row, Description)});
            }
            OpenReport(session().appFile(QStringLiteral("/Reports/Charge_Slip.RPT")), values);
            // The rows must be read before the commit: once the transaction ends, another desk may
            // empty the table and fill it with its own slip.
            session().gReport->fetchRows();
            db->CommitTrans();
        } catch (...) {
            // Puts back the table's earlier content, then lets the error go on to the caller, so
            // no report is shown for a slip that was only half written.
            db->RollbackTrans();
            throw;
        }
    }
    // Shown only after the commit and outside the wait cursor's block, so a user reading the slip
    // does not hold the shared table.
    ShowReport(false, QStringLiteral("Print ChargeSlip"), false);
}

QString frmReprint::GetEmployeeName(const QString &employeeId) const
{
    const RecordSet rs = session().requireConnection()->execute(
        QStringLiteral("select LastName, FirstName from PASSWORD..tbPasswordMain where EmployeeID = ?"), {employeeId});
    return rs.isEmpty() ? QString()
                        : rs.value(0, QStringLiteral("LastName")) + QStringLiteral(", ") + rs.value(0, QStringLiteral("FirstName"));
}

void frmReprint::PrintChargeSlipDirect()
{
    PrintSelectedSlip();
    // Declared before the report is opened, so the session's report is let go on every way out,
    // including a failure while opening or connecting it.
    struct Release
    {
        ~Release() { session().gReport.reset(); }   // also when the print fails
    } release;
    session().gReport = Report::open(session().appFile(QStringLiteral("\\ChargeSlip.rpt")));
    Report &report = *session().gReport;
    ConnectReport(report);
    for (const auto &table : report.Tables())
        LogOnReportTable(table.get(), QStringLiteral("REPORTS"));
    const QHash<QString, QString> byName{
        {QStringLiteral("TITLE"), session().gDeptDesc.toUpper() + QStringLiteral(" CC NO. ") + mRefNum},
        {QStringLiteral("PATIENT"), mPatientName},
        {QStringLiteral("COMPANY"), mCompany},
        {QStringLiteral("ADMNO"), mIDNum},
        {QStringLiteral("ISSUER"), GetEmployeeName(mEncoder)},
        {QStringLiteral("REMARKS"), QStringLiteral("/")},
        {QStringLiteral("USERID"), session().gCurrentUser ? session().gCurrentUser->EmployeeCode() : QString()},
        {QStringLiteral("CHARGEDATE"), mChargeDate},
    };
    // Names are compared in upper case. A report parameter that is not in the table above is left
    // without a value from here, and a table entry the report does not have is ignored.
    for (const auto &parameter : report.ParameterFields()) {
        const auto it = byName.constFind(parameter->Name().toUpper());
        if (it != byName.constEnd())
            parameter->AddCurrentValue(*it);
    }
    ReportViewer printer;
    printer.setReportSource(session().gReport);
    printer.PrintReport();
}
