/*
 * Builds a fixed-size dialog that edits the DeptCode and DeptDesc values of the configuration
 * file. The constructor lays out the controls, fills both boxes through ReadIniValue and then
 * connects the handlers, so session().gIniPath must be set before the dialog is created. OK writes
 * both values and closes the dialog only when the write succeeds; Cancel closes it without
 * writing. The session's own department values are left as they are.
 */
#include "frmSetup.h"

#include "modINI.h"
#include "platform/text/IniText.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <exception>

frmSetup::frmSetup(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("Setup"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    lblDeptCode = new QLabel(QStringLiteral("Department Code:"), this);
    lblDeptCode->setGeometry(Twips::rect(240, 300, 1800, 285));
    txtDeptCode = new QLineEdit(this);
    txtDeptCode->setObjectName(QStringLiteral("txtDeptCode"));
    txtDeptCode->setGeometry(Twips::rect(2100, 255, 1200, 330));
    lblDeptCode->setBuddy(txtDeptCode);

    lblDeptDesc = new QLabel(QStringLiteral("Department Name:"), this);
    lblDeptDesc->setGeometry(Twips::rect(240, 780, 1800, 285));
    txtDeptDesc = new QLineEdit(this);
    txtDeptDesc->setObjectName(QStringLiteral("txtDeptDesc"));
    txtDeptDesc->setGeometry(Twips::rect(2100, 735, 3420, 330));
    lblDeptDesc->setBuddy(txtDeptDesc);

    cmdSelectDepartment = new QPushButton(QStringLiteral("&Select Department"), this);
    cmdSelectDepartment->setObjectName(QStringLiteral("cmdSelectDepartment"));
    // Push buttons in a QDialog are auto-default, so one that gains the focus would take the
    // default role from OK. Switching this off keeps the role with OK.
    cmdSelectDepartment->setAutoDefault(false);
    cmdSelectDepartment->setGeometry(Twips::rect(3420, 255, 2100, 330));

    chkOneInstance = new QCheckBox(QStringLiteral("Allow only one program instance to run."), this);
    chkOneInstance->setObjectName(QStringLiteral("chkOneInstance"));
    chkOneInstance->setGeometry(Twips::rect(240, 1260, 5280, 285));

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setGeometry(Twips::rect(2880, 1740, 1215, 375));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    cmdCancel->setGeometry(Twips::rect(4305, 1740, 1215, 375));

    // The right-hand controls end at 5520 twips (4305 + 1215 for Cancel), which leaves the same
    // 240 margin as on the left.
    setFixedSize(Twips::toPixels(5760), Twips::toPixels(2400));

    // Filled before the filter below is connected, so loading does not run it. A missing key gives
    // an empty box.
    txtDeptCode->setText(ReadIniValue(QStringLiteral("DeptCode")));
    txtDeptDesc->setText(ReadIniValue(QStringLiteral("DeptDesc")));

    // One line each: a pasted line break would add lines to the configuration file, so
    // the boxes drop line breaks as they come in.
    for (QLineEdit *box : {txtDeptCode, txtDeptDesc})
        connect(box, &QLineEdit::textChanged, box, [box](const QString &text) {
            // This return also ends the recursion: the setText below emits textChanged again, and
            // the second pass finds nothing to remove.
            if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
                return;
            // Read before setText, which moves the cursor to the end. Pasting "ab", CR, LF, "cd"
            // into an empty box leaves the cursor at 6 with 2 breaks before it, so it goes back to
            // 4, just after "abcd".
            const int cursor = box->cursorPosition();
            const int before = int(text.left(cursor).count(QLatin1Char('\r')) + text.left(cursor).count(QLatin1Char('\n')));
            QString clean = text;
            clean.remove(QLatin1Char('\r'));
            clean.remove(QLatin1Char('\n'));
            box->setText(clean);
            box->setCursorPosition(cursor - before);
        });

    connect(cmdOK, &QPushButton::clicked, this, &frmSetup::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSetup::cmdCancel_Click);
}

void frmSetup::cmdOK_Click()
{
    // The whole file is replaced at once (a temporary file beside it takes its place), so
    // a save that fails leaves the old settings whole rather than an empty file.
    try {
        // Both values go in one call, so the code and the name cannot be saved one without the
        // other.
        IniText::writeValues(session().gIniPath, {{QStringLiteral("DeptCode"), txtDeptCode->text()},
                                                  {QStringLiteral("DeptDesc"), txtDeptDesc->text()}});
    } catch (const std::exception &e) {
        MessageBox::show(QStringLiteral("Cannot Save. You may not have rights. ") + QString::fromUtf8(e.what()),
                         MessageBox::NoIcon, MessageBox::OKOnly, QString(), this);
        // The dialog stays open with the typed text, so the user can try again or cancel.
        return;
    }
    accept();
}

void frmSetup::cmdCancel_Click() { reject(); }
