/*
 * Takes a new cash assessment: a patient, a requesting doctor and the examination lines with their
 * total. SearchCashPatient opens the patient list, and receiveCashPatient keeps the choice in
 * m_patient and unlocks the examinations. From then on m_editor runs the grid and m_lookups
 * resolves the codes typed there, using the room class in m_patient. Both save buttons go through
 * SaveAssessment, which takes a number and stores the lines in one transaction. For a printed slip
 * it also fetches the report's rows before the commit, and cmdPrint_Click shows that report
 * afterwards.
 */
#include "frmAssessment.h"

#include "charges/ChargeGridEditor.h"
#include "charges/ChargeLookups.h"
#include "components/clsCodeSearch.h"
#include "components/clsCurrentUser.h"
#include "lookups/clsRevenueCode.h"
#include "platform/db/Connection.h"
#include "platform/report/Report.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowPlacement.h"
#include "reports/modReport.h"
#include "session/Session.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <stdexcept>

namespace {
// Sizes here are in twips, 1440 to the inch: a width of 9900 is 6.875 inches, or 660 pixels at 96
// dpi.
constexpr int kWidth = 9900;
constexpr int kHeight = 6780;
// Grid columns this window addresses itself, beside those named by ChargeGridEditor. They have to
// agree with ChargeGridEditor::Layout::assessment().
constexpr int colPrice = 4;
constexpr int colQuantity = 5;
constexpr int colSearchInventory = 9;
constexpr int colLocation = 10;

const QString kTitle = QStringLiteral("Assessment");

// Turns a missing component into an error with a readable text instead of a null dereference. Both
// doctor searches that use it are started inside guarded.
clsCodeSearch &codeSearch()
{
    if (!session().gCodeSearch)
        throw std::runtime_error("The code-search component is not available.");
    return *session().gCodeSearch;
}

// Gives the name for true and the code for false, or an empty string when no user is set. The
// stored lines carry the code, the printed slip the name.
QString employee(bool name)
{
    const auto &u = session().gCurrentUser;
    if (!u)
        return QString();
    return name ? u->EmployeeName() : u->EmployeeCode();
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, int l, int t, int w, int h)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(Twips::rect(l, t, w, h));
    return b;
}
} // namespace

