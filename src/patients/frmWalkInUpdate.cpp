/*
 * Finds a stored walk-in patient, shows the record for editing and writes it back, on two tab
 * pages of one dialog. SearchList fills the grid on the first page; EditChosen takes the hospital
 * number from the chosen row, has LoadWalkIn fill the second page and switches to it. LoadWalkIn
 * also sets m_loaded, m_storedSex and m_storedCivil, which Save needs to address the right patient
 * and to send back values the lists can't show. After a successful update, Save clears the page
 * and that state, then returns to the search and runs it again. CheckAge and AddressLookup adjust
 * the age and address boxes in between.
 */
#include "frmWalkInUpdate.h"

#include "components/clsCodeSearch.h"
#include "platform/db/Connection.h"
#include "platform/db/RecordSet.h"
#include "platform/text/ValueRules.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowPlacement.h"
#include "session/Session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <cmath>

namespace {
// Event filter that turns the Down key into a jump from the watched widget to the grid. The owner
// passed in becomes its QObject parent and deletes it; the grid is only pointed to, so it must
// live as long as the filter receives events.
class DownToGrid : public QObject
{
public:
    DownToGrid(QObject *owner, FlexGrid *grid) : QObject(owner), m_grid(grid) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        // The type is tested first because the cast to QKeyEvent holds only for key events; every
        // other event returns false and goes on to the watched widget.
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(e)->key() != Qt::Key_Down)
            return false;
        m_grid->setFocus();
        // Returning true consumes the key press, so the text box doesn't handle it as well.
        return true;
    }

private:
    FlexGrid *m_grid;
};

// A position in this list is the civil status code itself: LoadWalkIn turns the stored code into
// an index and Save sends the index back. "MARRIED" is 2, and the blank entry at 6 shows a record
// without a status. Entries must keep their places.
const QStringList kCivil{QStringLiteral("CHILD"),  QStringLiteral("SINGLE"),    QStringLiteral("MARRIED"),
                         QStringLiteral("WIDOW/ER"), QStringLiteral("SEPARATED"), QStringLiteral("DIVORCED"),
                         QString()};
} // namespace

using namespace WindowPlacement;

