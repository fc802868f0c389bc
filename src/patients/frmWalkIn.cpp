/*
 * Builds a fixed-size entry form in code and sends what was typed to one stored procedure that
 * adds a cash patient. The constructor lays out the boxes and ties Enter and the buttons to
 * AddressLookup and Save. AddressLookup fills the two read-only address boxes from the session's
 * shared code search, and of these only the code goes to the database. Save checks the names,
 * locks itself through m_saving and the disabled button, then calls store, which gathers the
 * values and runs the procedure. The dialog is accepted only once store returns; an exception
 * unlocks the form and travels on to the wrapper around the click.
 */
#include "frmWalkIn.h"

#include "components/clsCodeSearch.h"
#include "platform/db/Connection.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowPlacement.h"
#include "session/Session.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>


using namespace WindowPlacement;

frmWalkIn::frmWalkIn(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWalkIn"));
    setWindowTitle(QStringLiteral("Walk-in Patient Entry"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Positions and sizes are given in twips, 1440 to the inch; at 96 dpi, 8400 by 5460 twips is
    // 560 by 364 pixels.
    setFixedSize(Twips::toPixels(8400), Twips::toPixels(5460));

    // A text box of the window: its name, at most maxLength characters (0: no limit).
    auto box = [](QWidget *parent, const char *name, int maxLength, int l, int t, int w, int h) {
        QLineEdit *e = textBox(parent, QLatin1String(name), l, t, w, h, false, QString());
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        return e;
    };

    auto *fraName = new QGroupBox(QStringLiteral("Patient's Name"), this);
    fraName->setGeometry(Twips::rect(120, 120, 4500, 1500));
    label(fraName, QStringLiteral("Last Name "), 120, 300, 1200, 315);
    label(fraName, QStringLiteral("First Name  "), 120, 690, 1200, 315);
    label(fraName, QStringLiteral("Middle Name "), 120, 1080, 1200, 315);
    txtSname = box(fraName, "txtSname", 30, 1440, 300, 2900, 315);
    txtFname = box(fraName, "txtFname", 30, 1440, 690, 2900, 315);
    txtMname = box(fraName, "txtMname", 30, 1440, 1080, 2900, 315);

    auto *fraSex = new QGroupBox(QStringLiteral("Sex"), this);
    fraSex->setGeometry(Twips::rect(4740, 120, 3540, 700));
    // The group keeps the two buttons exclusive; with one checked from the start, store can read
    // "not button 0" as female.
    auto *sexGroup = new QButtonGroup(this);
    const char *sexes[] = {"Male", "Female"};
    for (int i = 0; i < 2; ++i) {
        optSex[i] = new QRadioButton(QLatin1String(sexes[i]), fraSex);
        optSex[i]->setObjectName(QStringLiteral("optSex%1").arg(i));
        optSex[i]->setGeometry(Twips::rect(240 + i * 1560, 300, 1400, 300));
        sexGroup->addButton(optSex[i], i);
    }
    // A preset choice means that a sex is sent even when the user never touches these buttons.
    optSex[0]->setChecked(true);

    auto *fraBirth = new QGroupBox(this);
    fraBirth->setGeometry(Twips::rect(4740, 900, 3540, 720));
    label(fraBirth, QStringLiteral("Birth Date"), 120, 120, 1200, 240);
    label(fraBirth, QStringLiteral("Age"), 2040, 120, 600, 240);
    txtBirth = box(fraBirth, "txtBirth", 10, 120, 360, 1800, 315);
    txtAge = box(fraBirth, "txtAge", 3, 2040, 360, 800, 315);

    auto *fraCivil = new QGroupBox(QStringLiteral("Civil Status"), this);
    fraCivil->setGeometry(Twips::rect(120, 1740, 8160, 700));
    auto *civilGroup = new QButtonGroup(this);
    // The order matters: store sends the position in this array as the civil status, so "Married"
    // goes out as 2. Reordering or inserting a caption changes the stored meaning.
    const char *civil[] = {"Child", "Single", "Married", "Widow/er", "Separated", "Divorced"};
    for (int i = 0; i < 6; ++i) {
        optCivil[i] = new QRadioButton(QLatin1String(civil[i]), fraCivil);
        optCivil[i]->setObjectName(QStringLiteral("optCivil%1").arg(i));
        // The step of 1320 twips fits six buttons in the frame: the last starts at 180 + 5 * 1320
        // = 6780 and ends at 8080 of 8160.
        optCivil[i]->setGeometry(Twips::rect(180 + i * 1320, 300, 1300, 300));
        civilGroup->addButton(optCivil[i], i);
    }
    optCivil[1]->setChecked(true);

    auto *fraAddress = new QGroupBox(QStringLiteral("Address"), this);
    fraAddress->setGeometry(Twips::rect(120, 2560, 8160, 1900));
    label(fraAddress, QStringLiteral("House No./Street"), 120, 300, 1800, 315);
    label(fraAddress, QStringLiteral("Barangay"), 120, 690, 1800, 315);
    label(fraAddress, QStringLiteral("Province/Town"), 120, 1080, 1800, 315);
    txtHouse = box(fraAddress, "txtHouse", 30, 1920, 300, 6000, 315);
    txtBarangay = box(fraAddress, "txtBarangay", 30, 1920, 690, 6000, 315);
    txtTown = box(fraAddress, "txtTown", 0, 1920, 1080, 6000, 315);
    // Town and code can't be typed, so the two change together, and only through a choice in
    // AddressLookup.
    txtTown->setReadOnly(true);
    txtZipCode = box(fraAddress, "txtZipCode", 0, 1920, 1470, 1200, 315);
    txtZipCode->setReadOnly(true);
    cmdAddress = new QPushButton(QStringLiteral("..."), fraAddress);
    cmdAddress->setObjectName(QStringLiteral("cmdAddress"));
    cmdAddress->setGeometry(Twips::rect(3180, 1470, 420, 315));

    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setGeometry(Twips::rect(5640, 4620, 1260, 480));
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(Twips::rect(7020, 4620, 1260, 480));
    // In a QDialog, Enter in a line edit presses an auto-default button. Switching that off leaves
    // Enter free to move to the next box instead of saving a half-filled form.
    for (QPushButton *b : {cmdSave, cmdClose, cmdAddress})
        b->setAutoDefault(false);

    // Tab order as on the desk: names, sex, birth date and age, civil status, address,
    // then the buttons; the address-code box and its button last.
    QList<QWidget *> order{txtSname, txtFname, txtMname, optSex[0], optSex[1], txtBirth, txtAge};
    for (QRadioButton *o : optCivil)
        order.append(o);
    order << txtHouse << txtBarangay << txtTown << cmdSave << cmdClose << cmdAddress << txtZipCode;
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    // The two read-only boxes stay out of this loop: Enter in the code box runs the lookup instead
    // of moving on.
    for (QLineEdit *e : {txtSname, txtFname, txtMname, txtBirth, txtAge, txtHouse, txtBarangay}) {
        Keys::makeUpperCase(e);
        Keys::enterMovesNext(e);
    }
    // Enter searches with the code already shown, while the "..." button below passes an empty
    // text.
    Keys::onEnter(txtZipCode, [this] { guarded([this] { AddressLookup(txtZipCode->text()); }); });
    connect(cmdAddress, &QPushButton::clicked, this, [this] { guarded([this] { AddressLookup(QString()); }); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { guardedSave([this] { Save(); }); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void frmWalkIn::AddressLookup(const QString &text)
{
    // The search object belongs to the session; this window only borrows the pointer for the call.
    clsCodeSearch *codes = session().gCodeSearch.get();
    if (!codes || !codes->SearchListing(text, clsCodeSearch::Address))
        return;
    // AddressRecord is read only after SearchListing reports success. On failure the early return
    // leaves the earlier town and code as they were.
    txtTown->setText(codes->AddressRecord.Town + QStringLiteral(", ") + codes->AddressRecord.Province);
    txtZipCode->setText(codes->AddressRecord.ResultCode);
}

void frmWalkIn::Save()
{
    if (m_saving)
        return;   // one press stores one patient
    // Refused only when both names are blank after trimming; a last name alone, or a first name
    // alone, is enough to go on.
    if (txtSname->text().trimmed().isEmpty() && txtFname->text().trimmed().isEmpty()) {
        MessageBox::show(QStringLiteral("Please enter the Patient`s lastname and firstname!"), MessageBox::NoIcon,
                         MessageBox::OKOnly, QStringLiteral("Message"), this);
        txtSname->setFocus();
        return;
    }
    // One press stores one patient: the button stays off while the call runs and after it
    // succeeded (the window then closes); a failed call gives it back.
    m_saving = true;
    cmdSave->setEnabled(false);
    // Any exception type has to restore the button and the flag, or the form could not be saved
    // again after an error. The rethrow keeps the error for the caller and skips accept, so the
    // window and its entries stay.
    try {
        store();
    } catch (...) {
        m_saving = false;
        cmdSave->setEnabled(true);
        throw;
    }
    accept();
}

void frmWalkIn::store()
{
    const QString sex = optSex[0]->isChecked() ? QStringLiteral("M") : QStringLiteral("F");
    int civil = 0;
    // Finds the checked button's position; 0 would stand if none were checked, but the constructor
    // presets 1.
    for (int i = 0; i < 6; ++i)
        if (optCivil[i]->isChecked())
            civil = i;
    {
        // The inner block limits the life of the wait cursor object to the database call.
        WaitCursor wait;
        // The values are passed by position, so their order must match the procedure's parameters.
        // Birth date and age go as typed, without a check here, and the town text is left out
        // because the code stands for it.
        session().requireConnection()->callProcedure(
            QStringLiteral("PATIENT_DATA..spAddCashPatient"),
            {txtSname->text(), txtFname->text(), txtMname->text(), QString::number(civil), sex, txtBirth->text(),
             txtAge->text(), txtHouse->text(), txtBarangay->text(), txtZipCode->text()});
    }
}