frmAssessment::frmAssessment(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAssessment"));
    setWindowTitle(QString());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Twips::toPixels(kWidth), Twips::toPixels(kHeight));

    lblTitle = WindowPlacement::banner(this, QStringLiteral("Assessment Entry     "), kWidth, 555);

    fraName = WindowPlacement::frame(this, QStringLiteral("fraName"), QStringLiteral("Patient's Name"), 120, 660, 5040, 720);
    WindowPlacement::label(fraName, QStringLiteral("Name "), 120, 330, 540, 285)->setObjectName(QStringLiteral("lblName"));
    txtSname = WindowPlacement::textBox(fraName, QStringLiteral("txtSname"), 660, 300, 3840, 315, false, QString());
    cmdSearch = new QToolButton(fraName);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdSearch->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    cmdSearch->setToolTip(QStringLiteral("Find the patient"));
    cmdSearch->setGeometry(Twips::rect(4560, 300, 345, 315));

    fraType = WindowPlacement::frame(this, QStringLiteral("fraType"), QStringLiteral("Patient Type"), 5280, 660, 4500, 720);
    const char *types[3] = {"Inpatient", "Out Patient", "Walk-In Patient"};
    const int typeLeft[3] = {120, 1380, 2820};
    const int typeWidth[3] = {1200, 1380, 1620};
    for (int i = 0; i < 3; ++i) {
        optType[i] = new QRadioButton(QString::fromLatin1(types[i]), fraType);
        optType[i]->setObjectName(QStringLiteral("optType_%1").arg(i));
        optType[i]->setGeometry(Twips::rect(typeLeft[i], 300, typeWidth[i], 315));
    }
    // Has to stay ahead of the toggled connections made further down, which would otherwise write
    // "W" into the session here.
    optType[2]->setChecked(true);   // shown selected; the session's patient type is left as it was

    fraDoctor = WindowPlacement::frame(this, QStringLiteral("fraDoctor"), QStringLiteral("Requesting Doctor"), 120, 1440, 9660, 720);
    txtDoctorID = WindowPlacement::textBox(fraDoctor, QStringLiteral("txtDoctorID"), 120, 300, 1500, 315, false, QString());
    cmdDoctor = button(fraDoctor, "cmdDoctor", QStringLiteral("..."), 1650, 300, 375, 315);
    txtDoctor = WindowPlacement::textBox(fraDoctor, QStringLiteral("txtDoctor"), 2100, 300, 7400, 315, true, QString());

    fraExams = WindowPlacement::frame(this, QStringLiteral("fraExams"), QStringLiteral("Examinations"), 120, 2220, 9660, 3540);
    grdTable = new FlexGrid(fraExams);
    grdTable->setObjectName(QStringLiteral("grdTable"));
    grdTable->setGeometry(Twips::rect(60, 270, 9540, 2700));
    txtEntry = new QLineEdit(fraExams);
    txtEntry->setObjectName(QStringLiteral("txtEntry"));
    WindowPlacement::label(fraExams, QStringLiteral("Total Amount"), 6240, 3090, 1260, 285)->setObjectName(QStringLiteral("lblTotal"));
    txtGross = WindowPlacement::textBox(fraExams, QStringLiteral("txtGross"), 7560, 3060, 2040, 315, true, QString());
    txtGross->setAlignment(Qt::AlignRight);
    // Disabling the frame disables the grid and the entry box inside it, so no line can be entered
    // before receiveCashPatient has run.
    fraExams->setEnabled(false);

    QGroupBox *legend = WindowPlacement::frame(this, QStringLiteral("fraDepartments"), QStringLiteral("Department Codes"), 120, 5820, 3900, 780);
    WindowPlacement::label(legend, QStringLiteral("HC - Ear Care Charges"), 180, 330, 3600, 285);

    // Hidden copies of the patient's two numbers. Saving reads m_patient and not these boxes, so
    // whatever changes one must change the other.
    txtHospNum = WindowPlacement::textBox(this, QStringLiteral("txtHospNum"), 0, 0, 100, 100, false, QString());
    txtIDNum = WindowPlacement::textBox(this, QStringLiteral("txtIDNum"), 0, 0, 100, 100, false, QString());
    txtHospNum->hide();
    txtIDNum->hide();

    cmdPrint = button(this, "cmdPrint", QStringLiteral("Save && &Print"), 4980, 6000, 1560, 465);
    cmdSave = button(this, "cmdSave", QStringLiteral("&Save"), 6600, 6000, 1560, 465);
    cmdClose = button(this, "cmdClose", QStringLiteral("&Exit"), 8220, 6000, 1560, 465);

    WindowPlacement::setTabOrder({{0, cmdPrint}, {2, txtSname}, {6, txtGross}, {7, grdTable}, {9, cmdClose}, {10, cmdSave},
                                  {14, optType[0]}, {15, optType[1]}, {16, optType[2]}, {17, cmdSearch},
                                  {21, txtDoctor}, {22, txtDoctorID}, {23, cmdDoctor}});

    // The editor: Price in column 4, Quantity in 5, priced by this window's patient.
    m_editor = new ChargeGridEditor(grdTable, txtEntry, txtGross, ChargeGridEditor::Layout::assessment(), this);
    ChargeLookups::Rules rules;
    rules.otherRevenueOfHC = false;
    rules.unknownClassTakesRateA = false;
    // The room class is passed as a function because m_patient is replaced with each choice: a
    // lookup sees the patient of that moment, not the empty one of the constructor.
    m_lookups = std::make_unique<ChargeLookups>(*m_editor, [this] { return m_patient.roomClassId; }, rules);
    // The code is passed by reference, so a lookup can hand a changed code back to the editor.
    m_editor->lookupCode = [this](QString &code, bool isMD) { guarded([&] { m_lookups->LookupCode(code, isMD); }); };
    m_editor->departmentAccepted = [this](int row) { departmentAccepted(row); };
    // The hooks are set first, so they are in place for whatever the editor does from here on.
    m_editor->InitGrid();
    m_editor->WrappedAtLastRow = false;

    // Boxes the program writes into take at most 50 typed characters.
    Keys::limitTyping(txtSname, 50);
    Keys::limitTyping(txtDoctorID, 50);
    Keys::makeUpperCase(txtSname);
    // textEdited comes from typing only, not from setText, so the name written by
    // receiveCashPatient does not clear the numbers that arrive with it.
    connect(txtSname, &QLineEdit::textEdited, this, [this] {
        // A name edited after a choice is no longer that patient: his numbers go.
        if (!m_patient.hospitalNumber.isEmpty() || !m_patient.admissionNumber.isEmpty()) {
            // Just the two numbers are cleared. The room class stays in m_patient, so later
            // lookups go on with the same class, and the examinations stay unlocked.
            m_patient.hospitalNumber.clear();
            m_patient.admissionNumber.clear();
            txtHospNum->clear();
            txtIDNum->clear();
        }
    });
    // Enter and the button open the same search; the flag only decides whether the focus moves on
    // to the grid afterwards.
    Keys::onEnter(txtSname, [this] { guarded([this] { SearchCashPatient(true); }); });
    connect(cmdSearch, &QToolButton::clicked, this, [this] { guarded([this] { SearchCashPatient(false); }); });
    Keys::onEnter(txtDoctorID, [this] { guarded([this] { DoctorByCode(); }); });
    connect(cmdDoctor, &QPushButton::clicked, this, [this] { guarded([this] { DoctorByList(); }); });
    // In the order of the options: 0 Inpatient "I", 1 Out Patient "O", 2 Walk-In Patient "W".
    const char *codes[3] = {"I", "O", "W"};
    for (int i = 0; i < 3; ++i)
    {
        // A click sets the type also on the option already selected; arrow keys toggle.
        const QString code = QString::fromLatin1(codes[i]);
        connect(optType[i], &QRadioButton::clicked, this, [code] { session().gPatientType = code; });
        connect(optType[i], &QRadioButton::toggled, this, [code](bool on) {
            if (on)
                session().gPatientType = code;
        });
    }
    connect(cmdSave, &QPushButton::clicked, this, &frmAssessment::cmdSave_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmAssessment::cmdPrint_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmAssessment::cmdClose_Click);
    cmdPrint->setFocus();
}

