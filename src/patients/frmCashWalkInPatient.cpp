/*
 * Takes the data of a new walk-in patient and stores it through a procedure. Town and civil status
 * are looked up from text and kept as codes beside their boxes, and Save sends the codes. Enter
 * drives the form: it moves on from the plain boxes, starts the lookups in boxes 6 and 7, and
 * works out the age from the birth date. A successful save leaves type "W" and the last name in
 * the session for the list that opens next, and closes the dialog as accepted.
 */
#include "frmCashWalkInPatient.h"

#include "components/clsCodeSearch.h"
#include "platform/db/Connection.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowPlacement.h"
#include "session/Session.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <stdexcept>

namespace {
// Shared by all windows of this class. While it is empty, birthEntered counts the age to the
// system date.
std::optional<QDate> g_today;

// Throws instead of returning null, so the lookups need no check of their own. Their Enter
// handlers swallow the exception, while the buttons run them under guarded.
clsCodeSearch &codeSearch()
{
    if (!session().gCodeSearch)
        throw std::runtime_error("The code-search component is not available.");
    return *session().gCodeSearch;
}

// What an empty birth box shows once trimmed: "  /  /    " loses its outer blanks and keeps the
// two between the slashes.
const QString kEmptyBirth = QStringLiteral("/  /");

// Boxes 0 to 7: caption and place (label at left of the box) in twips within the frame.
struct BoxPlace { const char *caption; int labelLeft, left, top, width; };
// Entry i describes txtInfo[i], and the rest of the class relies on these positions: 3 is the age,
// 6 the town, 7 the civil status.
constexpr BoxPlace kBoxes[8] = {
    {"Lastname :", 120, 1260, 180, 2295},      {"Firstname :", 120, 1260, 540, 2295},
    {"Middlename :", 120, 1260, 900, 2295},    {"Age :", 2580, 3000, 1260, 555},
    {"St./House No. :", 3720, 5100, 180, 3555}, {"Barangay :", 3720, 5100, 540, 3555},
    {"Town/Province :", 3720, 5100, 900, 3135}, {"Civil Status :", 3720, 5100, 1260, 1275},
};
} // namespace

void frmCashWalkInPatient::setToday(const QDate &today)
{
    if (today.isValid())
        g_today = today;
    else
        g_today.reset();
}

// Returns -1 for an invalid or future birth date, and 0 for a birth today. The year difference
// drops by one until the birthday is reached: for a birth on 15 June 2000, 14 June 2024 gives 24 -
// 1 = 23. A birth on 29 February counts from 1 March in a common year.
int frmCashWalkInPatient::ageInYears(const QDate &birth, const QDate &today)
{
    if (!birth.isValid() || birth > today)
        return -1;
    int years = today.year() - birth.year();
    if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day()))
        --years;
    return years;
}

