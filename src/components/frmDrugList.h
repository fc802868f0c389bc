#pragma once

#include <QDialog>
#include <QString>

class FlexGrid;
class QLineEdit;
class QPushButton;
class RecordSet;

// The drug pick list: the medicines and supplies of one stock location whose name (or
// generic name) starts with the typed text, narrowed at every keystroke by one indexed
// read. Enter or a double-click chooses the current row.
class frmDrugList : public QDialog
{
    Q_OBJECT
public:
    frmDrugList(const QString &location, const QString &text, QWidget *parent = nullptr);

    QLineEdit *txtSearch = nullptr;
    FlexGrid *grdList = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    // The rows for a text at a location, in name order (the read each keystroke makes).
    static RecordSet rowsFor(const QString &location, const QString &text);
    // The code of the current row; empty when the list is empty.
    QString chosenCode() const;
    int visibleCount() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void narrow();
    QString m_location;
};
