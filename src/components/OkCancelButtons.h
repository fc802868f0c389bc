#pragma once

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include <functional>

// The "&OK" (default) and "&Cancel" buttons of the components' dialogs, added to the
// dialog's layout: OK runs `accepted` (the dialog's accept when none is given), Cancel
// and Escape reject.
inline void addOkCancelButtons(QDialog *dialog, QBoxLayout *layout, QPushButton *&ok, QPushButton *&cancel,
                               std::function<void()> accepted = {})
{
    auto *buttons = new QDialogButtonBox(dialog);
    ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    if (accepted)
        QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, std::move(accepted));
    else
        QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}
