#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QCheckBox;
class QLabel;

// The setup window: the department this copy of the program serves. The only writer of
// the configuration file. Modal at start-up, modeless from the main window's menu.
class frmSetup : public QDialog
{
    Q_OBJECT
public:
    explicit frmSetup(QWidget *parent = nullptr);

    QLabel *lblDeptCode = nullptr;
    QLabel *lblDeptDesc = nullptr;
    QLineEdit *txtDeptCode = nullptr;
    QLineEdit *txtDeptDesc = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdSelectDepartment = nullptr;
    QCheckBox *chkOneInstance = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();
};