frmCashWalkInPatient::frmCashWalkInPatient(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCashWalkInPatient"));
    setWindowTitle(QStringLiteral("Register Cash Patient"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Twips::toPixels(8850), Twips::toPixels(2205));
    QGroupBox *frame = WindowPlacement::frame(this, QStringLiteral("Frame1"), QString(), 60, 0, 8760, 2160);

    for (int i = 0; i < 8; ++i) {
        const BoxPlace &b = kBoxes[i];
        txtInfo[i] = WindowPlacement::textBox(frame, QStringLiteral("txtInfo_%1").arg(i), b.left, b.top, b.width, 330, false, QString());
        // Box 3 thus has label 4 and box 7 has label 8. Labels 3 and 9 are made further down, for
        // the birth date and the sex, which have no entry in kBoxes.
        const int labelIndex = i < 3 ? i : i + 1;   // label 3 is the birth date's
        lblInfo[labelIndex] = WindowPlacement::label(frame, QString::fromLatin1(b.caption), b.labelLeft, b.top + 30,
                                                     b.left - b.labelLeft - 60, 300);
        lblInfo[labelIndex]->setBuddy(txtInfo[i]);
    }
    mskBirth = WindowPlacement::textBox(frame, QStringLiteral("mskBirth"), 1260, 1260, 1275, 315, false, QString());
    // Each 9 asks for a digit, and the blank after the semicolon is the filler for empty places.
    // birthText and kEmptyBirth depend on that filler.
    mskBirth->setInputMask(QStringLiteral("99/99/9999; "));
    lblInfo[3] = WindowPlacement::label(frame, QStringLiteral("Date of Birth :"), 120, 1290, 1140, 300);
    lblInfo[3]->setBuddy(mskBirth);
    cboSex = new QComboBox(frame);
    cboSex->setObjectName(QStringLiteral("cboSex"));
    cboSex->addItems({QStringLiteral("Male"), QStringLiteral("Female")});
    cboSex->setCurrentIndex(0);
    cboSex->setGeometry(Twips::rect(7320, 1260, 1335, 345));
    lblInfo[9] = WindowPlacement::label(frame, QStringLiteral("Sex :"), 6840, 1290, 465, 300);
    lblInfo[9]->setBuddy(cboSex);

    cmdTown = new QPushButton(QStringLiteral("..."), frame);
    cmdTown->setObjectName(QStringLiteral("cmdTown"));
    cmdTown->setGeometry(Twips::rect(8280, 900, 375, 315));
    cmdCivil = new QPushButton(QStringLiteral("..."), frame);
    cmdCivil->setObjectName(QStringLiteral("cmdCivil"));
    cmdCivil->setGeometry(Twips::rect(6420, 1260, 375, 315));
    const char *captions[2] = {"&Save", "&Cancel"};
    for (int i = 0; i < 2; ++i) {
        cmdOption[i] = new QPushButton(QString::fromLatin1(captions[i]), frame);
        cmdOption[i]->setObjectName(QStringLiteral("cmdOption_%1").arg(i));
        cmdOption[i]->setGeometry(Twips::rect(i == 0 ? 6360 : 7620, 1740, 1155, 435));
        // Enter moves between the boxes of this form, so no button may answer to it as the
        // dialog's default.
        cmdOption[i]->setAutoDefault(false);
    }
    for (QPushButton *b : {cmdTown, cmdCivil})
        b->setAutoDefault(false);
    WindowPlacement::setTabOrder({{0, txtInfo[0]}, {1, txtInfo[1]}, {2, txtInfo[2]}, {3, mskBirth}, {4, txtInfo[3]},
                                  {5, txtInfo[4]}, {6, txtInfo[5]}, {7, txtInfo[6]}, {8, txtInfo[7]}, {9, cboSex},
                                  {10, cmdOption[0]}, {11, cmdOption[1]}, {12, cmdTown}, {13, cmdCivil}});

    // The age box (3) is left out because its event filter handles its keys, and boxes 6 and 7 get
    // no plain move because Enter starts a lookup there.
    for (int i : {0, 1, 2, 4, 5}) {
        Keys::makeUpperCase(txtInfo[i]);
        Keys::enterMovesNext(txtInfo[i]);
    }
    for (int i : {6, 7})
        Keys::makeUpperCase(txtInfo[i]);
    // Errors of the code search while a key is handled are not reported.
    Keys::onEnter(txtInfo[6], [this] {
        try { LookupTown(txtInfo[6]->text()); } catch (...) {}
    });
    Keys::onEnter(txtInfo[7], [this] {
        try { LookupCivilStatus(txtInfo[7]->text()); } catch (...) {}
    });
    txtInfo[3]->installEventFilter(this);
    Keys::onEnter(mskBirth, [this] { birthEntered(); });

    connect(cmdTown, &QPushButton::clicked, this, [this] { guarded([this] { LookupTown(txtInfo[6]->text()); }); });
    connect(cmdCivil, &QPushButton::clicked, this, [this] { guarded([this] { LookupCivilStatus(QString()); }); });
    connect(cmdOption[0], &QPushButton::clicked, this, [this] { guarded([this] { Save(); }); });
    connect(cmdOption[1], &QPushButton::clicked, this, [this] { Cancel(); });
}

// displayText keeps the mask's slashes and filler, which the comparison in birthEntered needs. An
// empty box gives kEmptyBirth and not an empty string, and Save sends the same text.
QString frmCashWalkInPatient::birthText() const
{
    const QString t = mskBirth->displayText().trimmed();
    return t.isEmpty() ? kEmptyBirth : t;
}

void frmCashWalkInPatient::birthEntered()
{
    const QString text = birthText();
    if (text != kEmptyBirth) {
        // Only a complete date gives an age; anything else leaves the age as it was.
        const QDate birth = QDate::fromString(text, QStringLiteral("MM/dd/yyyy"));
        // 02/30/2000 fills the mask but is no date: it parses as invalid and gives -1 here, so the
        // age box is not touched.
        const int years = ageInYears(birth, g_today.value_or(QDate::currentDate()));
        if (years >= 0)
            txtInfo[3]->setText(QString::number(years));
    }
    // Sent whether or not an age was found, so Enter moves on from an empty or incomplete date
    // too.
    Keys::sendTab(mskBirth);
}

bool frmCashWalkInPatient::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtInfo[3] && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Editing and moving keys go straight to the box. In this filter false lets the box handle
        // the key, and true swallows it.
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Left
            || key->key() == Qt::Key_Right || key->key() == Qt::Key_Home || key->key() == Qt::Key_End
            || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return false;
        const QString text = key->text();
        if (text.size() == 1 && QStringLiteral("0123456789./").contains(text)) {
            // At most two characters are typed; the program may write a longer age.
            auto *box = txtInfo[3];
            // Selected characters are about to be replaced, so they do not count. With "45" in the
            // box and nothing selected, 2 - 0 = 2 blocks a third character; with the 5 selected, 2
            // - 1 = 1 lets one in.
            if (box->text().size() - box->selectedText().size() >= 2)
                return true;
            return false;
        }
        // Other keys that carry text, a letter for example, act like Enter: they move on and are
        // not typed. Keys without text, such as Shift, go to the base class.
        if (!text.isEmpty() || Keys::isEnter(key->key())) {
            Keys::sendTab(txtInfo[3]);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmCashWalkInPatient::LookupTown(const QString &text)
{
    clsCodeSearch &cs = codeSearch();
    if (!cs.SearchListing(text, clsCodeSearch::Address)) {
        MessageBox::show(QStringLiteral("Code not exist!"));
        return;
    }
    // Reached only on a hit: a miss keeps the code from the last successful lookup. Save sends
    // this code and not the text in the box.
    m_addressCode = cs.AddressRecord.ResultCode;
    txtInfo[6]->setText(cs.AddressRecord.Town.trimmed() + QStringLiteral(", ") + cs.AddressRecord.Province.trimmed());
    // Enter in this box starts the lookup instead of moving on, so the step to the next field is
    // made here. After a miss no Tab is sent.
    Keys::sendTab(txtInfo[6]);
}

void frmCashWalkInPatient::LookupCivilStatus(const QString &text)
{
    clsCodeSearch &cs = codeSearch();
    if (!cs.SearchListing(text, clsCodeSearch::CivilStatusKind)) {
        MessageBox::show(QStringLiteral("Code not exist!"));
        return;
    }
    // As with the town, the code is what gets saved and the box only shows its text, so the two
    // must be set together.
    m_civilCode = cs.CivilStatusRecord.ResultCode;
    txtInfo[7]->setText(cs.CivilStatusRecord.CivilStatus);
    Keys::sendTab(txtInfo[7]);
}

void frmCashWalkInPatient::Save()
{
    // One name is enough: the form is refused only when both boxes are empty or hold nothing but
    // blanks.
    if (txtInfo[0]->text().trimmed().isEmpty() && txtInfo[1]->text().trimmed().isEmpty()) {
        MessageBox::show(QStringLiteral("Please enter the Patient`s lastname and firstname!"), MessageBox::NoIcon,
                         MessageBox::OKOnly, QStringLiteral("Message"));
        txtInfo[0]->setFocus();
        return;
    }
    // The arguments go by position, with the address code standing for the town after street and
    // barangay. If the call throws, the lines below are not reached: the form is not accepted and
    // the session keeps its former type and search text.
    session().requireConnection()->callProcedure(
        QStringLiteral("CLINICAL_AREA..spEarCare_Add_CashPatient"),
        {txtInfo[0]->text(), txtInfo[1]->text(), txtInfo[2]->text(), txtInfo[4]->text(), txtInfo[5]->text(),
         m_addressCode, birthText(), txtInfo[3]->text(),
         cboSex->currentText() == QLatin1String("Male") ? QStringLiteral("M") : QStringLiteral("F"), m_civilCode});
    // The list that frmCashWalkIn::run opens next searches with these values, so it looks for the
    // patient just saved by last name.
    session().gPatientType = QStringLiteral("W");
    session().gCashSearchText = txtInfo[0]->text();
    accept();
}

void frmCashWalkInPatient::Cancel()
{
    // An answer other than OK leaves the form open with its entries.
    if (MessageBox::show(QStringLiteral("Are you sure to close this program?"), MessageBox::Question, MessageBox::OKCancel,
                         QStringLiteral("OPD Registration System"), this)
        == MessageBox::OK)
        reject();
}
