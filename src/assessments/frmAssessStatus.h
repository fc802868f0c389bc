#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>

class FlexGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// "Assessment Status": the stored assessments with their status, narrowed to a last name
// on Enter; a paid entry (status "OR..." or a date) can be revoked and its slip printed
// again. Modal.
class frmAssessStatus : public QDialog
{
    Q_OBJECT
public:
    explicit frmAssessStatus(QWidget *parent = nullptr);

    QLabel *lblTitle = nullptr;
    QLineEdit *txtSearch = nullptr;
    FlexGrid *grdTable = nullptr;
    QPushButton *cmdRevoke = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdClose = nullptr;
    QLabel *Picture1 = nullptr;
    QList<QPixmap> ImageList1;
    QTimer *Timer1 = nullptr;

    // Whether an entry of that status may be revoked and printed again.
    static bool qualifies(const QString &status);

    void LoadAll();
    void Search();
    // Enables Revoke and Print by the status of the current row.
    void ApplyStatusRule();
    void Revoke();
    void Print();

protected:
    void reject() override;

private:
    void tick();
    bool currentQualifies() const;
    bool m_blink = false;
};
