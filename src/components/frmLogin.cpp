/*
 * Builds two small password dialogs. frmLogin only collects the user code and password: it checks
 * neither, and leaves them to be read from its public fields. frmSandboxPassword judges its own
 * input: OK runs check(), which accepts the dialog only when the two entries are filled and equal,
 * so password() is meant to be read after acceptance.
 */
#include "frmLogin.h"

#include "OkCancelButtons.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmLogin::frmLogin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Sign In"));
    // These flags replace the dialog's defaults as a set, so the title bar and close button have
    // to be named again to stay.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout();
    txtUserCode = new QLineEdit(this);
    txtUserCode->setObjectName(QStringLiteral("txtUserCode"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("User Code:"), txtUserCode);
    form->addRow(QStringLiteral("Password:"), txtPassword);
    layout->addLayout(form);

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    layout->addWidget(lblMessage);

    addOkCancelButtons(this, layout, cmdOK, cmdCancel);
    setMinimumWidth(320);
}

frmSandboxPassword::frmSandboxPassword(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSandboxPassword"));
    setWindowTitle(QStringLiteral("TALVEN KEL"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral("Create the sandbox: choose the sign-in password for its users"), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto *form = new QFormLayout();
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtConfirm = new QLineEdit(this);
    txtConfirm->setObjectName(QStringLiteral("txtConfirm"));
    txtConfirm->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Password:"), txtPassword);
    form->addRow(QStringLiteral("Again:"), txtConfirm);
    layout->addLayout(form);
    m_hint = new QLabel(this);
    layout->addWidget(m_hint);
    addOkCancelButtons(this, layout, cmdOK, cmdCancel, [this] { check(); });
    setMinimumWidth(360);
}

QString frmSandboxPassword::password() const { return txtPassword->text(); }

void frmSandboxPassword::check()
{
    // Tested first, because two empty boxes would pass the comparison below. Nothing is trimmed,
    // so a single space counts as a password.
    if (txtPassword->text().isEmpty()) {
        m_hint->setText(QStringLiteral("The password cannot be empty."));
        return;
    }
    if (txtPassword->text() != txtConfirm->text()) {
        m_hint->setText(QStringLiteral("The two entries differ."));
        // Only the second entry is emptied; the first stays for another try, and the dialog
        // remains open with the hint.
        txtConfirm->clear();
        return;
    }
    accept();
}