// Defaulted here, where ChargeLookups is a complete type, as deleting m_lookups requires. Members
// go before child objects, so the lookups end before the editor they were given.
frmAssessment::~frmAssessment() = default;

// Gives the index of the checked option, 0 to 2 from left to right, or -1 when none is checked.
int frmAssessment::cashPatientType() const
{
    for (int i = 0; i < 3; ++i)
        if (optType[i]->isChecked())
            return i;
    return -1;
}

void frmAssessment::receiveCashPatient(const CashPatient &patient)
{
    // Starts from a fresh context, so nothing of the previous patient survives in a field that is
    // not set here.
    PatientContext c;
    // Taken from the session, not from the option buttons: the two can differ until an option is
    // clicked, since the opening selection is not written to the session.
    c.patientType = session().gPatientType;
    c.lastName = patient.name;
    c.hospitalNumber = patient.hospitalNumber;
    c.admissionNumber = patient.admissionNumber;
    c.roomClassId = patient.roomClassId;
    m_patient = c;
    fraExams->setEnabled(true);
    txtSname->setText(patient.name);
    // Shows a long name from its beginning; setText leaves the cursor at the end.
    txtSname->setCursorPosition(0);
    txtHospNum->setText(patient.hospitalNumber);
    txtIDNum->setText(patient.admissionNumber);
}