frmWalkInUpdate::frmWalkInUpdate(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWalkInUpdate"));
    setWindowTitle(QStringLiteral("Update Walk-In File"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Twips::toPixels(9000), Twips::toPixels(6300));

    ssWalkIn = new QTabWidget(this);
    ssWalkIn->setObjectName(QStringLiteral("ssWalkIn"));
    ssWalkIn->setGeometry(Twips::rect(120, 120, 8760, 5400));

    // Page 0: the search.
    auto *search = new QWidget;
    auto *lblBy = new QLabel(QStringLiteral("Search by"), search);
    lblBy->setGeometry(Twips::rect(120, 180, 1000, 315));
    cmbSearchBy = new QComboBox(search);
    cmbSearchBy->setObjectName(QStringLiteral("cmbSearchBy"));
    cmbSearchBy->addItems({QStringLiteral("Last Name"), QStringLiteral("Hospital #")});
    cmbSearchBy->setGeometry(Twips::rect(1140, 180, 1700, 315));
    txtSearch = new QLineEdit(search);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setGeometry(Twips::rect(2940, 180, 4200, 315));
    auto *fraList = new QGroupBox(QStringLiteral("Search List"), search);
    fraList->setGeometry(Twips::rect(120, 600, 8400, 3800));
    grdTable = new FlexGrid(fraList);
    grdTable->setObjectName(QStringLiteral("grdTable"));
    grdTable->setGeometry(Twips::rect(120, 300, 8160, 3380));
    cmdEdit = new QPushButton(QStringLiteral("&Edit"), search);
    cmdEdit->setObjectName(QStringLiteral("cmdEdit"));
    cmdEdit->setGeometry(Twips::rect(7260, 4500, 1260, 420));
    ssWalkIn->addTab(search, QStringLiteral("&Search Entry"));

    // Page 1: the record.
    auto *edit = new QWidget;
    label(edit, QStringLiteral("Hospital #"), 120, 180, 1100, 315);
    txtHospNum = textBox(edit, QStringLiteral("txtHospNum"), 1260, 180, 1800, 315, false, QString());
    // The hospital number is for display only; Save addresses the record through m_loaded, not
    // through this box.
    txtHospNum->setReadOnly(true);
    auto *fraName = new QGroupBox(QStringLiteral("Name"), edit);
    fraName->setGeometry(Twips::rect(120, 600, 4200, 1500));
    label(fraName, QStringLiteral("Last Name"), 120, 300, 1200, 315);
    label(fraName, QStringLiteral("First Name"), 120, 690, 1200, 315);
    label(fraName, QStringLiteral("Middle Name"), 120, 1080, 1200, 315);
    txtLastName = textBox(fraName, QStringLiteral("txtLastName"), 1440, 300, 2640, 315, false, QString());
    txtFirstName = textBox(fraName, QStringLiteral("txtFirstName"), 1440, 690, 2640, 315, false, QString());
    txtMiddleName = textBox(fraName, QStringLiteral("txtMiddleName"), 1440, 1080, 2640, 315, false, QString());
    auto *fraPersonal = new QGroupBox(QStringLiteral("Personal Information"), edit);
    fraPersonal->setGeometry(Twips::rect(4440, 600, 4080, 1500));
    label(fraPersonal, QStringLiteral("Birth Date:"), 120, 300, 1000, 315);
    dtpBirthDate = new DatePicker(fraPersonal);
    dtpBirthDate->setObjectName(QStringLiteral("dtpBirthDate"));
    dtpBirthDate->setGeometry(Twips::rect(1140, 300, 1900, 315));
    label(fraPersonal, QStringLiteral("Age"), 3120, 300, 400, 315);
    txtAge = textBox(fraPersonal, QStringLiteral("txtAge"), 3480, 300, 480, 315, false, QString());
    label(fraPersonal, QStringLiteral("Sex:"), 120, 690, 1000, 315);
    cmbSex = new QComboBox(fraPersonal);
    cmbSex->setObjectName(QStringLiteral("cmbSex"));
    cmbSex->addItems({QStringLiteral("MALE"), QStringLiteral("FEMALE")});
    cmbSex->setGeometry(Twips::rect(1140, 690, 1900, 315));
    label(fraPersonal, QStringLiteral("Civil Status"), 120, 1080, 1000, 315);
    cmbCivil = new QComboBox(fraPersonal);
    cmbCivil->setObjectName(QStringLiteral("cmbCivil"));
    cmbCivil->addItems(kCivil);
    cmbCivil->setGeometry(Twips::rect(1140, 1080, 1900, 315));
    auto *fraAddress = new QGroupBox(QStringLiteral("Address"), edit);
    fraAddress->setGeometry(Twips::rect(120, 2220, 8400, 1500));
    label(fraAddress, QStringLiteral("House # / Street"), 120, 300, 1500, 315);
    label(fraAddress, QStringLiteral("Barangay"), 120, 690, 1500, 315);
    label(fraAddress, QStringLiteral("Town /  Province"), 120, 1080, 1500, 315);
    txtAddress1 = textBox(fraAddress, QStringLiteral("txtAddress1"), 1680, 300, 6500, 315, false, QString());
    txtAddress2 = textBox(fraAddress, QStringLiteral("txtAddress2"), 1680, 690, 6500, 315, false, QString());
    txtZipCode = textBox(fraAddress, QStringLiteral("txtZipCode"), 1680, 1080, 900, 315, false, QString());
    cmdZipCode = new QPushButton(QStringLiteral("..."), fraAddress);
    cmdZipCode->setObjectName(QStringLiteral("cmdZipCode"));
    cmdZipCode->setGeometry(Twips::rect(2640, 1080, 420, 315));
    txtAddress3 = textBox(fraAddress, QStringLiteral("txtAddress3"), 3120, 1080, 5060, 315, false, QString());
    // Town and province follow from the code, so they are filled by the lookup or the loaded
    // record and are not sent by Save.
    txtAddress3->setReadOnly(true);
    cmdSave = new QPushButton(QStringLiteral("&Save"), edit);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setGeometry(Twips::rect(7260, 3900, 1260, 420));
    ssWalkIn->addTab(edit, QStringLiteral("&Edit Entry"));

    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(Twips::rect(7620, 5640, 1260, 480));
    // Without this, QDialog would let Enter in a line edit press one of these buttons, on top of
    // the Enter actions set up below.
    for (QPushButton *b : {cmdEdit, cmdSave, cmdClose, cmdZipCode})
        b->setAutoDefault(false);

    QList<QWidget *> order{txtLastName, txtFirstName, txtMiddleName, dtpBirthDate, txtAge, cmbSex, cmbCivil,
                           txtAddress1, txtAddress2, txtZipCode, cmdSave, cmdClose};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    // Opening: nothing chosen in the sex and civil-status lists, the search page, no date.
    cmbSex->setCurrentIndex(-1);
    // A combo box selects its first entry when items are added, so -1 has to be set after
    // addItems. Save reads -1 as "keep the stored value".
    cmbCivil->setCurrentIndex(-1);
    dtpBirthDate->clear();

    Keys::makeUpperCase(txtSearch);
    Keys::onEnter(txtSearch, [this] { guarded([this] { SearchList(); }); });
    txtSearch->installEventFilter(new DownToGrid(txtSearch, grdTable));
    connect(cmdEdit, &QPushButton::clicked, this, [this] { guarded([this] { EditChosen(); }); });
    // Double-click and Enter in the grid obey the same condition as the button, which SearchList
    // switches off when nothing was found. The key handler below captures this lambda by copy,
    // because the local variable is gone once the constructor ends.
    auto editFromGrid = [this] {
        if (cmdEdit->isEnabled())
            guarded([this] { EditChosen(); });
    };
    connect(grdTable, &FlexGrid::DblClick, this, editFromGrid);
    connect(grdTable, &FlexGrid::keyPressed, this, [editFromGrid](int key, const QString &) {
        if (Keys::isEnter(key))
            editFromGrid();
    });

    // Pairs of "Enter here" and "focus there". The date picker is watched through its inner
    // editor, and from there Enter skips the age box, which CheckAge can fill; Tab still stops at
    // it.
    const QList<QPair<QWidget *, QWidget *>> moves{
        {txtLastName, txtFirstName}, {txtFirstName, txtMiddleName}, {txtMiddleName, dtpBirthDate},
        {dtpBirthDate->edit(), cmbSex}, {cmbSex, cmbCivil}, {cmbCivil, txtAddress1},
        {txtAddress1, txtAddress2}, {txtAddress2, txtZipCode}};
    for (const auto &m : moves) {
        // The pointer is copied out so that the lambda doesn't refer to an element of this local
        // list after the constructor has returned.
        QWidget *next = m.second;
        Keys::onEnter(m.first, [next] { next->setFocus(); });
    }
    for (QLineEdit *e : {txtLastName, txtFirstName, txtMiddleName, txtAddress1, txtAddress2, txtZipCode})
        Keys::makeUpperCase(e);
    // The code box ends the Enter chain: Enter looks the code up, and a successful choice moves on
    // to the save button.
    Keys::onEnter(txtZipCode, [this] { guarded([this] { AddressLookup(txtZipCode->text()); }); });
    connect(cmdZipCode, &QPushButton::clicked, this, [this] { guarded([this] { AddressLookup(QString()); }); });
    // The age is compared when the user leaves the date picker, so a half-typed date doesn't raise
    // the message.
    connect(dtpBirthDate, &DatePicker::left, this, [this] { CheckAge(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { guarded([this] { Save(); }); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ssWalkIn, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            focusSearch();
    });
    ssWalkIn->setCurrentIndex(0);
}

void frmWalkInUpdate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The zero timer puts the focus change off until the event loop runs again, after the show
    // handling. With this window as context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] { focusSearch(); });
}

void frmWalkInUpdate::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // ActivationChange arrives both on gaining and on losing activation; the second test keeps
    // only the gain. Closing a message box over the window can therefore also bring the focus back
    // to the search box.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        focusSearch();
}

void frmWalkInUpdate::focusSearch()
{
    // Only while the search page shows: the edit page keeps the box the user is in.
    if (ssWalkIn->currentIndex() == 0)
        txtSearch->setFocus();
}

void frmWalkInUpdate::SearchList()
{
    WaitCursor wait;
    // The index of the "Search by" list is sent as the kind of search: "0" for the last name, "1"
    // for the hospital number. Its entries must keep that order.
    RecordSet rs = session().requireConnection()->callProcedure(
        QStringLiteral("PATIENT_DATA..spGlobal_ListWalkIn"), {QString::number(cmbSearchBy->currentIndex()), txtSearch->text()});
    // The result must be asked for emptiness before it is moved into the grid below; afterwards
    // its content can't be relied on.
    cmdEdit->setEnabled(!rs.isEmpty());
    // Redrawing stays off while rows, widths and headers change, and is switched on again after
    // the last of them.
    grdTable->setRedraw(false);
    grdTable->bind(std::move(rs));
    // Column 0 gets no width, so the data shown starts at column 1, where EditChosen reads the
    // hospital number.
    const int widths[] = {0, 1500, 2250, 2250, 2250};
    for (int c = 0; c < 5; ++c)
        grdTable->setColWidth(c, widths[c]);
    const char *headers[] = {"Hospital #", "Last Name", "First Name", "Middle Name"};
    // Row 0 holds the headings, and c + 1 skips the zero-width column: "Hospital #" goes to column
    // 1, "Middle Name" to column 4.
    for (int c = 0; c < 4; ++c)
        grdTable->setTextMatrix(0, c + 1, QLatin1String(headers[c]));
    grdTable->setRedraw(true);
    txtSearch->setFocus();
}

void frmWalkInUpdate::EditChosen()
{
    const int row = grdTable->Row();
    // Rows count from 1 below the headings, so a row under 1 means no patient is chosen and gives
    // an empty number, which ends the method quietly.
    const QString hospitalNumber = row >= 1 ? grdTable->TextMatrix(row, 1) : QString();
    if (hospitalNumber.trimmed().isEmpty())
        return;
    if (!LoadWalkIn(hospitalNumber)) {
        MessageBox::show(QStringLiteral("The record of patient %1 was not found.").arg(hospitalNumber),
                         MessageBox::Exclamation, MessageBox::OKOnly, QString(), this);
        return;   // the search page stays; no earlier record stands on the edit page
    }
    // The page changes only after the record has loaded. Focus is set after the change because a
    // widget on a hidden page can't take it visibly.
    ssWalkIn->setCurrentIndex(1);
    txtLastName->setFocus();
}

// Returns false when the procedure gives no row, after emptying the edit page and m_loaded, so
// that Save can't write to a patient loaded earlier. Only the first row is used. An exception from
// the call leaves the page and its state as they were.
bool frmWalkInUpdate::LoadWalkIn(const QString &hospitalNumber)
{
    const RecordSet rs = session().requireConnection()->callProcedure(QStringLiteral("PATIENT_DATA..spGlobal_LoadWalkIn"),
                                                                      {hospitalNumber});
    if (rs.isEmpty()) {
        ClearWalkInFields();
        return false;
    }
    // The record is read whole before any box is filled.
    struct Record
    {
        QString hosp, last, first, middle, age, sex, civil, a1, a2, a3, zip;
        QDate birth;
    } r;
    auto col = [&rs](const char *name) { return rs.value(0, QLatin1String(name)); };
    r.hosp = col("HospNum");
    r.last = col("LastName");
    r.first = col("FirstName");
    r.middle = col("MiddleName");
    // A null birth date becomes an invalid QDate, which Save later sends as an empty text.
    r.birth = rs.isNull(0, QStringLiteral("BirthDate")) ? QDate() : ValueRules::toDate(col("BirthDate"));
    r.age = col("Age");
    r.sex = col("Sex");
    r.civil = col("CivilStatusid");
    r.a1 = col("Address1");
    r.a2 = col("Address2");
    r.a3 = col("Address3");
    r.zip = col("ZipCode");

    txtHospNum->setText(r.hosp);
    txtLastName->setText(r.last);
    txtFirstName->setText(r.first);
    txtMiddleName->setText(r.middle);
    dtpBirthDate->setDate(r.birth);
    txtAge->setText(r.age);
    // Only exactly "M" and "F" are shown as a choice; any other stored sex shows none and
    // is sent back as it was read, neither flipped nor rewritten.
    cmbSex->setCurrentIndex(r.sex == QLatin1String("M") ? 0 : r.sex == QLatin1String("F") ? 1 : -1);
    const QString civil = r.civil.trimmed();
    bool numeric = false;
    const int code = civil.toInt(&numeric);
    // An empty code selects the blank entry 6, and one digit from 0 to 6 selects its own position.
    // Everything else selects nothing: "3" shows "SEPARATED"'s neighbour "WIDOW/ER", while "9" and
    // "03" give -1, the latter because of its two characters. Blanks around the code are ignored
    // for this choice only.
    cmbCivil->setCurrentIndex(civil.isEmpty() ? 6 : (numeric && code >= 0 && code <= 6 && civil.size() == 1) ? code : -1);
    txtAddress1->setText(r.a1);
    txtAddress2->setText(r.a2);
    txtAddress3->setText(r.a3);
    txtZipCode->setText(r.zip);
    // Both values are kept exactly as read, untrimmed, for Save to return when the matching list
    // has no choice.
    m_storedSex = r.sex;
    m_storedCivil = r.civil;
    // If the row carries no number, the one searched for is kept, so a loaded record still passes
    // the empty test in Save.
    m_loaded = r.hosp.isEmpty() ? hospitalNumber : r.hosp;
    return true;
}

// Counts completed years: the year difference, less one while the birthday is still ahead in the
// year of day. Born 20 May 2000, the result is 23 on 19 May 2024 and 24 on 20 May. Someone born on
// 29 February turns a year older on 1 March in common years. Both dates must be valid.
int frmWalkInUpdate::wholeYears(const QDate &birth, const QDate &day)
{
    int years = day.year() - birth.year();
    if (day.month() < birth.month() || (day.month() == birth.month() && day.day() < birth.day()))
        --years;
    return years;
}

void frmWalkInUpdate::CheckAge()
{
    if (!dtpBirthDate->hasDate())
        return;
    const int age = wholeYears(dtpBirthDate->date(), QDate::currentDate());
    // The comparison is between numbers, not texts, and a match ends the check without a message.
    if (ValueRules::numericPrefix(txtAge->text()) == double(age))
        return;
    // The user is informed, not asked: OK is the only button, and the computed age replaces the
    // typed one once the box closes.
    MessageBox::show(QStringLiteral("The patient's age will be updated to %1.").arg(age), MessageBox::NoIcon,
                     MessageBox::OKOnly, QString(), this);
    txtAge->setText(QString::number(age));
}

void frmWalkInUpdate::AddressLookup(const QString &text)
{
    clsCodeSearch *codes = session().gCodeSearch.get();
    if (!codes)
        return;
    // SearchMode is set on the session's shared object before the search starts and is not put
    // back here, so it outlasts this call.
    codes->SearchMode = true;
    // On failure both address boxes keep their old content and the focus stays off the save
    // button.
    if (!codes->SearchListing(text, clsCodeSearch::Address))
        return;
    txtZipCode->setText(codes->AddressRecord.ResultCode);
    txtAddress3->setText(codes->AddressRecord.Town + QStringLiteral(", ") + codes->AddressRecord.Province);
    cmdSave->setFocus();
}

void frmWalkInUpdate::Save()
{
    // m_loaded is empty until a record loads and again after each clearing, so this catches a
    // press on the edit page without a patient and leads back to the search.
    if (m_loaded.isEmpty()) {
        MessageBox::show(QStringLiteral("Please choose the patient to update from the search list first."),
                         MessageBox::Exclamation, MessageBox::OKOnly, QString(), this);
        ssWalkIn->setCurrentIndex(0);
        return;
    }
    // With a choice in the list, the first letter is the code: "MALE" gives "M", "FEMALE" gives
    // "F". Without one, the sex read from the record goes back unchanged.
    const QString sex = cmbSex->currentIndex() < 0 ? m_storedSex : cmbSex->currentText().left(1);
    const QString civil = cmbCivil->currentIndex() < 0 ? m_storedCivil : QString::number(cmbCivil->currentIndex());
    const QDate birth = dtpBirthDate->date();
    // The parameters are matched by position, with m_loaded first as the key. If the call throws,
    // nothing below runs, so the edited values and m_loaded stay for another try.
    session().requireConnection()->callProcedure(
        QStringLiteral("PATIENT_DATA..spGlobal_UpdateWalkIn"),
        {m_loaded, txtLastName->text(), txtFirstName->text(), txtMiddleName->text(),
         birth.isValid() ? ValueRules::formatDate(birth) : QString(), txtAge->text(), sex, civil, txtAddress1->text(),
         txtAddress2->text(), txtZipCode->text()});
    MessageBox::show(QStringLiteral("Patient's information has been updated."), MessageBox::Information,
                     MessageBox::OKOnly, QString(), this);
    // Clearing comes only after the update succeeded and prevents a second save of the same record
    // without loading it again.
    ClearWalkInFields();
    ssWalkIn->setCurrentIndex(0);
    // Repeats the search with the text still in the box, so the grid shows the names as now
    // stored.
    SearchList();
}

void frmWalkInUpdate::ClearWalkInFields()
{
    for (QLineEdit *e : {txtHospNum, txtLastName, txtFirstName, txtMiddleName, txtAge, txtAddress1, txtAddress2,
                         txtAddress3, txtZipCode})
        e->clear();
    dtpBirthDate->clear();
    // The key and the two kept values are cleared together with the boxes; a leftover key would
    // let Save write blanks over that patient.
    m_loaded.clear();
    m_storedSex.clear();
    m_storedCivil.clear();
}
