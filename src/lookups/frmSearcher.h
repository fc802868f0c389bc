#pragma once

#include <QDialog>

class FlexGrid;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordSet;

// "Search Ultra Exam": picks one ultrasound exam, narrowing the list by the beginning of
// the exam's name. A caller sets gExamFilter, shows it modally and reads gExamName and
// gExamID afterwards (gExamID is empty after "Cancel").
class frmSearcher : public QDialog
{
    Q_OBJECT
public:
    explicit frmSearcher(QWidget *parent = nullptr);

    QLabel *lblTitle = nullptr;
    QLineEdit *txtSearchStr = nullptr;
    QCheckBox *chkAutoSearch = nullptr;
    QGroupBox *fraRecords = nullptr;
    FlexGrid *grdDispWindow = nullptr;
    QLabel *lblHelpTip = nullptr;
    QPushButton *cmdSelect = nullptr;
    QPushButton *cmdCancel = nullptr;

    static QString fullListStatement();
    static QString narrowedStatement();
    // The LIKE pattern for a text: its own "%", "_", "[" and the escape character match
    // literally, then "%" for any rest.
    static QString likePattern(const QString &text);

    void choose();
    void cancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void bindNarrowed(const QString &text);
    RecordSet fullList();
};