void frmAssessment::SearchCashPatient(bool fromEnter)
{
    // Leaves the typed name in the session before the patient list opens.
    session().gCashSearchText = txtSname->text();
    frmCashWalkIn::run(this, this);
    // An enabled frame stands for a chosen patient. Nothing here disables it again, so after one
    // choice the focus goes to the grid even when a later search brings no new patient.
    if (fromEnter && fraExams->isEnabled()) {
        activateWindow();
        grdTable->setFocus(Qt::OtherFocusReason);
    }
}

void frmAssessment::DoctorByCode()
{
    // The code "0" skips the lookup: both boxes keep their text and the focus moves to the
    // doctor's name.
    if (txtDoctorID->text() == QLatin1String("0")) {
        txtDoctor->setFocus();
        return;
    }
    clsCodeSearch &cs = codeSearch();
    // Set before the search starts, since SearchListing takes no such argument. The component is
    // shared through the session.
    cs.SearchMode = true;
    // Without a result both boxes stay as they were, here and in DoctorByList.
    if (!cs.SearchListing(txtDoctorID->text(), clsCodeSearch::Doctor))
        return;
    // First name before last name, as in "DR. FIRST LAST". DoctorByList writes "DR. LAST,FIRST
    // MIDDLE" instead, and whichever text stands in the box is stored with the lines.
    txtDoctor->setText(QStringLiteral("DR. ") + cs.DoctorRecord.FirstName + QLatin1Char(' ') + cs.DoctorRecord.LastName);
    // The code found replaces the one typed, so the lines are stored with the component's own form
    // of it.
    txtDoctorID->setText(cs.DoctorRecord.ResultCode);
    Keys::sendTab(txtDoctorID);
}

void frmAssessment::DoctorByList()
{
    clsCodeSearch &cs = codeSearch();
    if (!cs.SearchListing(txtDoctor->text(), clsCodeSearch::Doctor))
        return;
    txtDoctor->setText(QStringLiteral("DR. ") + cs.DoctorRecord.LastName + QLatin1Char(',') + cs.DoctorRecord.FirstName
                       + QLatin1Char(' ') + cs.DoctorRecord.MiddleName);
    txtDoctorID->setText(cs.DoctorRecord.ResultCode);
}

// Copies the attributes of the revenue code the editor has just accepted into the cells of that
// row, where they stay when the editor's single revenue code record moves on to another line.
void frmAssessment::departmentAccepted(int row)
{
    ChargeGridEditor &e = *m_editor;
    clsRevenueCode &rc = e.revenueCode();
    e.setCell(row, ChargeGridEditor::colWithItems, rc.WithItems());
    e.setCell(row, ChargeGridEditor::colPriceFlag, QStringLiteral("N"));
    e.setCell(row, colSearchInventory, rc.SearchInventory() ? QStringLiteral("Y") : QStringLiteral("N"));
    e.setCell(row, colLocation, rc.LocationID());
    // The quantity went back to 1: the amount follows it, so that the line shows what it
    // charges.
    if (!e.cell(row, colPrice).trimmed().isEmpty()) {
        // ComputeLineAmount takes no row, so it is called only when the accepted row is also the
        // grid's current one. A line without a price has no amount to follow.
        const int current = grdTable->Row();
        if (current == row)
            e.ComputeLineAmount();
    }
}

// ---------------------------------------------------------------------------------------
// Saving

void frmAssessment::storeLines(const QString &number, bool fillSlip)
{
    ChargeGridEditor &e = *m_editor;
    auto c = session().requireConnection();
    const QString encoder = employee(false);
    const QString name = txtSname->text().trimmed();
    for (int r = 1; r < grdTable->Rows(); ++r) {
        if (!e.isStoredLine(r))
            continue;
        // The arguments go by position. Each line repeats the number, the patient and the doctor,
        // so the lines of one assessment belong together by their shared number.
        c->callProcedure(QStringLiteral("Clinical_Area..spEarCare_Assessment"),
                         {number, name, e.cell(r, ChargeGridEditor::colCode), e.cell(r, ChargeGridEditor::colDepartment),
                          e.cell(r, colQuantity), e.cell(r, ChargeGridEditor::colAmount), QStringLiteral("HC"), encoder,
                          m_patient.hospitalNumber, m_patient.admissionNumber, txtDoctorID->text().trimmed(),
                          txtDoctor->text()});
    }
    if (!fillSlip)
        return;
    // Empties the whole buffer, whoever filled it, so that the slip cannot pick up lines of an
    // earlier one.
    c->execute(QStringLiteral("delete Clinical_Area..tbEarCareChargePrint"));
    for (int r = 1; r < grdTable->Rows(); ++r) {
        // The slip shows what is stored and counted: package lines are neither.
        if (!e.isStoredLine(r))
            continue;
        const QString code = e.cell(r, ChargeGridEditor::colCode);
        const QString particular = e.cell(r, ChargeGridEditor::colParticular);
        const QString quantity = e.cell(r, colQuantity);
        const QString amount = e.cell(r, ChargeGridEditor::colAmount);
        // Each line goes to two procedures: this one also takes the price and the encoder, the
        // next one the department instead.
        c->callProcedure(QStringLiteral("Clinical_Area..spEarCare_GlobalDumpChargeSlip"),
                         {code, particular, quantity, e.cell(r, colPrice), amount, encoder});
        c->callProcedure(QStringLiteral("Clinical_Area..spEarCare_DumpChargeSlip"),
                         {code, particular, quantity, amount, e.cell(r, ChargeGridEditor::colDepartment)});
    }
}

// The values are matched to the report by position, so a change of order here needs the same
// change in the report.
QVariantList frmAssessment::slipValues(const QString &number) const
{
    return {number, txtSname->text(), m_patient.hospitalNumber, m_patient.admissionNumber, QStringLiteral("OPD"),
            employee(true)};
}

// Returns true only after the commit. On false the user has been told why, number is untouched and
// the window keeps its lines for another try.
bool frmAssessment::SaveAssessment(QString &number, bool fillSlip)
{
    // Drops the message of an earlier attempt, which cmdPrint_Click would otherwise show for this
    // one.
    m_printError.clear();
    if (txtSname->text().trimmed().isEmpty()) {
        MessageBox::show(QStringLiteral("Please enter the patients name."), MessageBox::Exclamation, MessageBox::OKOnly, kTitle);
        return false;
    }
    // Drawing is held back during the check, so each way out of it has to switch it on again.
    grdTable->setRedraw(false);
    const int last = grdTable->Rows() - 1;
    // Refuses only when the last row and row 1 both lack a department. With row 1 filled and an
    // unfinished row 2 the save goes on; in a grid of two rows, last is 1 and both tests read the
    // same cell.
    if (m_editor->cell(last, ChargeGridEditor::colDepartment).isEmpty()
        && m_editor->cell(1, ChargeGridEditor::colDepartment).isEmpty()) {
        MessageBox::show(QStringLiteral("Please Enter type of Exam."), MessageBox::Exclamation, MessageBox::OKOnly, kTitle);
        grdTable->setRedraw(true);
        return false;
    }
    grdTable->setRedraw(true);
    WaitCursor wait;

    auto c = session().requireConnection();
    // Opened before the number is taken, so the number and the lines that carry it are handled as
    // one unit.
    c->BeginTrans();
    try {
        const QString taken = c->takeCounter(QStringLiteral("BILLING..tbAssessmentNum"), QStringLiteral("AssessmentNum"));
        // An empty counter is raised as an error, so that it takes the same path of rollback and
        // message as any other failure.
        if (taken.isEmpty())
            throw DbError(DbError::BadValue, QStringLiteral("the counter table BILLING..tbAssessmentNum holds no number"));
        // The round trip through a number drops leading zeros and blanks: "000123" is stored as
        // "123".
        const QString assessment = QString::number(taken.toLongLong());
        storeLines(assessment, fillSlip);
        if (fillSlip) {
            // The print buffer is one table for every desk: the slip's rows are read
            // now, in this transaction. A slip that cannot be read does not undo the
            // assessment.
            try {
                // Has to follow storeLines, which has just filled the buffer the slip is read
                // from.
                OpenReport(session().appFile(QStringLiteral("/Reports/AssessmentSlip.RPT")), slipValues(assessment));
                session().gReport->fetchRows();
            } catch (const std::exception &err) {
                // Drops the unusable report and keeps the reason for cmdPrint_Click. As the error
                // stops here, the commit below still takes place.
                session().gReport.reset();
                m_printError = QString::fromUtf8(err.what());
            }
        }
        c->CommitTrans();
        // Set only after the commit, so the caller never receives a number that was rolled back.
        number = assessment;
    } catch (const std::exception &err) {
        if (c->inTransaction())
            c->RollbackTrans();
        // A report opened before a failed commit would hold lines that were not stored, so it is
        // dropped too.
        session().gReport.reset();
        // A number taken by another desk gets its own wording because saving again may well
        // succeed. Other database errors show their description, and anything else its plain text.
        const auto *db = dynamic_cast<const DbError *>(&err);
        const QString why = db && db->Number() == DbError::CounterTaken
            ? QStringLiteral("another desk took the same assessment number at that moment")
            : (db ? db->Description() : QString::fromUtf8(err.what()));
        MessageBox::show(nothingSavedMessage(why) + QStringLiteral(" The lines are still here; save again."),
                         MessageBox::Critical, MessageBox::OKOnly, kTitle);
        return false;
    }
    // Reached by a successful save only, so a failed one leaves the session's previous slip number
    // in place.
    session().gChargeSlipNo = number;
    return true;
}

void frmAssessment::cmdSave_Click()
{
    guarded([this] {
        QString number;
        // The window closes only on success; otherwise it stays open with its lines.
        if (SaveAssessment(number))
            accept();
    });
}

void frmAssessment::cmdPrint_Click()
{
    guarded([this] {
        QString number;
        if (!SaveAssessment(number, true))
            return;
        // A slip that could not be read during the save goes straight to the message below,
        // without trying to show a report that is no longer there.
        QString failure = m_printError;
        if (failure.isEmpty()) {
            // Caught here and not left to guarded, because an error passing through would skip
            // accept() and leave a stored assessment open for a second save.
            try {
                WaitCursor wait;
                ShowReport(false, QStringLiteral("Print ChargeSlip"), false);
            } catch (const std::exception &err) {
                failure = QString::fromUtf8(err.what());
            }
        }
        // The assessment is stored: the window goes, so that it cannot be stored twice.
        if (!failure.isEmpty())
            MessageBox::show(QStringLiteral("Saved as assessment %1; the slip was not printed (%2). "
                                            "It can be printed again from Assessment Status.")
                                 .arg(number, failure),
                             MessageBox::Exclamation, MessageBox::OKOnly, kTitle);
        accept();
    });
}

void frmAssessment::cmdClose_Click()
{
    // Any answer but OK keeps the window and its unsaved lines.
    if (MessageBox::show(QStringLiteral("Are you sure to close this program?"), MessageBox::Question, MessageBox::OKCancel,
                         QStringLiteral("OPD Registration System"), this)
        == MessageBox::OK)
        reject();
}

void frmAssessment::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves the window as it is; only "&Exit" and the close box close it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
